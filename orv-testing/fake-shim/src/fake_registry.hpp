#pragma once
// The FakeShim the entries record into: the one alive, or none.

#include "orv/testing/fake_shim.hpp"

namespace orv::testing {
FakeShim* current_fake_shim();
}  // namespace orv::testing
