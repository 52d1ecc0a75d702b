/*
 * Keeps two process-wide post functions, each set by the first install to succeed and called by
 * the matching free function. Posting before that install panics.
 */
#include "orv/reactive/poster.hpp"

#include <atomic>

#include "orv/base/panic.hpp"
#include "orv/reactive/timer.hpp"

namespace orv_reactive {
namespace {

// Filled at most once and never emptied, so a reader that sees the pointer
// may use it for the rest of the process.
template <class Fn>
class OnceCell {
 public:
  bool fill(Fn fn) {
    auto* offered = new Fn(std::move(fn));
    const Fn* expected = nullptr;
    // Release publishes the finished Fn to the acquire load in `get`. Of two racing fills one
    // returns true; the other deletes its own copy and returns false.
    if (slot_.compare_exchange_strong(expected, offered, std::memory_order_acq_rel)) return true;
    delete offered;
    return false;
  }
  const Fn* get() const { return slot_.load(std::memory_order_acquire); }

 private:
  std::atomic<const Fn*> slot_{nullptr};
};

// Built on first call, so an install from another file's static initialiser still finds a
// constructed cell.
OnceCell<MainPostFn>& main_cell() {
  static OnceCell<MainPostFn> cell;
  return cell;
}

OnceCell<DelayedPostFn>& delayed_cell() {
  static OnceCell<DelayedPostFn> cell;
  return cell;
}

}  // namespace

bool MainPoster::install(MainPostFn post) { return main_cell().fill(std::move(post)); }
bool MainPoster::installed() { return main_cell().get() != nullptr; }
bool DelayedPoster::install(DelayedPostFn post) { return delayed_cell().fill(std::move(post)); }
bool DelayedPoster::installed() { return delayed_cell().get() != nullptr; }

void post_to_main(OneShot callback) {
  const MainPostFn* post = main_cell().get();
  if (!post) orv::panic("orv-reactive: no main poster installed (backend not started)");
  (*post)(std::move(callback));
}

void post_delayed(std::uint32_t delay_ms, OneShot callback) {
  const DelayedPostFn* post = delayed_cell().get();
  // Checked before `set_timeout`, so a missing poster leaves no timer behind.
  if (!post) orv::panic("orv-reactive: no delayed poster installed (backend not started)");
  // The timer takes the callback; the poster gets a one-shot made from the handle, with the same
  // delay.
  TimerHandle handle = set_timeout(delay_ms, std::move(callback));
  (*post)(delay_ms, OneShot(handle));
}

}  // namespace orv_reactive
