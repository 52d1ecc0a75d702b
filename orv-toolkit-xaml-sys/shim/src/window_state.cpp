/*
 * Computes state changes purely on the structures passed in. Going to normal or maximised runs
 * through show, which keeps rectangle and placement in step, and request chains the restore steps
 * in the order each target needs.
 */
#include "window_state.hpp"

namespace orv_toolkit_xaml_sys::shim::window_state {
namespace {

struct Machine {
  Window& w;
  Record& r;
  IntRect bounds, work;

  void restore_from_minimised() {
    if (w.placement.show != ShowState::minimised) return;
    // The argument is evaluated before show clears the flag it depends on.
    show(w.placement.restores_to_maximised ? ShowState::maximised : ShowState::normal);
  }
  void restore_from_maximised() {
    if (w.placement.show == ShowState::maximised) show(ShowState::normal);
  }
  // Rectangle and full-screen flag stay untouched, so restoring a minimised full-screen window
  // returns it to full screen.
  void minimise() {
    if (w.placement.show == ShowState::minimised) return;
    w.placement.restores_to_maximised = w.placement.show == ShowState::maximised;
    w.placement.show = ShowState::minimised;
  }
  void maximise() {
    if (w.placement.show != ShowState::maximised) show(ShowState::maximised);
  }
  void show(ShowState state) {
    w.placement.show = state;
    w.placement.restores_to_maximised = false;
    if (state == ShowState::normal) w.rect = w.placement.normal;
    if (state == ShowState::maximised) w.rect = work;
  }

  void enter_full_screen() {
    if (r.full_screen) {
      restore_from_minimised();
      return;
    }
    // Saved before the restores below and before the normal rectangle is replaced by the monitor's
    // bounds.
    r.saved_placement = w.placement;
    restore_from_minimised();
    // Needed after the first restore, which may itself end in maximised.
    restore_from_maximised();
    r.saved_style = w.style;
    r.saved_extended_style = w.extended_style;
    r.full_screen = true;
    w.style = (w.style & ~(kCaption | kSizingFrame | kMaximiseBox)) | kPopup;
    w.extended_style &= ~(kDialogFrame | kWindowEdge | kClientEdge | kStaticEdge);
    // Covering the monitor is the window's restored placement while full
    // screen, so a minimised full-screen window comes back covering it.
    w.placement.normal = bounds;
    w.rect = bounds;
  }
  void leave_full_screen() {
    if (!r.full_screen) return;
    restore_from_minimised();
    r.full_screen = false;
    w.style = r.saved_style;
    w.extended_style = r.saved_extended_style;
    // The saved placement comes back shown normally, never maximised.
    w.placement.normal = r.saved_placement.normal;
    show(ShowState::normal);
  }
};

}  // namespace

uint32_t current(const Window& window, const Record& record) {
  // Tested first because a full-screen window can be minimised while its flag stays set.
  if (window.placement.show == ShowState::minimised) return kMinimised;
  if (record.full_screen) return kFullScreen;
  if (window.placement.show == ShowState::maximised) return kMaximised;
  return kNormal;
}

uint32_t request(Window& window, Record& record, uint32_t state, IntRect monitor_bounds,
                 IntRect monitor_work) {
  Machine m{window, record, monitor_bounds, monitor_work};
  switch (state) {
    case kNormal:
      // A window minimised from maximised becomes maximised here, and the last step then makes it
      // normal.
      m.restore_from_minimised();
      m.leave_full_screen();
      m.restore_from_maximised();
      break;
    case kMinimised: m.minimise(); break;
    case kMaximised:
      m.restore_from_minimised();
      m.leave_full_screen();
      m.maximise();
      break;
    case kFullScreen: m.enter_full_screen(); break;
    default: break;
  }
  return current(window, record);
}

bool should_report(Record& record, uint32_t state, bool forced) {
  // An empty last report equals no state, so the first one is always reported.
  if (!forced && record.last_reported == state) return false;
  record.last_reported = state;
  return true;
}

}  // namespace orv_toolkit_xaml_sys::shim::window_state
