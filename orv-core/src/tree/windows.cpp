// Window roots: opening, adopting, sizing and closing windows, and the
// window commands that go to the native window of a root.

#include <algorithm>
#include <utility>

#include "orv/core/tree/tree.hpp"
#include "tree/window_root.hpp"

namespace orv_core::tree {
namespace {
constexpr std::string_view kWindowGone = "window is gone";
}

std::optional<NativeHandle> Tree::window_view(NodeId root) const {
  const TreeNode* n = node(root);
  return n ? n->native_view : std::nullopt;
}

std::expected<void, std::string> Tree::window_check(std::optional<NodeId> root) const {
  if (!root || *root == main_root() || window_view(*root)) return {};
  return std::unexpected(std::string(kWindowGone));
}

std::expected<NodeId, std::string> Tree::open_window(const WindowSpec& spec, bool without_menu_bar) {
  NodeId id = insert_node(window_root_node());
  auto view = backend_->open_window(id, spec, without_menu_bar);
  if (!view) {
    nodes_.remove(id.key());
    return std::unexpected(std::move(view.error()));
  }
  node(id)->native_view = *view;
  window_roots_.push_back({id, std::nullopt, spec.width, spec.height});
  layout_dirty_ = true;
  return id;
}

bool Tree::adopt_native_view(NodeId id, NativeHandle view, double width, double height) {
  TreeNode* n = node(id);
  if (!n) return false;
  n->native_view = view;
  n->needs_measure = 1;
  window_roots_.push_back({id, std::nullopt, width, height});
  layout_dirty_ = true;
  return true;
}

void Tree::close_window(NodeId root) {
  // Any window may close while another stays open, the main one too: the
  // next window then leads. The last one keeps its entry, for every walk
  // that finds no window falls back to it.
  const bool another_window = std::any_of(window_roots_.begin(), window_roots_.end(), [&](const WindowRoot& w) {
    return w.root != root && !w.link;
  });
  if (another_window) {
    if (root == main_root()) main_window_open_ = false;
    std::erase_if(window_roots_, [&](const WindowRoot& w) { return w.root == root; });
    // A popover's entry may now come first; the leading window is a window.
    const auto lead = std::find_if(window_roots_.begin(), window_roots_.end(), [](const WindowRoot& w) { return !w.link; });
    std::rotate(window_roots_.begin(), lead, lead + 1);
  }
  tree_remove_node(root);
  if (!another_window) close_last_native_window(root);
  layout_dirty_ = true;
}

void Tree::close_last_native_window(NodeId root) {
  // The last window's node stays for the walks that find no window, but its
  // native window goes, or an application kept running would go on showing
  // it empty. The first main window stays while the application may still
  // end: the backend's posted work runs through it until then.
  TreeNode* n = node(root);
  if (!n || !n->native_view || (main_window_open_ && !backend_keeps_running_)) return;
  pending_releases_.push_back({n->kind, *std::exchange(n->native_view, std::nullopt)});
  main_window_open_ = false;
}

void Tree::set_window_size(NodeId root, double width, double height) {
  auto it = std::find_if(window_roots_.begin(), window_roots_.end(),
                         [&](const WindowRoot& w) { return w.root == root; });
  if (it == window_roots_.end() || (it->width == width && it->height == height)) return;
  it->width = width;
  it->height = height;
  invalidate_layout(root);
}

void Tree::set_window_content_size(NodeId root, double width, double height) {
  set_window_size(root, width, height);
}

void Tree::add_window_root(NodeId id, double width, double height) {
  if (is_window_root(id)) return;
  window_roots_.push_back({id, std::nullopt, width, height});
  layout_dirty_ = true;
}

void Tree::remove_window_root(NodeId id) {
  // Every walk that finds no window falls back to the main window's entry.
  if (id == main_root()) return;
  std::erase_if(window_roots_, [&](const WindowRoot& w) { return w.root == id; });
}

void Tree::request_window_close(NodeId root) {
  if (auto view = window_view(root)) backend_->request_window_close(*view);
}

void Tree::raise_window(NodeId root) {
  if (auto view = window_view(root)) backend_->raise_window(*view);
}

void Tree::set_window_title(NodeId root, std::string_view title) {
  if (auto view = window_view(root)) backend_->set_window_title(*view, title);
}

void Tree::apply_window_spec(NodeId root, WindowUpdate update) {
  if (auto view = window_view(root)) backend_->apply_window_update(*view, update);
}

std::optional<Rect> Tree::window_frame(NodeId root) {
  auto view = window_view(root);
  return view ? backend_->window_frame(*view) : std::nullopt;
}

std::optional<Size> Tree::main_window_content_size() {
  return main_window_open_ && window_view(main_root()) ? backend_->main_window_content_size() : std::nullopt;
}

PngResult Tree::snapshot_window(NodeId root) {
  if (root == main_root() && main_window_open_) return backend_->snapshot_view();
  if (auto view = window_view(root)) return backend_->snapshot_window(*view);
  return std::unexpected(std::string(kWindowGone));
}

// The main window is the one leading now: after the first main window closed,
// the window that took its place.
PngResult Tree::snapshot_png() { return snapshot_window(main_root()); }
PngResult Tree::capture_window_png() { return snapshot_window(main_root()); }
void Tree::quit() { backend_->quit(); }

}  // namespace orv_core::tree
