#pragma once
// The conformance tests the harness registers; see conformance_tests.cpp.

#include "orv/testing/fake_backend.hpp"

namespace orv_script::harness {

// Marks the capability one test needs as unsupported and installs the test
// host. Before run_app.
void prepare_conformance_tests(orv::testing::FakeBackend& backend);

}  // namespace orv_script::harness
