#pragma once
// A tree over a recording FakeBackend installed in the calling thread's
// shell state, for tests that build pieces. Shell state is per thread: run
// each test body with on_fresh_thread so it starts clean.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/core/layout/builtin_layouts.hpp"
#include "orv/core/list/tree_config.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_values.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv_pieces::testing {

template <class F>
void on_fresh_thread(F body) {
  std::thread thread(std::move(body));
  thread.join();
}

// Runs a model for `count` seeds from 1, each on a fresh thread, as
// orv::testing::for_each_model_seed_on_fresh_thread does.
template <class F>
void for_each_model_seed(std::uint64_t count, F run) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, count, run);
}

// Runs `steps` turns of a model, each named in a failure: `step` changes
// something, `check` compares what shows with the model, until one fails.
template <class Step, class Check>
void run_model_steps(int steps, Step step, Check check) {
  for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
    SCOPED_TRACE(fmt::format("step {}", i));
    step();
    check();
  }
}

// Keeps a copy of the props every view was created with and of every update
// it received, for the built-in records (others leave an empty entry).
class RecordingBackend : public orv::testing::FakeBackend {
 public:
  orv_core::NativeHandle create_view(std::string_view kind, const orv_core::AnyValue& props,
                                     std::uint64_t context_word) override;
  void update_view(orv_core::NativeHandle view, std::string_view kind,
                   const orv_core::AnyValue& update, const orv_core::Animation& animation) override;
  // Text entry options are kept among the view's updates, in order.
  orv_core::Rebuild set_secure(orv_core::NativeHandle view,
                               const orv_core::TextEntryOptions& options) override;
  // As FakeBackend's, with the copies kept of views already disposed.
  void forget_records();

  std::map<orv_core::NativeHandle, std::any> props;
  std::map<orv_core::NativeHandle, std::vector<std::any>> updates;
  // Called with the view after each update is recorded, as a native control
  // that raises events while it applies a change.
  std::function<void(orv_core::NativeHandle)> on_update;
  // What tree-piece nodes told their native trees, in order.
  std::vector<std::pair<orv_core::NativeHandle, orv_core::list::TreeUpdate>> tree_updates;
};

// Points the process-wide main poster at the backend's own post queue
// (run by FakeBackend::run_posted) until it ends.
class PostingToBackend {
 public:
  explicit PostingToBackend(orv::testing::FakeBackend& backend);
  ~PostingToBackend();
  PostingToBackend(const PostingToBackend&) = delete;
  PostingToBackend& operator=(const PostingToBackend&) = delete;
};

class PieceHarness {
 public:
  PieceHarness();
  ~PieceHarness();
  PieceHarness(const PieceHarness&) = delete;
  PieceHarness& operator=(const PieceHarness&) = delete;

  BuildCtx root_ctx() const { return {root}; }
  NodeId build(AnyPiece piece) { return std::move(piece).build(root_ctx()); }

  std::optional<std::string> kind(NodeId node) const;
  std::optional<orv_core::tree::NodeValues> values(NodeId node) const;
  orv_core::NativeHandle handle(NodeId node) const;
  std::optional<std::string> element_id(NodeId node) const;
  // The nodes under `node`, in order.
  std::vector<NodeId> children(NodeId node) const;
  // One line per node of the subtree, indented by depth: the kind, for a
  // layout node its behaviour ("orv.layout(padding)"), and "#id" when the
  // node has an element id.
  std::string dump(NodeId node) const;
  std::optional<orv_core::layout::Rect> frame(NodeId node) const;
  // The props the node's view was created with; fails the test without.
  template <class Props>
  const Props& props_of(NodeId node) const {
    static const Props none{};
    auto found = backend->props.find(handle(node));
    const Props* props = found == backend->props.end() ? nullptr
                                                       : std::any_cast<Props>(&found->second);
    if (!props) ADD_FAILURE() << "the node's view was not made from the props asked for";
    return props ? *props : none;
  }
  // The updates of type Update the node's view received, in order.
  template <class Update>
  std::vector<Update> updates_of(NodeId node) const {
    std::vector<Update> out;
    if (auto found = backend->updates.find(handle(node)); found != backend->updates.end())
      for (const std::any& update : found->second)
        if (const auto* typed = std::any_cast<Update>(&update)) out.push_back(*typed);
    return out;
  }
  const orv_core::tree::LabelProps& label_props(NodeId node) const {
    return props_of<orv_core::tree::LabelProps>(node);
  }
  std::vector<orv_core::tree::LabelUpdate> label_updates(NodeId node) const {
    return updates_of<orv_core::tree::LabelUpdate>(node);
  }
  // Lays the whole tree out with the root at the given size.
  static void lay_out(double width, double height);
  // Delivers an event to the node's handlers as the backend would.
  static void send(NodeId node, std::uint8_t kind, orv_core::tree::AnyValue payload = {});
  // Writes the signal as a handler would: the effects it queues have run
  // when this returns.
  template <class T, class V>
  static void write(const orv_reactive::Signal<T>& signal, V value) {
    orv_reactive::batch([&] { signal.set(T(std::move(value))); });
  }

  RecordingBackend* backend = nullptr;
  NodeId root;
};

// A node of its own that counts the events it receives. For every update
// of a watched node's view the backend queues an event for the probe while
// it applies the update; the event arrives only when whoever sent the update
// lets the shell catch up (pump the queue, run what was put off).
class EventProbe {
 public:
  explicit EventProbe(PieceHarness& h);
  void watch(NodeId node);
  std::size_t queued() const { return state_->queued; }
  std::size_t received() const { return state_->received; }

 private:
  struct State {
    std::vector<orv_core::NativeHandle> watched;
    std::size_t queued = 0;
    std::size_t received = 0;
  };
  PieceHarness& h_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A native view that reports an event while it takes a change: once armed,
// the backend raises an event for `target` (a click) as soon as it has
// recorded one more call named `call`. The event arrives when whoever made
// the call lets the shell catch up. Arms once; raises once.
class EventOnNextCall {
 public:
  EventOnNextCall(PieceHarness& h, std::string call, NodeId target);
  void arm();
  bool raised() const { return state_->raised; }

 private:
  struct State {
    std::string call;
    std::optional<std::size_t> armed_at;
    bool raised = false;
  };
  PieceHarness& h_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// An empty layout node of a fixed size, for checks of where layouts put
// their children.
struct Block {
  double width, height;
  NodeId build(BuildCtx ctx) && {
    return build_layout_node(ctx, orv_core::layout::fixed_size_layout(width, height));
  }
};

}  // namespace orv_pieces::testing
