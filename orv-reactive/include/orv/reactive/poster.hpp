#pragma once
// The two process-wide posters that carry work to the UI thread. The shell
// fills each once when the backend starts; after that they may be called
// from any thread.

#include <cstdint>
#include <functional>

#include "orv/reactive/runtime.hpp"

namespace orv_reactive {

// Arranges for a one-shot callback to be called on the UI thread.
using MainPostFn = std::function<void(OneShot)>;
// Arranges for a one-shot callback to be called on the UI thread once
// `delay_ms` milliseconds have passed.
using DelayedPostFn = std::function<void(std::uint32_t delay_ms, OneShot)>;

class MainPoster {
 public:
  // Fills the poster when it is empty and answers true; otherwise drops the
  // offered callable and keeps the installed one.
  static bool install(MainPostFn post);
  static bool installed();
};

class DelayedPoster {
 public:
  static bool install(DelayedPostFn post);
  static bool installed();
};

inline bool main_poster_installed() { return MainPoster::installed(); }

// Runs `callback` on the UI thread later. Faults when no main poster is
// installed.
void post_to_main(OneShot callback);

// Runs `callback` on the UI thread after `delay_ms`. Faults when no delayed
// poster is installed, before anything is scheduled.
void post_delayed(std::uint32_t delay_ms, OneShot callback);

}  // namespace orv_reactive
