/*
 * Holds the tables that tie elements to their drag sources, drop targets and text area metrics,
 * along with the hooks run when an element is released. All of it is thread state, so an entry
 * noted on one thread is not seen from another. Noting a source or target stores the entry first
 * and then registers the callbacks that look it up.
 */
#include "orv/toolkit_winui/element_tables.hpp"

#include <cstdlib>

#include "orv/toolkit_winui/drag_drop_callbacks.hpp"
#include "orv/toolkit_winui/thread_state.hpp"

namespace orv_toolkit_winui {
namespace {

// Hooks are held by shared_ptr so that a snapshot can keep them alive without copying the
// callables.
struct ReleaseHooks {
  orv::BorrowCell<std::vector<std::shared_ptr<const ReleaseHook>>> hooks;
};

struct Tables {
  ElementTable<DragPayloadProvider> drag_sources = ElementTable<DragPayloadProvider>::create();
  ElementTable<orv_spec::DropTarget> drop_targets = ElementTable<orv_spec::DropTarget>::create();
  ElementTable<TextAreaMetrics> text_areas = ElementTable<TextAreaMetrics>::create();
};

}  // namespace

void register_release_hook(ReleaseHook hook) {
  thread_state<ReleaseHooks>().hooks.borrow_mut("release hooks already borrowed")->push_back(
      std::make_shared<const ReleaseHook>(std::move(hook)));
}

void run_release_hooks(ElementHandle* element) {
  // Works on a copy of the list, in order of registration. A hook may therefore register another
  // without meeting an open borrow; the new one first runs at the next release.
  const std::vector<std::shared_ptr<const ReleaseHook>> snapshot =
      *thread_state<ReleaseHooks>().hooks.borrow("release hooks already borrowed");
  for (const auto& hook : snapshot) (*hook)(element);
}

ElementTable<DragPayloadProvider>& drag_sources() { return thread_state<Tables>().drag_sources; }
ElementTable<orv_spec::DropTarget>& drop_targets() { return thread_state<Tables>().drop_targets; }
ElementTable<TextAreaMetrics>& text_area_metrics() { return thread_state<Tables>().text_areas; }

void drag_source_note(ElementHandle* element, DragPayloadProvider provider) {
  drag_sources().put(element, std::move(provider));
  orv_xaml_drag_source(element, drag_source_payload, free_shim_buffer);
}

void drop_target_note(ElementHandle* element, orv_spec::DropTarget target) {
  drop_targets().put(element, std::move(target));
  orv_xaml_drop_target(element, drop_target_over, drop_target_drop, drop_target_leave);
}

// Taking an entry removes it from the old element, so callbacks still arriving for that element
// find nothing. Noting it again registers the callbacks on the new one.
void hand_over_drag_and_drop(ElementHandle* from, ElementHandle* to) {
  if (std::optional<DragPayloadProvider> provider = drag_sources().take(from))
    drag_source_note(to, std::move(*provider));
  if (std::optional<orv_spec::DropTarget> target = drop_targets().take(from))
    drop_target_note(to, std::move(*target));
}

extern "C" void free_shim_buffer(std::uint8_t* bytes, std::uint64_t length) {
  if (length == 0) return;
  std::free(bytes);
}

}  // namespace orv_toolkit_winui
