// The UI-thread tasks under random use, kept in step with a plain model of
// which tasks live and which polls are due: tasks are spawned, woken,
// cancelled and shut down from outside and from inside their own polls (a
// poll may finish, wake itself, cancel itself or another task, spawn a task
// that is polled at once, run the posted calls as a nested loop would, or
// shut everything down), and the posted wakes run in the order they were
// posted. Every poll is one the model has due, every due poll happens,
// each task is dropped exactly once and only once it no longer lives, and
// task_exists answers as the model says.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/posters.hpp"
#include "orv/core/shell/task.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::shell {
namespace {

class TaskModel {
 public:
  explicit TaskModel(std::uint64_t seed) : random_(seed) {
    // The posted calls wait here, in order, until the model runs them.
    set_ui_loop_post({.post_main = [this](OneShot call) { posted_.push_back(std::move(call)); },
                      .post_delayed = [](std::uint32_t, OneShot) { ADD_FAILURE() << "no delayed posts here"; }});
    install_main_poster();
    (void)core_state();  // the thread's shell state, as a running application has it
  }
  ~TaskModel() {
    shutdown_tasks();
    posted_.clear();
    clear_ui_loop_post();
  }

  void run(int steps) {
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      what_ = fmt::format("step {}", i);
      step();
      check();
    }
  }

 private:
  struct Model {
    bool live = true;
    int due = 0;        // polls the model expects before the step ends
    bool repoll = false;  // woken by a posted call while being polled
    int polls = 0, drops = 0;
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  // Counts its task's drop when the task goes.
  struct DropToken {
    TaskModel* model;
    std::uint64_t id;
    ~DropToken() { ++model->tasks_[id].drops; }
  };

  void spawn() {
    if (shut_) {
      EXPECT_EQ(spawn_task([](const orv_async::Waker&) -> TaskPoll { return orv_async::pending; }), 0u)
          << "after shutdown, " << what_;
      return;
    }
    const std::uint64_t id = next_id_++;
    tasks_[id].due = 1;  // polled once at once
    auto token = std::make_shared<DropToken>(this, id);
    const std::uint64_t got = spawn_task([this, id, token](const orv_async::Waker& waker) { return poll(id, waker); });
    EXPECT_EQ(got, id) << what_;
  }

  void wake(std::uint64_t id, const orv_async::Waker& waker) {
    waker.wake();
    queue_.push_back(id);
  }

  void cancel(std::uint64_t id) {
    Model& m = tasks_[id];
    m.live = false;
    m.repoll = false;
    m.due = 0;
    cancel_task(id);
  }

  void shut_down() {
    shut_ = true;
    for (auto& [id, m] : tasks_) {
      m.live = false;
      m.repoll = false;
      m.due = 0;
    }
    shutdown_tasks();
  }

  // One posted call, as the loop runs it: a poll of a task that lives and
  // is not being polled; a note to poll again for one that is.
  void run_posted() {
    OneShot call = std::move(posted_.front());
    posted_.pop_front();
    const std::uint64_t id = queue_.empty() ? 0 : queue_.front();
    if (!queue_.empty()) queue_.pop_front();
    if (id != 0 && !shut_ && tasks_[id].live) {
      if (std::ranges::find(polling_, id) != polling_.end()) tasks_[id].repoll = true;
      else ++tasks_[id].due;
    }
    call();
  }

  TaskPoll poll(std::uint64_t id, const orv_async::Waker& waker) {
    Model& m = tasks_[id];
    EXPECT_TRUE(m.live && m.due > 0) << "task " << id << " polled unasked, " << what_;
    --m.due;
    ++m.polls;
    polling_.push_back(id);
    bool ready = false;
    // Nested polls go less deep, so that every run ends.
    const std::size_t choices = polling_.size() > 3 ? 4 : 9;
    switch (pick(choices)) {
      case 0: ready = true; break;
      case 1: break;
      case 2: wake(id, waker); break;
      case 3: cancel(id); break;
      case 4: spawn(); break;
      case 5: {
        const std::uint64_t other = 1 + pick(next_id_ - 1);
        cancel(other);
        break;
      }
      case 6:
      case 7:
        // A nested loop: some posted calls run inside this poll.
        for (std::size_t n = pick(3); n-- > 0 && !posted_.empty();) run_posted();
        break;
      default:
        if (pick(6) == 0) shut_down();
        break;
    }
    polling_.pop_back();
    Model& after = tasks_[id];
    if (ready && after.live) {
      after.live = false;
      after.repoll = false;
    } else if (!ready && after.live && std::exchange(after.repoll, false)) {
      ++after.due;  // polled again at once
    }
    if (ready) return done;
    return orv_async::pending;
  }

  void step() {
    switch (pick(6)) {
      case 0:
      case 1: spawn(); break;
      case 2:
        if (next_id_ > 1) {
          const std::uint64_t id = 1 + pick(next_id_ - 1);
          wake(id, task_waker(id));
        }
        break;
      case 3:
        if (next_id_ > 1) cancel(1 + pick(next_id_ - 1));
        break;
      case 4:
        if (pick(20) == 0) shut_down();
        break;
      default:
        while (!posted_.empty()) run_posted();
        break;
    }
  }

  void check() {
    for (const auto& [id, m] : tasks_) {
      EXPECT_EQ(m.due, 0) << "task " << id << " was not polled as due, " << what_;
      EXPECT_EQ(task_exists(id), m.live) << "task " << id << ", " << what_;
      EXPECT_EQ(m.drops, m.live ? 0 : 1) << "drops of task " << id << ", " << what_;
    }
  }

  std::mt19937_64 random_;
  std::map<std::uint64_t, Model> tasks_;
  std::deque<OneShot> posted_;
  std::deque<std::uint64_t> queue_;  // the task each posted call polls
  std::vector<std::uint64_t> polling_;  // tasks being polled, innermost last
  std::uint64_t next_id_ = 1;
  bool shut_ = false;
  std::string what_;
};

TEST(TaskModel, RandomSpawnsWakesAndCancelsPollAndDropAsThePlainModelSays) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, 300, [](std::uint64_t seed) { TaskModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_core::shell
