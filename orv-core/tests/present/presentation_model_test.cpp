// Presentations under random use, kept in step with a plain model of the
// pending requests: requests of every kind in either dialog mode (some the
// backend fails to show, some it answers during the very call that shows
// them), answers from the backend's event, delivered directly and from a
// script, for requests pending, answered and never made, mode changes,
// and the waiting futures polled at any time with wakers that may make a
// new request the moment they are woken. After every step the newest and
// oldest pending requests, the mode, what the backend was asked to show
// and dismiss, each future's answer and each waker's wakes are the model's.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/present/presentation.hpp"
#include "orv/core/shell/event_payloads.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/scoped_env.hpp"
#include "support/fresh_thread.hpp"
#include "support/logging_node_ops.hpp"

namespace orv_core::present {
namespace {

using Log = std::vector<std::string>;

std::string title_of(const PresentRequest& request) {
  return std::visit([](const auto& r) { return r.title; }, request.value);
}

class PresentationModel {
 public:
  explicit PresentationModel(std::uint64_t seed) : random_(seed) {}

  void run(int steps) {
    install_present_answers();
    ops_->during_operation = [this] {
      if (const std::function<void()> f = std::exchange(on_present_, nullptr)) f();
    };
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      const std::string what = step();
      check(fmt::format("{} at step {}", what, i));
    }
  }

 private:
  struct Pending {
    std::size_t buttons = 0;  // of a dialog; none for the other kinds
    bool dialog = false;
    bool native = false;
  };
  // One requester: its future, what the model says its slot holds, and the
  // waker it last left there.
  struct Waiter {
    std::optional<PresentFuture> future;
    std::optional<PresentAnswer> answer;
    std::optional<std::size_t> waker;
  };
  struct Wakes {
    int count = 0;
    bool asks_again = false;  // makes a new request when woken
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int in) { return pick(std::size_t(in)) == 0; }

  PresentRequest random_request(std::uint64_t id, Pending& shape) {
    const std::string title = fmt::format("request {}", id);
    switch (pick(4)) {
      case 0:
      case 1: {
        orv_spec::DialogRequest dialog{.title = title};
        shape.dialog = true;
        shape.buttons = pick(4);
        for (std::size_t b = 0; b < shape.buttons; ++b) dialog.buttons.push_back({fmt::format("b{}", b), 0});
        return {dialog};
      }
      case 2: return {orv_spec::PromptRequest{.title = title}};
      default: return {orv_spec::FileOpenRequest{.title = title}};
    }
  }

  PresentAnswer random_answer() {
    switch (pick(4)) {
      case 0: return orv_spec::DialogAnswerButton{pick(4)};
      case 1: return orv_spec::DialogAnswerText{fmt::format("t{}", pick(10))};
      case 2: return orv_spec::DialogAnswerPaths{{"/a", fmt::format("/b{}", pick(10))}};
      default: return orv_spec::DialogDismissed{};
    }
  }

  // An id pending, answered already, never made, or none at all.
  std::uint64_t random_id() {
    if (!pending_.empty() && !chance(3)) return std::next(pending_.begin(), std::ptrdiff_t(pick(pending_.size())))->first;
    return pick(std::size_t(next_id_ + 2));
  }

  enum class Backend { shows, fails, answers_at_once };

  // A request as the code makes it, and what the model expects of it.
  void ask(Backend backend) {
    const std::uint64_t id = next_id_++;
    Pending shape;
    PresentRequest request = random_request(id, shape);
    shape.native = native_;
    const bool fails = native_ && backend == Backend::fails;
    const bool answers = native_ && backend == Backend::answers_at_once;
    const PresentAnswer answer = random_answer();
    if (native_) {
      expected_log_.push_back(fmt::format("present {}", id));
      on_present_ = [id, fails, answers, answer] {
        if (fails) throw std::runtime_error("no dialog");
        if (!answers) return;
        BackendEvent event;
        event.kind = shell::event_kind::presentation_response;
        event.payload = tree::AnyValue::of(PresentResponse{id, answer});
        shell::queue_backend_event(std::move(event));
        shell::mark_events_pending();
      };
    }
    Waiter& waiter = waiters_[id];
    pending_[id] = shape;
    if (fails) {
      EXPECT_THROW(present(std::move(request)), std::runtime_error) << "request " << id;
      pending_.erase(id);
      waiters_.erase(id);
      return;
    }
    waiter.future.emplace(present(std::move(request)));
    EXPECT_EQ(waiter.future->request_id(), id);
    if (answers) deliver(id, answer);
  }

  // The model's delivery: the entry goes, its slot takes the answer (a
  // button the dialog lacks dismisses it) and its waker is woken.
  void deliver(std::uint64_t id, PresentAnswer answer) {
    const auto it = pending_.find(id);
    if (it == pending_.end()) return;
    const Pending shape = it->second;
    pending_.erase(it);
    const auto* button = std::get_if<orv_spec::DialogAnswerButton>(&answer);
    if (button && shape.dialog && shape.buttons > 0 && button->index >= shape.buttons)
      answer = orv_spec::DialogDismissed{};
    Waiter& waiter = waiters_[id];
    waiter.answer = std::move(answer);
    // The waker itself makes the request it asks again with.
    if (const std::optional<std::size_t> woken = std::exchange(waiter.waker, std::nullopt)) ++wakes_[*woken].count;
  }

  // A waker counts its wakes; some make a new request there and then, as
  // a requester that asks again at once would.
  orv_async::Waker make_waker(std::size_t& index) {
    index = wakes_.size();
    wakes_.push_back({0, chance(4)});
    return orv_async::Waker([this, index] {
      ++woken_[index];
      if (wakes_[index].asks_again) ask(Backend::shows);
    });
  }

  void poll(std::uint64_t id) {
    Waiter& waiter = waiters_[id];
    std::size_t index = 0;
    orv_async::Waker waker = make_waker(index);
    orv_async::Poll<PresentAnswer> got = waiter.future->poll(waker);
    if (const std::optional<PresentAnswer> answer = std::exchange(waiter.answer, std::nullopt)) {
      ASSERT_TRUE(got.is_ready()) << "request " << id << " was answered";
      EXPECT_EQ(got.value(), *answer) << "request " << id;
      return;
    }
    EXPECT_TRUE(got.is_pending()) << "request " << id << " has no answer";
    waiter.waker = index;
  }

  std::string step() {
    switch (pick(10)) {
      case 0:
      case 1: {
        ask(Backend::shows);
        return "request";
      }
      case 2: {
        const Backend backend = chance(2) ? Backend::fails : Backend::answers_at_once;
        ask(backend);
        return backend == Backend::fails ? "request the backend fails to show" : "request answered at once";
      }
      case 3: {
        const std::uint64_t id = random_id();
        const PresentAnswer answer = random_answer();
        BackendEvent event;
        event.kind = shell::event_kind::presentation_response;
        event.payload = tree::AnyValue::of(PresentResponse{id, answer});
        shell::queue_backend_event(std::move(event));
        shell::pump_events();
        deliver(id, answer);
        return fmt::format("backend answers {}", id);
      }
      case 4: {
        const std::uint64_t id = random_id();
        const PresentAnswer answer = random_answer();
        deliver_present_answer(id, answer);
        deliver(id, answer);
        return fmt::format("answer delivered to {}", id);
      }
      case 5:
      case 6: {
        const std::uint64_t id = random_id();
        const PresentAnswer answer = random_answer();
        const auto it = pending_.find(id);
        const bool was_pending = it != pending_.end();
        const bool native = was_pending && it->second.native;
        EXPECT_EQ(respond(id, answer), was_pending) << "respond to " << id;
        deliver(id, answer);
        if (native) expected_log_.push_back(fmt::format("dismiss_presented {}", id));
        return fmt::format("script responds to {}", id);
      }
      case 7: {
        const bool native = chance(2);
        const bool refused = native != native_ && !pending_.empty();
        const auto result = set_dialog_mode(native ? DialogMode::Native : DialogMode::Scripted);
        EXPECT_EQ(result.has_value(), !refused);
        if (!refused) native_ = native;
        return fmt::format("mode native {}", native);
      }
      default: {
        if (waiters_.empty()) return "nothing to poll";
        const std::uint64_t id = std::next(waiters_.begin(), std::ptrdiff_t(pick(waiters_.size())))->first;
        poll(id);
        return fmt::format("poll {}", id);
      }
    }
  }

  void check(const std::string& where) {
    const auto latest = latest_presentation();
    const auto oldest = oldest_presentation();
    ASSERT_EQ(latest.has_value(), !pending_.empty()) << where;
    ASSERT_EQ(oldest.has_value(), !pending_.empty()) << where;
    if (latest) {
      EXPECT_EQ(latest->first, pending_.rbegin()->first) << where;
      EXPECT_EQ(title_of(latest->second), fmt::format("request {}", latest->first)) << where;
      EXPECT_EQ(oldest->first, pending_.begin()->first) << where;
    }
    EXPECT_EQ(dialog_mode() == DialogMode::Native, native_) << where;
    EXPECT_EQ(ops_->log, expected_log_) << where;
    for (std::size_t w = 0; w < wakes_.size(); ++w) EXPECT_EQ(woken_[w], wakes_[w].count) << "waker " << w << ", " << where;
  }

 public:
  orv_core::testing::LoggingNodeOps* ops_ = nullptr;

 private:
  std::mt19937_64 random_;
  std::map<std::uint64_t, Pending> pending_;
  std::map<std::uint64_t, Waiter> waiters_;
  std::vector<Wakes> wakes_;
  std::map<std::size_t, int> woken_;
  std::function<void()> on_present_;  // what the backend does while it shows the next request
  Log expected_log_;
  std::uint64_t next_id_ = 1;
  bool native_ = true;
};

TEST(PresentationModel, RandomRequestsAndAnswersKeepThePendingOnesAsTheModelDoes) {
  // Presentations and the dialog mode are the thread's own.
  orv::testing::for_each_model_seed_on_fresh_thread(1, 200, [](std::uint64_t seed) {
    orv::testing::ScopedEnv env;
    env.unset("ORV_TEST_DIALOGS");
    orv_core::testing::InstalledOps installed;
    PresentationModel model(seed);
    model.ops_ = installed.ops;
    model.run(120);
  });
}

}  // namespace
}  // namespace orv_core::present
