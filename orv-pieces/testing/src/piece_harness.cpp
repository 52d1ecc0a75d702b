/*
 * Puts a tree over a recording backend into the calling thread's shell and reads back what the
 * pieces built there produced. The harness keeps only a raw pointer to the backend, which the tree
 * owns, so anything read through it needs the tree still installed. Node queries go through
 * with_tree, while layout and sent events use the shell's own entry points. Events raised by the
 * backend come back through the shell's event source, which the harness sets and EventOnNextCall
 * replaces; EventProbe uses the backend's on_update hook instead.
 */
#include "orv/pieces/testing/piece_harness.hpp"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "orv/base/ascii.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/spec/drawing/draw_item.hpp"

namespace orv_pieces::testing {

namespace shell = orv_core::shell;

namespace {

namespace tree = orv_core::tree;

// The pack lists the records that can be read back by type. A record left out of the lists below
// still gets an entry, but an empty one that matches no any_cast.
template <class... Records>
struct Known {
  // A copy of the value when it holds one of the records, else empty.
  static std::any copy(const orv_core::AnyValue& value) {
    // The fold tries the records from left to right. Both arms of the conditional are void so that
    // they share a type, and out stays empty when nothing matches.
    std::any out;
    ((value.is<Records>() ? void(out = *value.get_if<Records>()) : void()), ...);
    return out;
  }
};
using KnownProps = Known<tree::LabelProps, tree::ButtonProps, tree::ToggleProps, tree::SliderProps,
                         tree::TextFieldProps, tree::ProgressProps, tree::PickerProps,
                         tree::TextAreaProps, tree::ContainerProps, tree::NavMenuProps,
                         tree::DividerProps, tree::ScrollProps, tree::ImageProps,
                         tree::ListItemProps, tree::DatePickerProps, tree::StepperProps, tree::NavProps, tree::NavPageProps, tree::NavMenuItems,
                         orv_spec::DrawList>;
using KnownUpdates =
    Known<tree::LabelUpdate, tree::ButtonUpdate, tree::ToggleUpdate, tree::SliderUpdate,
          tree::PickerUpdate, tree::TextAreaUpdate, tree::ProgressUpdate, tree::TextFieldUpdate,
          tree::NavMenuUpdate, tree::ContainerUpdate, tree::ImageUpdate, tree::ListItemUpdate,
          tree::NavUpdate, tree::NavSearchUpdate, tree::CoverUpdate, tree::ScrollUpdate,
          tree::DatePickerUpdate, tree::StepperUpdate>;

}  // namespace

orv_core::NativeHandle RecordingBackend::create_view(std::string_view kind,
                                                     const orv_core::AnyValue& props,
                                                     std::uint64_t context_word) {
  const orv_core::NativeHandle handle = FakeBackend::create_view(kind, props, context_word);
  // The parameter hides the map of the same name, hence this->. The base call has to come first
  // because it yields the key.
  this->props[handle] = KnownProps::copy(props);
  return handle;
}

void RecordingBackend::update_view(orv_core::NativeHandle view, std::string_view kind,
                                   const orv_core::AnyValue& update,
                                   const orv_core::Animation& animation) {
  FakeBackend::update_view(view, kind, update, animation);
  // An update of an unlisted type is pushed too, as an empty entry, so the number of entries still
  // tells how many updates came in.
  updates[view].push_back(KnownUpdates::copy(update));
  // TreeUpdate is not among KnownUpdates, so its entry above is empty and the typed copy is kept
  // here.
  if (const auto* tree_update = update.get_if<orv_core::list::TreeUpdate>())
    tree_updates.emplace_back(view, *tree_update);
  // Runs last, so the hook finds the update already recorded.
  if (on_update) on_update(view);
}

void RecordingBackend::forget_records() {
  // Only disposed views lose their copies; props_of and updates_of go on working for live ones.
  // The tree updates, by contrast, are dropped for every view.
  for (const orv_core::NativeHandle view : disposed()) {
    props.erase(view);
    updates.erase(view);
  }
  tree_updates.clear();
  FakeBackend::forget_records();
}

orv_core::Rebuild RecordingBackend::set_secure(orv_core::NativeHandle view,
                                               const orv_core::TextEntryOptions& options) {
  // The options go into the same vector as the view's other updates, which keeps their order
  // relative to those. This override does not itself call on_update.
  updates[view].push_back(Known<tree::TextOptions>::copy(options));
  return FakeBackend::set_secure(view, options);
}

PostingToBackend::PostingToBackend(orv::testing::FakeBackend& backend) {
  // The poster holds a raw pointer, so the backend must outlive this object, whose destructor
  // clears the hook.
  shell::set_ui_loop_post({.post_main = [b = &backend](orv_reactive::OneShot call) {
    b->post_main(std::move(call));
  }});
  shell::install_main_poster();
}

PostingToBackend::~PostingToBackend() { shell::clear_ui_loop_post(); }

PieceHarness::PieceHarness() {
  auto owned = std::make_unique<RecordingBackend>();
  backend = owned.get();
  // make_unique moves the owner only after both arguments are evaluated, so make_root_view runs on
  // a live backend in either order of evaluation.
  auto tree =
      std::make_unique<orv_core::tree::Tree>(std::move(owned), backend->make_root_view(), 800, 600);
  shell::connect_tree_to_shell(*tree);
  // Must be read before install_tree takes the pointer, which leaves the local one null.
  root = tree->main_root();
  shell::install_tree(std::move(tree));
  shell::set_backend_event_source([b = backend] { return b->take_events(); });
}

// The shell keeps its tree to the end of the thread; taking it down here
// lets leak checks see a clean thread.
PieceHarness::~PieceHarness() {
  // The source goes first because its lambda points at the backend, which goes away with the tree.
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
  // A missing view fails the test but does not stop it: the caller carries on with handle 0.
  auto view = shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.native_view(node); });
  EXPECT_TRUE(view.has_value()) << "the node has no native view";
  return view.value_or(0);
}

std::optional<std::string> PieceHarness::element_id(NodeId node) const {
  return shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.element_id(node); });
}

std::vector<NodeId> PieceHarness::children(NodeId node) const {
  return shell::with_tree([&](orv_core::tree::NodeOps& t) {
    // The child list is read from the concrete Tree. Casting to a reference means any other
    // NodeOps would throw std::bad_cast.
    const orv_core::tree::TreeNode* n = dynamic_cast<orv_core::tree::Tree&>(t).node(node);
    // The conditional yields a copy, so the result stays valid when the tree changes later. An
    // unknown node looks the same as one without children.
    return n ? n->children : std::vector<NodeId>{};
  });
}

namespace {

// "padding" for orv_core::layout::(anonymous)::PaddingLayout.
std::string behaviour_name(const orv_core::layout::NodeLayout& layout) {
  int status = 0;
  // __cxa_demangle returns a malloc buffer, so the deleter is std::free. On failure the mangled
  // name is used instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(layout).name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 ? demangled.get() : typeid(layout).name();
  // Without a colon rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  name = name.substr(name.rfind(':') + 1);
  if (name.ends_with("Layout")) name.resize(name.size() - 6);
  return orv::ascii::lowered(name);
}

}  // namespace

std::string PieceHarness::dump(NodeId node) const {
  return shell::with_tree([&](orv_core::tree::NodeOps& t) {
    auto& tree = dynamic_cast<orv_core::tree::Tree&>(t);
    std::string out;
    // The lambda receives itself as self so that it can recurse; a parent is written before its
    // children.
    auto walk = [&](auto& self, NodeId id, int depth) -> void {
      const orv_core::tree::TreeNode* n = tree.node(id);
      // An unknown id writes no line, so dumping a node that is gone gives an empty string.
      if (!n) return;
      out += std::string(depth * 2, ' ') + n->kind;
      if (n->kind == "orv.layout" && n->layout) out += "(" + behaviour_name(*n->layout) + ")";
      if (n->element_id) out += " #" + *n->element_id;
      out += "\n";
      for (NodeId child : n->children) self(self, child, depth + 1);
    };
    walk(walk, node, 0);
    return out;
  });
}

std::optional<orv_core::layout::Rect> PieceHarness::frame(NodeId node) const {
  return shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.frame(node); });
}

void PieceHarness::lay_out(double width, double height) {
  // The resize comes before the layout pass so that frame() gives results for the new size once
  // this returns.
  shell::tree_resize_root(width, height);
  shell::tree_layout_now();
}

void PieceHarness::send(NodeId node, std::uint8_t kind, orv_core::tree::AnyValue payload) {
  shell::send_node_event(node.to_word(), orv_core::tree::NativeEvent{kind, std::move(payload)});
}

EventProbe::EventProbe(PieceHarness& h) : h_(h) {
  const NodeId probe = build_native_node(h.root_ctx(), "orv.probe", orv_core::tree::AnyValue{});
  bind_node_handler(probe, [state = state_](const orv_core::tree::NativeEvent&) { ++state->received; });
  // The backend has one on_update slot, so a second probe on the same harness takes over from the
  // first. The lambdas share the state by shared_ptr and may outlive the probe.
  h.backend->on_update = [state = state_, backend = h.backend, view = h.handle(probe)](orv_core::NativeHandle updated) {
    if (std::ranges::find(state->watched, updated) == state->watched.end()) return;
    ++state->queued;
    backend->report_native_event(view, orv_core::tree::NativeEvent{event_kind::click, {}});
  };
}

void EventProbe::watch(NodeId node) { state_->watched.push_back(h_.handle(node)); }

EventOnNextCall::EventOnNextCall(PieceHarness& h, std::string call, NodeId target) : h_(h) {
  state_->call = std::move(call);
  // This replaces the source the harness installed, so it must itself end by returning
  // take_events(), or ordinary events would stop arriving.
  shell::set_backend_event_source([state = state_, backend = h.backend, view = h.handle(target)] {
    // Compares with the count taken by arm(): armed after 2 calls, a poll that still sees 2 does
    // nothing and one that sees 3 raises the click.
    if (state->armed_at && backend->calls_of(state->call).size() > *state->armed_at) {
      state->armed_at.reset();
      state->raised = true;
      backend->report_native_event(view, orv_core::tree::NativeEvent{event_kind::click, {}});
    }
    return backend->take_events();
  });
}

void EventOnNextCall::arm() {
  // Arming again while armed would move the baseline, and after the event it would allow a second
  // one, so both are ignored.
  if (state_->armed_at || state_->raised) return;
  state_->armed_at = h_.backend->calls_of(state_->call).size();
}

}  // namespace orv_pieces::testing
