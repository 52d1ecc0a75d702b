#include "orv/pieces/testing/piece_harness.hpp"

#include <gtest/gtest.h>

#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"

namespace orv_pieces::testing {

namespace shell = orv_core::shell;

orv_core::NativeHandle RecordingBackend::create_view(std::string_view kind,
                                                     const orv_core::AnyValue& props,
                                                     std::uint64_t context_word) {
  const orv_core::NativeHandle handle = FakeBackend::create_view(kind, props, context_word);
  if (const auto* label = props.get_if<orv_core::tree::LabelProps>()) label_props[handle] = *label;
  return handle;
}

void RecordingBackend::update_view(orv_core::NativeHandle view, std::string_view kind,
                                   const orv_core::AnyValue& update,
                                   const orv_core::Animation& animation) {
  FakeBackend::update_view(view, kind, update, animation);
  if (const auto* label = update.get_if<orv_core::tree::LabelUpdate>())
    label_updates[view].push_back(*label);
}

PieceHarness::PieceHarness() {
  auto owned = std::make_unique<RecordingBackend>();
  backend = owned.get();
  auto tree =
      std::make_unique<orv_core::tree::Tree>(std::move(owned), backend->make_root_view(), 800, 600);
  shell::connect_tree_to_shell(*tree);
  root = tree->main_root();
  shell::install_tree(std::move(tree));
  shell::set_backend_event_source([b = backend] { return b->take_events(); });
}

// The shell keeps its tree to the end of the thread; taking it down here
// lets leak checks see a clean thread.
PieceHarness::~PieceHarness() {
  shell::set_backend_event_source({});
  if (shell::tree_installed()) shell::install_tree(std::unique_ptr<orv_core::tree::Tree>());
}

std::optional<std::string> PieceHarness::kind(NodeId node) const {
  return shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.kind(node); });
}

std::optional<orv_core::tree::NodeValues> PieceHarness::values(NodeId node) const {
  return shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.node_values(node); });
}

orv_core::NativeHandle PieceHarness::handle(NodeId node) const {
  auto view = shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.native_view(node); });
  EXPECT_TRUE(view.has_value()) << "the node has no native view";
  return view.value_or(0);
}

const orv_core::tree::LabelProps& PieceHarness::label_props(NodeId node) const {
  static const orv_core::tree::LabelProps none;
  auto found = backend->label_props.find(handle(node));
  if (found == backend->label_props.end()) {
    ADD_FAILURE() << "the node's view was not made from LabelProps";
    return none;
  }
  return found->second;
}

std::vector<orv_core::tree::LabelUpdate> PieceHarness::label_updates(NodeId node) const {
  auto found = backend->label_updates.find(handle(node));
  return found == backend->label_updates.end() ? std::vector<orv_core::tree::LabelUpdate>{}
                                               : found->second;
}

void PieceHarness::send(NodeId node, std::uint8_t kind, orv_core::tree::AnyValue payload) {
  shell::send_node_event(node.to_word(), orv_core::tree::NativeEvent{kind, std::move(payload)});
}

}  // namespace orv_pieces::testing
