#pragma once
// The harness's pieces for the steps that act: a drop zone with a child
// label, a picker, a text field, a secure text field, a list of three rows shown by a
// FakeNativeList (the middle row carries a context menu), menu-bar and
// toolbar items, and a web view whose engine answers late from another
// thread. Every one prints what reaches it.

#include <functional>
#include <string>

#include "orv/core/tree/node_id.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/testing/fake_backend.hpp"

namespace harness {

using Say = std::function<void(const std::string&)>;

// Before the application starts: its message catalogue, and the backend
// whose lists the fixture's native list reads.
void prepare_input_fixture(orv::testing::FakeBackend& fake);
// Under `stack`, owned by `owner`; called once the window is up.
void build_input_fixture(orv_core::tree::NodeId stack, orv_reactive::Scope owner, Say say);

}  // namespace harness
