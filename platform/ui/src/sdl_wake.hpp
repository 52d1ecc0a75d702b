#pragma once
// The SDL driver's wake-up from any thread: one wake event in SDL's queue at
// a time, flagged by `posted` from the push until the loop takes the event.
// A push SDL refuses (its queue full, or an event filter dropping it) puts
// nothing there to take, so it clears the flag again: left set, it would
// swallow every later wake-up while the loop sleeps. A wake skipped while a
// refused push was under way loses nothing: a full queue wakes the loop, and
// the loop runs what was posted once it wakes.

#include <atomic>

namespace orv_ui {

// `push` answers as SDL_PushEvent does: 1 for an event queued. Answers
// whether this call queued one.
template <class Push>
bool post_sdl_wake(std::atomic<bool>& posted, Push push) {
  if (posted.exchange(true)) return false;
  if (push() == 1) return true;
  posted.store(false);
  return false;
}

}  // namespace orv_ui
