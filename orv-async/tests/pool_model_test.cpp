// The blocking-job pool against a plain model under random turns: quick,
// gated and throwing jobs submitted from the test thread, from a helper
// thread or from several at once; handles polled (with a short wait on the
// waker), dropped while queued, running or finished; thread starts that
// fail; idle threads that end (short idle time-out) or stay (long one); and
// the pool torn down with jobs queued and running. After each turn the test
// waits until the pool has done all it can (every free thread idle or ended,
// every gated job it took entered) and compares the counts, which jobs were
// called and released, and which wakers were woken with the model.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "blocking_pool.hpp"
#include "orv/async/blocking.hpp"
#include "orv/testing/model_seeds.hpp"
#include "sync_helpers.hpp"

namespace orv_async {
namespace pool_model {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::Notification;

constexpr int kSeeds = 24;
constexpr int kTurns = 80;

enum class Kind { quick, quick_throws, gated, gated_throws };
enum class State { queued, running, finished, never_ran };

// What the test sees of one job from outside the pool.
struct Record {
  Kind kind = Kind::quick;
  std::atomic<int> called{0};
  std::atomic<bool> released{false};
  std::atomic<bool> entered{false};
  std::atomic<bool> over{false};  // the pool has let go of the job: its handle has heard
  Notification gate;
};

// Marks its record released when the work holding it goes, called or not.
struct ReleaseMark {
  Record* record;
  explicit ReleaseMark(Record* r) : record(r) {}
  ReleaseMark(ReleaseMark&& other) noexcept : record(std::exchange(other.record, nullptr)) {}
  ~ReleaseMark() {
    if (record) record->released = true;
  }
};

// The job as the pool gets it: marks its record over once the pool has
// destroyed it, run or not, by when the job has told its handle.
struct OverMark {
  BlockingJob job;
  Record* record;
  OverMark(BlockingJob j, Record* r) : job(std::move(j)), record(r) {}
  OverMark(OverMark&& other) noexcept
      : job(std::move(other.job)), record(std::exchange(other.record, nullptr)) {}
  ~OverMark() {
    job = nullptr;
    if (record) record->over = true;
  }
  void operator()() { job(); }
};

// The test's side of one job: its handle (none once dropped) and the
// counters of the wakers it was polled with, oldest first.
struct Side {
  std::optional<BlockingHandle<int>> handle;
  std::vector<std::shared_ptr<std::atomic<int>>> wakes;
  int stored = -1;  // the waker of the latest pending poll, kept by the slot
  bool answered = false;
};

// The pool's rules, without threads.
struct Model {
  unsigned maximum = 4;
  unsigned workers = 0;
  unsigned idle = 0;
  bool idle_threads_end = false;
  int starts = 0;
  std::deque<int> queue;
  std::set<int> running;
  std::vector<State> state;
  std::vector<Kind> kind;
  std::vector<bool> cancelled;

  int add(Kind k) {
    state.push_back(State::queued);
    kind.push_back(k);
    cancelled.push_back(false);
    return static_cast<int>(state.size()) - 1;
  }
  void submit(int id, bool start_fails) {
    queue.push_back(id);
    if (queue.size() > idle && workers < maximum) {
      ++starts;
      if (!start_fails) {
        ++workers;
        ++idle;  // the new thread looks at the queue like an idle one
      } else if (workers == 0) {
        queue.pop_back();
        state[id] = State::never_ran;
      }
    }
    settle();
  }
  void finish(int id) {
    running.erase(id);
    state[id] = State::finished;
    ++idle;
    settle();
  }
  // Free threads take jobs in order until the queue is empty or every thread
  // holds a gated job; then idle threads end when their time-out is short.
  void settle() {
    while (idle > 0 && !queue.empty()) {
      const int id = queue.front();
      queue.pop_front();
      if (cancelled[id]) {
        state[id] = State::never_ran;
      } else if (kind[id] == Kind::gated || kind[id] == Kind::gated_throws) {
        state[id] = State::running;
        running.insert(id);
        --idle;
      } else {
        state[id] = State::finished;
      }
    }
    if (idle_threads_end) {
      workers -= idle;
      idle = 0;
    }
  }
  bool throws(int id) const { return kind[id] == Kind::quick_throws || kind[id] == Kind::gated_throws; }
};

struct Harness {
  std::deque<Record> records;  // stable addresses for the jobs' captures
  std::vector<Side> sides;
  std::shared_ptr<std::atomic<bool>> start_fails = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<int>> starts = std::make_shared<std::atomic<int>>(0);

  ThreadStarter starter() {
    return [fails = start_fails, starts = starts](std::string_view name, ThreadBody body) {
      ++*starts;
      return !*fails && start_detached_thread(name, std::move(body));
    };
  }

  // A job of `kind` and its handle, not yet submitted.
  BlockingJob make(int id, Kind kind) {
    Record& record = records.emplace_back();
    record.kind = kind;
    auto [job, handle] = make_blocking_job([&record, id, mark = ReleaseMark(&record)]() -> int {
      ++record.called;
      if (record.kind == Kind::gated || record.kind == Kind::gated_throws) {
        record.entered = true;
        record.gate.wait();
      }
      if (record.kind == Kind::quick_throws || record.kind == Kind::gated_throws)
        throw std::runtime_error("job failed");
      return id;
    });
    sides.emplace_back().handle.emplace(std::move(handle));
    return OverMark(std::move(job), &record);
  }

  Poll<BlockingOutcome<int>> poll(int id) {
    Side& side = sides[id];
    auto count = std::make_shared<std::atomic<int>>(0);
    side.wakes.push_back(count);
    auto poll = side.handle->poll(Waker([count] { ++*count; }));
    if (poll.is_pending()) side.stored = static_cast<int>(side.wakes.size()) - 1;
    return poll;
  }
};

// The outcome a ready poll must give for a job in `state`.
BlockingOutcome<int> expected_outcome(const Model& model, int id) {
  if (model.state[id] == State::finished && !model.throws(id)) return id;
  const auto kind = model.state[id] == State::finished ? BlockingError::Kind::Panicked
                                                       : BlockingError::Kind::NeverRan;
  return BlockingOutcome<int>(std::unexpect, BlockingError{kind});
}

// The pool has done what it can: its counts are the model's, every job the
// model has on a thread has entered its work and every job the model has
// over is over.
bool settled(BlockingPool& pool, const Model& model, const Harness& harness) {
  if (pool.workers() != model.workers || pool.idle() != model.idle) return false;
  for (std::size_t id = 0; id < model.state.size(); ++id) {
    const State state = model.state[id];
    const Record& record = harness.records[id];
    if (state == State::running && !record.entered) return false;
    if ((state == State::finished || state == State::never_ran) && !record.over) return false;
  }
  return true;
}

void check_against(const Model& model, const Harness& harness, int turn) {
  SCOPED_TRACE(::testing::Message() << "turn " << turn);
  EXPECT_EQ(*harness.starts, model.starts);
  for (std::size_t id = 0; id < model.state.size(); ++id) {
    const Record& record = harness.records[id];
    const State state = model.state[id];
    const bool calls = state == State::running || state == State::finished;
    ASSERT_EQ(record.called.load(), calls ? 1 : 0) << "job " << id;
    ASSERT_EQ(record.released.load(), state == State::finished || state == State::never_ran)
        << "job " << id;
    // Only the waker of the latest pending poll is woken, once, when the
    // job ends (also when its handle has gone by then).
    const Side& side = harness.sides[id];
    const bool ended = state == State::finished || state == State::never_ran;
    for (int w = 0; w < static_cast<int>(side.wakes.size()); ++w)
      EXPECT_EQ(side.wakes[w]->load(), w == side.stored && ended ? 1 : 0) << "job " << id << " waker " << w;
  }
}

// After the pool has gone every job is over and every work released: a job
// still queued ran or never did (never, when its handle had gone), and one
// on a thread finished.
void resolve_after_teardown(Model& model, const Harness& harness) {
  for (int id = 0; id < static_cast<int>(model.state.size()); ++id) {
    const Record& record = harness.records[id];
    ASSERT_TRUE(record.released && record.over) << "job " << id;
    if (model.state[id] == State::queued) {
      const bool ran = !model.cancelled[id] && record.called == 1;
      if (!ran) {
        ASSERT_EQ(record.called, 0) << "job " << id;
      }
      model.state[id] = ran ? State::finished : State::never_ran;
    } else if (model.state[id] == State::running) {
      model.state[id] = State::finished;
    }
  }
  model.queue.clear();
  model.running.clear();
  model.workers = model.idle = 0;
}

TEST(PoolModel, RandomTurnsMatchAPlainModelOfThePool) {
  orv::testing::for_each_model_seed(1, kSeeds, [&](std::uint64_t seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    Harness harness;
    Model model;
    const unsigned processors = std::vector<unsigned>{0, 2, 5}[random() % 3];
    model.maximum = BlockingPool::maximum_for(processors);
    model.idle_threads_end = seed % 2 == 0;
    const auto idle_timeout = model.idle_threads_end ? 1ms : 60s;
    auto pool = std::make_unique<BlockingPool>(PoolOptions{processors, harness.starter(), idle_timeout});
    // On an early way out, gated jobs go on before the pool waits for them.
    const std::unique_ptr<Harness, void (*)(Harness*)> open_gates(&harness, [](Harness* h) {
      for (Record& record : h->records) record.gate.notify();
    });

    const auto pick = [&](auto&& wanted) -> int {
      std::vector<int> ids;
      for (int id = 0; id < static_cast<int>(model.state.size()); ++id)
        if (wanted(id)) ids.push_back(id);
      return ids.empty() ? -1 : ids[random() % ids.size()];
    };
    const auto kept = [&](int id) { return harness.sides[id].handle.has_value(); };

    for (int turn = 0; turn < kTurns; ++turn) {
      switch (random() % 12) {
        case 0:
        case 1:
        case 2:
        case 3: {  // one job, from this thread or another
          const Kind kind = std::vector{Kind::quick, Kind::quick, Kind::quick_throws, Kind::gated,
                                        Kind::gated, Kind::gated_throws}[random() % 6];
          const int id = model.add(kind);
          BlockingJob job = harness.make(id, kind);
          if (random() % 2 == 0) {
            pool->submit(std::move(job));
          } else {
            std::jthread([&] { pool->submit(std::move(job)); }).join();
          }
          model.submit(id, *harness.start_fails);
          break;
        }
        case 4: {  // quick jobs from three threads at once
          if (*harness.start_fails) break;
          const int before = *harness.starts;
          const unsigned workers_before = model.workers;
          const bool must_start = model.queue.size() >= model.idle && model.workers < model.maximum;
          std::vector<int> ids;
          std::vector<BlockingJob> jobs;
          for (int i = 0; i < 6; ++i) {
            ids.push_back(model.add(Kind::quick));
            jobs.push_back(harness.make(ids.back(), Kind::quick));
          }
          {
            std::vector<std::jthread> submitters;
            for (int t = 0; t < 3; ++t)
              submitters.emplace_back([&, t] {
                for (int i = 0; i < 2; ++i) pool->submit(std::move(jobs[t * 2 + i]));
              });
          }
          // Which submissions found a busy pool depends on the threads'
          // timing; the model takes the number of starts from the pool.
          const unsigned started = static_cast<unsigned>(*harness.starts - before);
          // Threads that end on a short time-out make room for more starts.
          EXPECT_LE(started, model.idle_threads_end ? 6u : std::min(6u, model.maximum - workers_before));
          if (must_start) {
            EXPECT_GE(started, 1u);
          }
          model.starts += static_cast<int>(started);
          model.workers += started;
          model.idle += started;
          for (int id : ids) model.queue.push_back(id);
          model.settle();
          break;
        }
        case 5: {  // a gated job on a thread goes on
          const int id = pick([&](int i) { return model.state[i] == State::running; });
          if (id < 0) break;
          harness.records[id].gate.notify();
          model.finish(id);
          break;
        }
        case 6:
        case 7: {  // a poll, and a short wait on its waker
          const int id = pick([&](int i) { return kept(i) && !harness.sides[i].answered; });
          if (id < 0) break;
          auto poll = harness.poll(id);
          const State state = model.state[id];
          if (state == State::finished || state == State::never_ran) {
            ASSERT_TRUE(poll.is_ready()) << "job " << id;
            ASSERT_EQ(poll.value(), expected_outcome(model, id)) << "job " << id;
            harness.sides[id].answered = true;
          } else {
            ASSERT_TRUE(poll.is_pending()) << "job " << id;
            std::this_thread::sleep_for(1ms);
            EXPECT_EQ(harness.sides[id].wakes.back()->load(), 0) << "job " << id;
          }
          break;
        }
        case 8: {  // a handle dropped: queued, running or finished
          int id = random() % 2 == 0 ? pick([&](int i) { return kept(i) && model.state[i] == State::queued; }) : -1;
          if (id < 0) id = pick(kept);
          if (id < 0) break;
          harness.sides[id].handle.reset();
          if (model.state[id] == State::queued) {
            model.cancelled[id] = true;
          }
          break;
        }
        case 9:
          *harness.start_fails = random() % 3 == 0;
          break;
        default: {  // the pool goes with jobs queued and running
          if (random() % 4 != 0) break;
          std::jthread teardown([&] { pool.reset(); });
          std::this_thread::sleep_for(1ms);
          for (Record& record : harness.records) record.gate.notify();
          teardown.join();
          resolve_after_teardown(model, harness);
          if (::testing::Test::HasFatalFailure()) return;
          pool = std::make_unique<BlockingPool>(PoolOptions{processors, harness.starter(), idle_timeout});
          break;
        }
      }
      ASSERT_TRUE(eventually([&] { return settled(*pool, model, harness); }))
          << "turn " << turn << ": workers " << pool->workers() << " (model " << model.workers
          << "), idle " << pool->idle() << " (model " << model.idle << ")";
      check_against(model, harness, turn);
      if (::testing::Test::HasFatalFailure()) return;
    }

    // The end: the pool goes; every kept handle answers once, with what the
    // model says, and then only NeverRan.
    for (Record& record : harness.records) record.gate.notify();
    pool.reset();
    resolve_after_teardown(model, harness);
    if (::testing::Test::HasFatalFailure()) return;
    check_against(model, harness, kTurns);
    for (int id = 0; id < static_cast<int>(model.state.size()); ++id) {
      Side& side = harness.sides[id];
      if (!side.handle) continue;
      if (!side.answered) {
        auto poll = harness.poll(id);
        ASSERT_TRUE(poll.is_ready()) << "job " << id;
        EXPECT_EQ(poll.value(), expected_outcome(model, id)) << "job " << id;
      }
      auto again = harness.poll(id);
      ASSERT_TRUE(again.is_ready() && !again.value()) << "job " << id;
      EXPECT_EQ(again.value().error().kind, BlockingError::Kind::NeverRan) << "job " << id;
    }
  });
}

}  // namespace
}  // namespace pool_model
}  // namespace orv_async
