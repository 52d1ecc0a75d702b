#pragma once
// Storyboards on the animation layer: one key-frame animation of a double
// or a colour, linear between key frames, with a begin time, a duration,
// auto-reverse and a repeat count (fractional, or forever). The value is
// written to the animation layer on every frame; the end value is held
// (fill HoldEnd) until `stop`, which clears the layer so the local value
// shows again. `completed` runs once, on the frame that passes the end.

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "orv/ui/color.hpp"
#include "orv/ui/loop.hpp"

namespace orv_ui {

// Times in ticks of 100 ns, as key times are given.
inline constexpr std::int64_t kTicksPerMs = 10'000;

using AnimatedValue = std::variant<double, Color>;

struct KeyFrame {
  std::int64_t key_time = 0;
  AnimatedValue value;
};

class Storyboard : public std::enable_shared_from_this<Storyboard> {
 public:
  // Writes the animated value, and clears it.
  using Write = std::function<void(const AnimatedValue&)>;
  using Clear = std::function<void()>;

  static std::shared_ptr<Storyboard> create() { return std::shared_ptr<Storyboard>(new Storyboard); }

  std::int64_t begin_time = 0;  // ticks after begin() before the first pass
  std::int64_t duration = 0;    // ticks of one pass
  bool auto_reverse = false;
  double repeat_count = 1;      // passes (a reverse pass included); infinity repeats forever
  std::vector<KeyFrame> key_frames;
  std::function<void()> completed;

  void set_target(Write write, Clear clear) {
    write_ = std::move(write);
    clear_ = std::move(clear);
  }

  // Starts the clock; a running storyboard starts over.
  void begin(Loop& loop);
  // Ends the animation and clears the animated value.
  void stop();
  bool running() const { return loop_ != nullptr; }

  // The animated value `ticks` after the first pass began (within one
  // pass, or held at the end).
  AnimatedValue value_at(std::int64_t ticks) const;
  // The value of one pass at `ticks` into it.
  AnimatedValue pass_value(std::int64_t ticks) const;

 private:
  Storyboard() = default;
  void tick();

  Write write_;
  Clear clear_;
  Loop* loop_ = nullptr;
  FrameToken frame_ = 0;
  std::int64_t started_ns_ = 0;
  bool writing_ = false;
};

}  // namespace orv_ui
