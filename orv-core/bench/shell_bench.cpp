// Costs on the UI thread's hot paths: a log call the level filters out, a
// frame tick with many subscriptions on one node, one tap through the
// recogniser.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "orv/base/log.hpp"
#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/gesture/recognizers.hpp"
#include "orv/core/logger/logger.hpp"

namespace {

using namespace orv_core;

void FilteredLogCall(benchmark::State& state) {
  ::setenv("ORV_LOG", "info", 1);
  // The variable is set first so that it is in place when this runs; the 1 passed to setenv
  // replaces a value already in the environment.
  logger::log_init();
  int value = 0;
  for (auto _ : state) {
    ORV_LOG(orv::log::debug, "orv_core::bench", "value {}", value);
    benchmark::DoNotOptimize(++value);
  }
}
BENCHMARK(FilteredLogCall);

void FrameTickWithSubscriptions(benchmark::State& state) {
  std::vector<frame::FrameInfoCallback> pending;
  // The hook only stores the callback, so the loop below plays the part of the display and decides
  // when a frame happens.
  frame::install_frame_hook([&](std::uint64_t, frame::FrameInfoCallback callback) {
    pending.push_back(std::move(callback));
    return frame::FrameCancelHandle();
  });
  // Keeps the returned subscriptions alive until the loop is done.
  std::vector<frame::FrameSubscription> subscriptions;
  for (int i = 0; i < state.range(0); ++i)
    subscriptions.push_back(frame::frame_subscribe(1, [](const frame::FrameTick&) { return false; }));
  double time = 1;
  for (auto _ : state) {
    // Taken out before it is called, since a tick may push the next callback. Each tick must leave
    // one pending, because back() needs a non-empty vector.
    frame::FrameInfoCallback tick = std::move(pending.back());
    pending.pop_back();
    tick(frame::FrameInfo{.time = time += 1.0 / 60});
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(FrameTickWithSubscriptions)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void TapThroughTheRecogniser(benchmark::State& state) {
  gesture::GestureRecord record;
  record.double_tap = record.double_tap_listened = true;
  gesture::GestureOutputs out;
  double now = 0;
  for (auto _ : state) {
    out.clear();
    // The record carries over between iterations, while each tap comes 0.5 later at the same
    // point.
    gesture::recognize_tap(record, {10, 10}, now += 0.5, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(TapThroughTheRecogniser);

}  // namespace
