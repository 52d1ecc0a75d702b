#pragma once
// Named failures of platform calls, armed by tests so every failure branch
// of a caller can run. A call site asks `should_fail("Button.new")`; an
// armed name fails that many times, then succeeds again.

#include <string_view>

namespace orv_ui {

// Thread-safe; consumes one armed failure of `name` when there is one.
bool should_fail(std::string_view name);

}  // namespace orv_ui
