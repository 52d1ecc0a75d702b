#pragma once
// The harness's screen for the assertion, focus, size-class and
// presentation steps, switched on by the environment so that the default
// screen stays as it is:
//
//   ORV_HARNESS_ASSERTIONS=1     adds "swatch" (a red 250,0,0 area in the
//                                snapshots), "wide" (201.5 units wide),
//                                "switch" (a toggle reporting checked) and
//                                "size" (a label showing the size class);
//                                "go" is described without an identifier
//   ORV_HARNESS_WINDOW=<w>x<h>   the window's size
//   ORV_HARNESS_WITHHOLD=a,b     quantities the native side does not report
//   ORV_HARNESS_NO_SNAPSHOTS=1   the backend cannot take snapshots
//   ORV_HARNESS_PROMPT=1         a prompt "Trip name" 300 ms after start; its
//                                answer is printed as "prompt answered: …"

#include "orv/core/tree/node_id.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/spec/app_config.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_script::harness {

// Before run_app.
void prepare_assertion_screen(orv::testing::FakeBackend& fake, orv_spec::AppConfig& config);
// In the root view, after the default screen.
void add_assertion_screen(orv_core::tree::NodeId stack, orv_reactive::Scope scope);

}  // namespace orv_script::harness
