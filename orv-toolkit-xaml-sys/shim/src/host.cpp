/*
 * Creates the single process-wide host on first use and tears it down again. Creation and teardown
 * share one lock, while later lookups take only an atomic load. Teardown resets the other modules'
 * state, cuts off the return path, then closes the windows and deletes the host.
 */
#include "host.hpp"

#include <atomic>

#include "accelerators.hpp"
#include "callbacks.hpp"
#include "layout_reports.hpp"
#include "loop_clock_follower.hpp"
#include "orv/ui/resources.hpp"
#include "pointer.hpp"
#include "theme.hpp"
#include "dialogs.hpp"
#include "shell_window.hpp"
#include "single_instance.hpp"
#include "toolbar.hpp"
#include "tray.hpp"
#include "window_settings.hpp"
#include "window_bars.hpp"
#include "orv/xaml_sys/entry_guard.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::mutex host_creation;
std::atomic<Host*> current{nullptr};

}  // namespace

Host& host() {
  if (Host* ready = current.load(std::memory_order_acquire)) return *ready;
  std::lock_guard lock(host_creation);
  // Another thread may have made the host while this one waited for the lock.
  if (Host* ready = current.load(std::memory_order_relaxed)) return *ready;
  auto driver = orv_ui::make_driver_from_environment();
  if (!driver) {
    // Nothing has been published yet, so a later call tries again.
    throw entry_guard::PlatformError(static_cast<uint32_t>(driver.error().code),
                                     driver.error().message);
  }
  auto* made = new Host;
  made->loop = std::make_unique<orv_ui::Loop>(std::move(*driver));
  follow_loop_clock(made->loop->clock());
  made->return_path->host = made;
  // Published last: a thread that sees the pointer also sees the finished loop and return path.
  current.store(made, std::memory_order_release);
  return *made;
}

void reset_host() {
  std::lock_guard lock(host_creation);
  reset_callbacks();
  reset_theme_state();
  reset_pointer_kind();
  clear_accelerators();
  clear_drag_regions();
  clear_window_bars();
  clear_toolbars();
  clear_presents();
  release_instance();
  clear_status_items();
  clear_window_settings();
  orv_ui::reset_application_resources();
  Host* gone = current.exchange(nullptr);
  if (!gone) return;
  {
    // Work still finishing elsewhere posts nothing from now on.
    std::lock_guard lock(gone->return_path->mutex);
    // Other threads may still share the return path, so it is emptied under its own lock before
    // the host is deleted.
    gone->return_path->host = nullptr;
  }
  // Windows close before their loop goes.
  close_shell_window();
  gone->windows.secondary.clear();
  gone->main_record.reset();
  stop_following_loop_clock();
  delete gone;
}

}  // namespace orv_toolkit_xaml_sys::shim
