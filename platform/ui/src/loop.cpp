/*
 * Runs queued window messages, posted work, timers and frame callbacks, then paints the windows
 * that need it. Work from outside enters a queue under the mutex, and each turn takes the whole
 * queue out and dispatches it unlocked, so handlers can post more. Due timers don't run directly:
 * their tasks are posted and go through the same queue. The window list, frame lists and in-flight
 * batches are touched without the lock, so the calls that change them belong on the thread that
 * runs the loop.
 */
#include "orv/ui/loop.hpp"

#include <algorithm>
#include <limits>

#include "orv/base/log.hpp"
#include "orv/base/panic.hpp"
#include "orv/ui/headless_driver.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui {
namespace {

// Stands for "no deadline"; as the largest value, it gives way to a real deadline in `std::min`.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// Posted work and frame callbacks run guarded: a fault in one is logged and
// the loop goes on.
template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (...) {
    ORV_LOG(orv::log::error, "orv_ui::loop", "{} failed: {}", what,
            orv::describe_exception(std::current_exception(), "unknown fault"));
  }
}

// Holds `batch` among the batches in flight while it is dispatched.
template <class Batch>
class InFlight {
 public:
  // The destructor pops the last entry, not its own by name, so these objects must end in the
  // reverse order of their creation, as nested scopes do.
  InFlight(std::vector<Batch*>& all, Batch& batch) : all_(all) { all_.push_back(&batch); }
  ~InFlight() { all_.pop_back(); }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

 private:
  std::vector<Batch*>& all_;
};

}  // namespace

Loop::Loop(std::unique_ptr<Driver> driver) : driver_(std::move(driver)) {
  start_ns_ = clock().now_ns();
  next_frame_ns_ = start_ns_ + kFrameIntervalNs;
}

Loop::~Loop() = default;

void Loop::push(Message message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
  }
  driver_->wake();
}

// Until a window is published the task is held, and nothing is woken, as the queue hasn't changed.
// Otherwise the wake comes after the lock is released, so the woken thread needn't wait for it.
void Loop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (!main_) {
      held_posts_.push_back(std::move(task));
      return;
    }
    queue_.push_back(Message{Message::Kind::posted, main_, {}, {}, std::move(task)});
  }
  driver_->wake();
}

// A negative delay counts as 0; 5 ms puts the deadline 5,000,000 ns from now. The wake lets a
// waiting loop work out its next deadline again, as this timer may be due sooner.
void Loop::post_delayed(std::chrono::milliseconds delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    std::int64_t deadline = clock().now_ns() + std::max<std::int64_t>(0, delay.count()) * 1'000'000;
    timers_.push(Timer{deadline, timer_sequence_++, std::move(task)});
  }
  driver_->wake();
}

void Loop::post_quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  driver_->wake();
}

void Loop::enqueue_input(Window& window, InputEvent input) {
  push(Message{Message::Kind::input, &window, std::move(input), {}, {}});
}

void Loop::enqueue_message(Window& window, WindowMessage message) {
  push(Message{Message::Kind::window, &window, {}, message, {}});
}

void Loop::user_close(Window& window) {
  if (window.frame().closable) enqueue_message(window, {WindowMessage::Type::close_requested, {}});
}

void Loop::publish(Window& window) {
  std::lock_guard lock(mutex_);
  // Pushing to the front in reverse keeps the order: held A, B and queued C become A, B, C.
  main_ = &window;
  // Held posts go first, in the order they were made.
  for (auto it = held_posts_.rbegin(); it != held_posts_.rend(); ++it)
    queue_.push_front(Message{Message::Kind::posted, main_, {}, {}, std::move(*it)});
  held_posts_.clear();
}

void Loop::add_window(Window& window) { windows_.push_back(&window); }

// Input and window messages go with their window, while posted work stays and only loses its
// pointer. Since `is_open` compares addresses alone, a message left behind could reach a new
// window created at the same address.
void Loop::forget_window(std::deque<Message>& batch, const Window& window) {
  std::erase_if(batch, [&](const Message& m) { return m.window == &window && m.kind != Message::Kind::posted; });
  for (auto& m : batch)
    if (m.window == &window) m.window = nullptr;
}

// Batches already taken out of the queue are cleaned too, because a window may close while one of
// them is being dispatched.
void Loop::remove_window(Window& window) {
  std::erase(windows_, &window);
  for (std::deque<Message>* batch : in_flight_) forget_window(*batch, window);
  std::lock_guard lock(mutex_);
  forget_window(queue_, window);
  // From here on posts are held again, until another window is published.
  if (main_ == &window) main_ = nullptr;
}

FrameToken Loop::request_frame(FrameCallback callback) {
  FrameToken token = next_frame_token_++;
  // The slot is shared between `frames_` and the copy in `ticking_`, so clearing `live` through
  // either one stops the callback.
  frames_.push_back({token, false, std::make_shared<FrameSlot>(std::move(callback))});
  return token;
}

FrameToken Loop::subscribe_frames(std::move_only_function<void(double)> callback) {
  FrameToken token = next_frame_token_++;
  frames_.push_back({token, true, std::make_shared<FrameSlot>(std::move(callback))});
  return token;
}

void Loop::cancel_frame(FrameToken token) {
  const auto found = std::ranges::find(frames_, token, &FrameEntry::token);
  if (found != frames_.end()) {
    found->slot->live = false;  // also where the running frame has it still to call
    frames_.erase(found);
    return;
  }
  // A one-shot callback the running frame has still to call: a callback of
  // the frame may cancel one due later in it, which then must not run either.
  for (const FrameEntry& f : ticking_)
    if (f.token == token) f.slot->live = false;
}

bool Loop::wants_frames() const { return !frames_.empty(); }

double Loop::frame_time() const { return static_cast<double>(clock().now_ns() - start_ns_) / 1e9; }

// Messages queued during the turn wait for the next one, so work that posts itself again can't
// keep a turn from ending. `quit_` is checked before each message.
void Loop::run_turn() {
  std::deque<Message> turn;
  {
    std::lock_guard lock(mutex_);
    turn.swap(queue_);
  }
  InFlight flight(in_flight_, turn);
  while (!turn.empty()) {
    {
      std::lock_guard lock(mutex_);
      if (quit_) {
        // Whatever this turn did not reach stays queued, in order.
        for (auto it = turn.rbegin(); it != turn.rend(); ++it) queue_.push_front(std::move(*it));
        return;
      }
    }
    Message m = std::move(turn.front());
    turn.pop_front();
    dispatch(m);
  }
}

bool Loop::is_open(const Window* window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

void Loop::dispatch(Message& m) {
  // A window closed since the message was queued drops its input and messages.
  bool window_alive = !m.window || is_open(m.window);
  switch (m.kind) {
    case Message::Kind::posted: guarded("posted work", [&] { m.task(); }); break;
    case Message::Kind::input:
      if (window_alive) guarded("input", [&] { m.window->dispatch(m.input); });
      break;
    case Message::Kind::window:
      if (window_alive) guarded("window message", [&] { m.window->handle_message(m.message); });
      break;
  }
}

// Posted work keeps its order in the queue for a later turn. Messages that an outer turn has
// already taken out aren't seen here; they wait until that turn resumes.
void Loop::pump_excluding_posts() {
  std::deque<Message> others;
  {
    std::lock_guard lock(mutex_);
    std::deque<Message> posted;
    for (auto& m : queue_) (m.kind == Message::Kind::posted ? posted : others).push_back(std::move(m));
    queue_.swap(posted);
  }
  InFlight flight(in_flight_, others);
  while (!others.empty()) {
    Message m = std::move(others.front());
    others.pop_front();
    dispatch(m);
  }
}

void Loop::fire_due_timers() {
  std::int64_t now = clock().now_ns();
  std::vector<Task> due;
  {
    std::lock_guard lock(mutex_);
    while (!timers_.empty() && timers_.top().deadline_ns <= now) {
      due.push_back(std::move(timers_.top().task));
      timers_.pop();
    }
  }
  // Posted after the lock is released, as `post` takes it itself.
  for (auto& task : due) post(std::move(task));
}

// Missed frames are skipped, not made up: with an interval of 10, a frame due at 100 and a clock
// at 135, callbacks run once and the next frame is due at 140.
void Loop::tick_frame_if_due() {
  std::int64_t now = clock().now_ns();
  if (frames_.empty()) {
    // Without subscribers the tick stops; it restarts on the grid from now.
    next_frame_ns_ = now + kFrameIntervalNs;
    return;
  }
  if (now < next_frame_ns_) return;
  while (next_frame_ns_ <= now) next_frame_ns_ += kFrameIntervalNs;
  double seconds = frame_time();
  // Stacked, as a callback may pump a nested frame.
  const std::size_t base = ticking_.size(), count = frames_.size();
  ticking_.insert(ticking_.end(), frames_.begin(), frames_.end());
  // One-shots leave before any callback runs, so a callback that requests another frame adds it
  // for the next tick and doesn't have it erased here.
  std::erase_if(frames_, [](const FrameEntry& f) { return !f.repeating; });
  for (std::size_t i = base; i < base + count; ++i) {
    // Indexing and holding a copy of the slot matter because a nested tick may grow `ticking_` and
    // move its entries.
    const std::shared_ptr<FrameSlot> slot = ticking_[i].slot;
    if (slot->live) guarded("frame callback", [&] { slot->callback(seconds); });
  }
  ticking_.resize(base);
}

void Loop::repaint() {
  // Layout's handlers may close windows, this one or others, as they paint.
  for (Window* w : std::vector<Window*>(windows_))
    if (is_open(w) && w->needs_render()) {
      guarded("painting", [&] {
        w->paint();
        if (is_open(w)) driver_->present(*w);
      });
    }
}

std::int64_t Loop::next_deadline_ns() const {
  std::int64_t next = kNever;
  {
    std::lock_guard lock(mutex_);
    if (!timers_.empty()) next = timers_.top().deadline_ns;
  }
  if (!frames_.empty()) next = std::min(next, next_frame_ns_);
  return next;
}

// The second turn runs the timer tasks just posted and whatever the first turn or the frame
// callbacks queued, so painting comes after their changes.
bool Loop::run_pending() {
  run_turn();
  fire_due_timers();
  tick_frame_if_due();
  run_turn();
  repaint();
  std::lock_guard lock(mutex_);
  return !quit_;
}

std::uint64_t Loop::run() {
  std::uint64_t turns = 0;
  while (true) {
    ++turns;
    if (!run_pending()) break;
    bool queued;
    {
      std::lock_guard lock(mutex_);
      queued = !queue_.empty();
    }
    if (queued) continue;
    std::int64_t next = next_deadline_ns();
    std::int64_t now = clock().now_ns();
    // The wait is rounded up to whole milliseconds: 1,500,000 ns becomes 2 ms. Rounded down, the
    // last 500,000 ns would become 0 ms and the clock would never reach the deadline.
    if (clock().is_virtual() && next != kNever) {
      // Nothing to do until the next deadline: a virtual clock jumps there.
      advance(std::chrono::milliseconds((next - now + 999'999) / 1'000'000));
      continue;
    }
    driver_->wait(*this, next == kNever ? std::chrono::nanoseconds(-1) : std::chrono::nanoseconds(std::max<std::int64_t>(0, next - now)));
  }
  std::lock_guard lock(mutex_);
  // Cleared so that the loop can be run again.
  quit_ = false;
  return turns;
}

// Steps the clock from deadline to deadline, so timers and frames see their own due time, not the
// end of the jump. A deadline exactly at the target still runs. Windows are painted once, at the
// end.
void Loop::advance(std::chrono::milliseconds ms) {
  auto* driver = dynamic_cast<HeadlessDriver*>(driver_.get());
  VirtualClock* vc = driver ? driver->virtual_clock() : nullptr;
  if (!vc) orv::panic("advance needs the headless driver's virtual clock");
  std::int64_t target = vc->now_ns() + ms.count() * 1'000'000;
  while (true) {
    run_turn();
    std::int64_t next = next_deadline_ns();
    if (next > target) break;
    vc->set(next);
    fire_due_timers();
    tick_frame_if_due();
    run_turn();
  }
  vc->set(target);
  fire_due_timers();
  run_turn();
  repaint();
}

}  // namespace orv_ui
