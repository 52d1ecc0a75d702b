/*
 * Plays key-framed values against the loop's clock, in ticks of 100 ns. Each frame turns the time
 * since begin into a position, folds repeats and reversal into a single forward pass, interpolates
 * between the key frames around it and hands the result to the writer. The end value stays in
 * place until stop clears it.
 */
#include "orv/ui/storyboard.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace orv_ui {
namespace {

// Both values must be of the same kind, or std::get throws. Colour channels are rounded: 0 to 255
// at t = 0.5 gives 128.
AnimatedValue mix(const AnimatedValue& a, const AnimatedValue& b, double t) {
  if (auto* x = std::get_if<double>(&a)) return *x + (std::get<double>(b) - *x) * t;
  Color c = std::get<Color>(a), d = std::get<Color>(b);
  auto channel = [t](std::uint8_t from, std::uint8_t to) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(from + (to - from) * t), 0L, 255L));
  };
  return Color{channel(c.a, d.a), channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b)};
}

}  // namespace

// Expects key frames in ascending time. Outside them the first or last value holds; between 0 at
// tick 0 and 10 at tick 100, tick 25 gives 2.5.
AnimatedValue Storyboard::pass_value(std::int64_t ticks) const {
  if (key_frames.empty()) return 0.0;
  if (ticks <= key_frames.front().key_time) return key_frames.front().value;
  for (std::size_t i = 1; i < key_frames.size(); ++i) {
    const KeyFrame& a = key_frames[i - 1];
    const KeyFrame& b = key_frames[i];
    if (ticks <= b.key_time) {
      double span = double(b.key_time - a.key_time);
      return span > 0 ? mix(a.value, b.value, double(ticks - a.key_time) / span) : b.value;
    }
  }
  return key_frames.back().value;
}

AnimatedValue Storyboard::value_at(std::int64_t ticks) const {
  // A pass of zero length would make the fmod below NaN.
  if (duration <= 0) return pass_value(0);
  // One pass plays forward, or forward then back with auto-reverse.
  double pass_ticks = double(duration) * (auto_reverse ? 2 : 1);
  double total = repeat_count * pass_ticks;
  // With duration 100, auto-reverse and 2 repeats, a pass is 200 and the total 400: tick 350 lies
  // 150 into its pass and plays as 50.
  double t = std::min(double(std::max<std::int64_t>(0, ticks)), total);
  double within = std::fmod(t, pass_ticks);
  if (within == 0 && t > 0) within = pass_ticks;  // the end of a pass holds its end
  double forward = auto_reverse && within > duration ? pass_ticks - within : within;
  return pass_value(std::llround(forward));
}

void Storyboard::begin(Loop& loop) {
  stop();
  loop_ = &loop;
  started_ns_ = loop.clock().now_ns();
  std::weak_ptr<Storyboard> weak = weak_from_this();
  // Shared because the callback needs the token, which is known only once subscribing returns.
  auto token = std::make_shared<FrameToken>(0);
  frame_ = *token = loop.subscribe_frames([weak, token, at = &loop](double) {
    if (auto self = weak.lock()) self->tick();
    // A storyboard let go while running must not keep the frames coming.
    else at->cancel_frame(*token);
  });
  tick();
}

void Storyboard::tick() {
  if (!loop_) return;
  std::int64_t ticks = (loop_->clock().now_ns() - started_ns_) / 100 - begin_time;
  if (ticks < 0) return;  // still in the begin time: the local value shows
  writing_ = true;
  if (write_) write_(value_at(ticks));
  double end = double(duration) * (auto_reverse ? 2 : 1) * repeat_count;
  if (double(ticks) < end) return;
  // Holds the end value; no more frames are needed.
  loop_->cancel_frame(frame_);
  frame_ = 0;
  // The handler may drop the last outside reference to this storyboard. It runs last, with the
  // frame already cancelled, so it can also call begin again.
  auto keep = shared_from_this();
  if (completed) completed();
}

// Works after the natural end too, since loop_ and writing_ stay set until here. A stop within the
// begin time has written nothing and clears nothing.
void Storyboard::stop() {
  if (loop_ && frame_) loop_->cancel_frame(frame_);
  frame_ = 0;
  loop_ = nullptr;
  if (writing_ && clear_) clear_();
  writing_ = false;
}

}  // namespace orv_ui
