#pragma once
// Arming side of the named failures (the test control API uses it).

#include <string_view>

namespace orv_ui {
void arm_failure_count(std::string_view name, int count);
void clear_failures();
}
