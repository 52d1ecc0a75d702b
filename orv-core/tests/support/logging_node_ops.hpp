#pragma once
// A NodeOps that writes one line per observed operation into a log and
// answers scripted values, installed in the calling thread's shell state.
// For the wrappers' own behaviour (which operations, in which order, with
// which arguments, and what catches up afterwards), where a real tree would
// hide the calls. Use on a fresh thread.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "orv/core/shell/tree_access.hpp"
#include "support/null_node_ops.hpp"

namespace orv_core::testing {

class LoggingNodeOps : public NullNodeOps {
 public:
  std::vector<std::string> log;
  std::map<Cap, Support> capabilities;   // unlisted: supported
  std::vector<std::uint8_t> formats;     // export_formats' answer
  std::function<void()> during_operation;  // runs inside every logged operation
  std::vector<tree::AnyValue> updates;      // update_props' values, in order

  Support capability(Cap cap) override {
    note(fmt::format("capability {}", static_cast<int>(cap)));
    auto it = capabilities.find(cap);
    return it == capabilities.end() ? Support::Supported : it->second;
  }
  std::vector<std::uint8_t> export_formats() override {
    note("export_formats");
    return formats;
  }
  void set_value(NodeId node, double number, std::string text) override {
    note(fmt::format("set_value {} {} {}", node.index, number, text));
  }
  void set_redirect(NodeId node, NodeId target) override {
    note(fmt::format("set_redirect {} {}", node.index, target.index));
  }
  void render_drawing(std::uint64_t request, std::uint64_t image, std::vector<orv_spec::DrawItem> items,
                      double width, double height, double scale) override {
    note(fmt::format("render_drawing {} {} {} {} {} {}", request, image, items.size(), width, height, scale));
  }
  void update_props(NodeId node, tree::AnyValue update, bool relayout) override {
    updates.push_back(std::move(update));
    note(fmt::format("update_props {} {}", node.index, relayout));
  }
  void list_layout_row(NodeId list, std::uint64_t cell) override {
    note(fmt::format("list_layout_row {} {}", list.index, cell));
  }
  void list_row_cleanup(NodeId list, std::uint64_t cell) override {
    note(fmt::format("list_row_cleanup {} {}", list.index, cell));
  }
  void list_release_row(NodeId list, std::uint64_t cell) override {
    note(fmt::format("list_release_row {} {}", list.index, cell));
  }
  double list_row_value(NodeId list, std::uint64_t cell) const override {
    return static_cast<double>(list.index * 100 + cell);
  }
  void nav_state_changed(bool flag) override { note(fmt::format("nav_state_changed {}", flag)); }
  std::unordered_map<NodeId, NodeId> parents;  // parent()'s answers
  std::optional<NodeId> parent(NodeId node) const override {
    const auto it = parents.find(node);
    return it == parents.end() ? std::nullopt : std::optional<NodeId>(it->second);
  }
  void present(std::uint64_t presentation_id, PresentationRequest) override {
    note(fmt::format("present {}", presentation_id));
  }
  void dismiss_presented(PresentationHandle handle) override {
    note(fmt::format("dismiss_presented {}", handle));
  }
  void list_reload(NodeId list) override { note(fmt::format("list_reload {}", list.index)); }
  void list_scroll_to_row(NodeId list, bool has_row, std::uint64_t row, std::uint8_t alignment,
                          std::uint8_t animated) override {
    note(fmt::format("list_scroll_to_row {} {} {} {} {}", list.index, has_row, row, alignment, animated));
  }
  void list_set_selection(NodeId list, std::vector<std::uint64_t> rows) override {
    note(fmt::format("list_set_selection {} {}", list.index, fmt::join(rows, ",")));
  }
  void tree_set_selection(NodeId tree, std::vector<std::uint64_t> keys) override {
    note(fmt::format("tree_set_selection {} {}", tree.index, fmt::join(keys, ",")));
  }
  void tree_row_update(NodeId tree, std::uint64_t cell, double width, double height) override {
    note(fmt::format("tree_row_update {} {} {} {}", tree.index, cell, width, height));
  }

 private:
  void note(std::string line) {
    log.push_back(std::move(line));
    if (during_operation) during_operation();
  }
};

// Installs a LoggingNodeOps as the thread's tree for the fixture's life.
struct InstalledOps {
  InstalledOps() {
    auto owned = std::make_unique<LoggingNodeOps>();
    ops = owned.get();
    shell::install_tree(std::move(owned));
    // Installing asks the tree a few questions of its own (the canvas
    // export support); tests look only at what they do afterwards.
    ops->log.clear();
  }
  ~InstalledOps() { shell::install_tree(std::unique_ptr<LoggingNodeOps>()); }
  InstalledOps(const InstalledOps&) = delete;
  InstalledOps& operator=(const InstalledOps&) = delete;

  LoggingNodeOps* ops = nullptr;
};

}  // namespace orv_core::testing
