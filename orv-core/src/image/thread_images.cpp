#include "orv/core/image/thread_images.hpp"

#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"

namespace orv_core::image {
namespace {

class ShellImageHost final : public ImageHost {
 public:
  TreeSlot tree_slot() const override {
    shell::CoreState* state = shell::core_state_ptr();
    if (!state) return TreeSlot::Absent;
    if (state->tree.is_borrowed()) return TreeSlot::InUse;
    return state->tree.borrow()->tree ? TreeSlot::Free : TreeSlot::Absent;
  }
  void backend_call(const std::function<void(tree::NodeOps&)>& op) override {
    shell::backend_call([&](tree::NodeOps& tree) { op(tree); });
  }
  void with_tree(const std::function<void(tree::NodeOps&)>& op) override {
    shell::with_tree([&](tree::NodeOps& tree) { op(tree); });
  }
  void set_events_pending() override {
    if (shell::CoreState* state = shell::core_state_ptr()) state->events_pending = true;
  }
  std::uint32_t canvas_export_support() override { return shell::tree_canvas_export_support(); }
};

// True while this thread's image state exists: not yet made, or already
// gone at thread exit, there is nothing to drain.
thread_local bool t_images_alive = false;

struct ThreadImages {
  ThreadImages() : state(std::make_shared<ImageState>(&host)) {
    std::weak_ptr<ImageState> weak = state;
    auto consumer = std::make_shared<const std::function<void(BackendEvent&)>>(
        [weak](BackendEvent& event) {
          if (auto images = weak.lock()) images->deliver(event);
        });
    auto& consumers = shell::core_state().consumers;
    for (std::uint8_t kind : {39, 40, 41, 42}) consumers[kind] = consumer;
    t_images_alive = true;
  }
  // Images and waiters may outlive the thread's state; they keep the image
  // state, whose host goes with this.
  ~ThreadImages() {
    t_images_alive = false;
    state->detach_host();
  }

  ShellImageHost host;
  std::shared_ptr<ImageState> state;
};

}  // namespace

std::shared_ptr<ImageState> thread_images() {
  thread_local ThreadImages images;
  return images.state;
}

void drain_thread_image_releases() {
  if (t_images_alive) thread_images()->drain_image_releases();
}

}  // namespace orv_core::image
