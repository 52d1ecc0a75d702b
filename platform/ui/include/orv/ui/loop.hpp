#pragma once
// The UI loop. Each window has one FIFO of input, window messages and posted
// work; a turn runs what was queued when it began, so work posted from a
// callback runs on a later turn. `post` is thread-safe and holds its items
// until the main window is published, then hands them over in order.
// Delayed posts wait on a timer heap and never run before their deadline.
// A frame tick (60 Hz) runs only while something subscribes.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

#include "orv/ui/driver.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/window_message.hpp"

namespace orv_ui {

class Window;

using Task = std::move_only_function<void()>;
using FrameCallback = std::move_only_function<void(double seconds)>;
using FrameToken = std::uint64_t;

inline constexpr std::int64_t kFrameIntervalNs = 16'666'667;

class Loop {
 public:
  explicit Loop(std::unique_ptr<Driver> driver);
  ~Loop();
  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

  Driver& driver() { return *driver_; }
  Clock& clock() const { return driver_->clock(); }

  // --- Any thread ---------------------------------------------------------
  void post(Task task);
  void post_delayed(std::chrono::milliseconds delay, Task task);
  // Ends `run` after the current message; queued work is not run.
  void post_quit();
  void enqueue_input(Window& window, InputEvent input);
  void enqueue_message(Window& window, WindowMessage message);

  // --- UI thread ----------------------------------------------------------
  // Makes `window` the target of posts and moves the held posts into its
  // FIFO, in order, under one lock.
  void publish(Window& window);
  Window* main_window() const { return main_; }

  // One call on the next frame.
  FrameToken request_frame(FrameCallback callback);
  // A call on every frame until unsubscribed.
  FrameToken subscribe_frames(std::move_only_function<void(double)> callback);
  void cancel_frame(FrameToken token);
  bool wants_frames() const;

  // Runs until quit; answers the number of turns taken.
  std::uint64_t run();
  // Runs the messages queued now, due timers, a due frame and repaints;
  // answers false once quit was posted.
  bool run_pending();
  // For waits inside a callback: runs the queued input and window messages
  // but leaves posted work queued, in order, for the outer loop.
  void pump_excluding_posts();
  // For captures: pumps as above, runs frame callbacks and repaints until
  // `frames` frames were presented or `limit` passed, and answers the frames
  // seen. Posted work stays queued. On a virtual clock time stands still and
  // every pass presents one frame.
  int pump_until_presented(int frames, std::chrono::milliseconds limit);
  // Virtual clock only: moves time forward by `ms`, running every timer and
  // frame on its way in time order.
  void advance(std::chrono::milliseconds ms);

  // Seconds since the loop started, as frame callbacks see it.
  double frame_time() const;

  // Called by drivers from `wait` (UI thread).
  void add_window(Window& window);
  void remove_window(Window& window);
  // The user's close (the caption button, the window manager's close): a
  // close request, unless the window's frame is not closable. The
  // application's own closes are not held back.
  void user_close(Window& window);

 private:
  // Whether the window is still open: handlers may close windows while the
  // loop holds their pointers.
  bool is_open(const Window* window) const;
  struct Message {
    enum class Kind { input, window, posted } kind;
    Window* window = nullptr;
    InputEvent input;
    WindowMessage message;
    Task task;
  };
  struct Timer {
    std::int64_t deadline_ns;
    std::uint64_t sequence;
    mutable Task task;
    bool operator>(const Timer& other) const {
      return deadline_ns != other.deadline_ns ? deadline_ns > other.deadline_ns
                                              : sequence > other.sequence;
    }
  };
  struct FrameSlot {
    std::move_only_function<void(double)> callback;
    bool live = true;  // false once cancelled, also during the frame it was due
  };
  struct FrameEntry {
    FrameToken token;
    bool repeating;
    std::shared_ptr<FrameSlot> slot;
  };

  // Takes `window`'s input and messages out of `batch`; its posted work stays.
  static void forget_window(std::deque<Message>& batch, const Window& window);

  void push(Message message);
  void run_turn();
  void dispatch(Message& message);
  void fire_due_timers();
  void tick_frame_if_due();
  void repaint();
  std::int64_t next_deadline_ns() const;  // INT64_MAX when nothing waits

  std::unique_ptr<Driver> driver_;
  std::int64_t start_ns_;
  mutable std::mutex mutex_;
  std::deque<Task> held_posts_;            // before publication
  std::deque<Message> queue_;              // the windows' FIFOs, in arrival order
  // Batches taken off the queue and not yet dispatched, innermost last (UI
  // thread): a window closed meanwhile takes its messages out of them too,
  // before a window opened at its address could receive them.
  std::vector<std::deque<Message>*> in_flight_;
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::uint64_t timer_sequence_ = 0;
  bool quit_ = false;
  Window* main_ = nullptr;
  std::vector<Window*> windows_;
  std::vector<FrameEntry> frames_;
  std::vector<FrameEntry> ticking_;  // the frame's callbacks while it runs them
  FrameToken next_frame_token_ = 1;
  std::int64_t next_frame_ns_ = 0;
};

}  // namespace orv_ui
