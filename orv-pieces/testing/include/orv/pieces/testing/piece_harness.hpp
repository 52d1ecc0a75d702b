#pragma once
// A tree over a recording FakeBackend installed in the calling thread's
// shell state, for tests that build pieces. Shell state is per thread: run
// each test body with on_fresh_thread so it starts clean.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/core/tree/native_event.hpp"
#include "orv/core/tree/node_values.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_pieces::testing {

template <class F>
void on_fresh_thread(F body) {
  std::thread thread(std::move(body));
  thread.join();
}

// Keeps copies of the label props and label updates it is handed.
class RecordingBackend : public orv::testing::FakeBackend {
 public:
  orv_core::NativeHandle create_view(std::string_view kind, const orv_core::AnyValue& props,
                                     std::uint64_t context_word) override;
  void update_view(orv_core::NativeHandle view, std::string_view kind,
                   const orv_core::AnyValue& update, const orv_core::Animation& animation) override;

  std::map<orv_core::NativeHandle, orv_core::tree::LabelProps> label_props;
  std::map<orv_core::NativeHandle, std::vector<orv_core::tree::LabelUpdate>> label_updates;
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
  // The props the node's view was created with; fails the test without.
  const orv_core::tree::LabelProps& label_props(NodeId node) const;
  // The label updates the node's view received, in order.
  std::vector<orv_core::tree::LabelUpdate> label_updates(NodeId node) const;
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

}  // namespace orv_pieces::testing
