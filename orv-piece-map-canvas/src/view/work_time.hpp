#pragma once
// How long the view's own work took: fetches, decodes, collections and
// paints, for the debug log and the raster density's fallback. That is the
// machine's time, so it reads the steady clock, never the monotonic one that
// a headless loop's virtual clock may stand still or jump on.

#include <chrono>

namespace orv_piece_map_canvas::view {

using WorkInstant = std::chrono::steady_clock::time_point;

inline WorkInstant work_now() { return std::chrono::steady_clock::now(); }

inline double ms_since(WorkInstant start) {
  return std::chrono::duration<double, std::milli>(work_now() - start).count();
}

}  // namespace orv_piece_map_canvas::view
