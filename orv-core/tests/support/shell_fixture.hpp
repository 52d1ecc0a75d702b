#pragma once
// A tree over a FakeBackend installed in the calling thread's shell state,
// the way the window-ready step installs it. Use on a fresh thread.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_backend.hpp"

namespace orv_core::testing {

using shell::NativeEvent;
using tree::NodeId;

// Records the events a node's handlers receive.
class Recorder final : public tree::NodeHandler {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void handle(const NativeEvent& event) override {
    std::string line = name_ + " " + std::to_string(event.kind);
    if (const auto* byte = event.payload_as<std::uint8_t>()) line += ":" + std::to_string(*byte);
    if (const auto* press = event.payload_as<shell::PressEvent>())
      line += press->pressed ? ":down" : ":up";
    log_.push_back(line);
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

struct InstalledTree {
  InstalledTree() {
    auto backend = std::make_unique<orv::testing::FakeBackend>();
    fake = backend.get();
    auto tree = std::make_unique<tree::Tree>(std::move(backend), fake->make_root_view(), 800, 600);
    shell::connect_tree_to_shell(*tree);
    root = tree->main_root();
    shell::install_tree(std::move(tree));
    shell::set_backend_event_source([f = fake] { return f->take_events(); });
  }
  // The shell keeps its tree to the end of the thread on purpose; a test
  // takes it down itself so leak checks see a clean thread.
  ~InstalledTree() {
    shell::set_backend_event_source({});
    if (shell::tree_installed()) shell::install_tree(std::unique_ptr<tree::Tree>());
  }
  InstalledTree(const InstalledTree&) = delete;
  InstalledTree& operator=(const InstalledTree&) = delete;

  NodeId add(std::string_view kind = "orv.button", std::optional<NodeId> parent = std::nullopt,
             bool native = true) {
    return shell::backend_call([&](tree::NodeOps& t) {
      NodeId id = t.create_node(kind, {}, layout::native_leaf_layout(), {}, native, false,
                                orv_reactive::Scope::root());
      t.append_child(parent.value_or(root), id);
      return id;
    });
  }
  void record(NodeId node, std::string name, std::vector<std::string>& log) {
    shell::backend_call([&](tree::NodeOps& t) {
      t.add_handler(node, std::make_shared<Recorder>(std::move(name), log));
    });
  }
  static void queue(NodeId node, std::uint8_t kind, tree::AnyValue payload = {}) {
    BackendEvent event;
    event.kind = kind;
    event.node_word = node.to_word();
    event.payload = std::move(payload);
    shell::queue_backend_event(std::move(event));
  }

  orv::testing::FakeBackend* fake = nullptr;
  NodeId root;
};

}  // namespace orv_core::testing
