// The frame clock under random use, kept in step with a plain model: nodes
// are subscribed to (for a few ticks or for good) and unsubscribed, their
// frames arrive at random times (the next frame, the same time again,
// backwards, zero, huge, negative, infinite, not a number), a cancelled
// request answers late, the clock pauses and resumes, and nodes are
// forgotten. After every step each subscription has had exactly the ticks
// the model gives it, with time never running backwards and the elapsed
// time since its previous tick in the epoch, and exactly the nodes with an
// active subscription have one frame request outstanding while running.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "orv/core/frame/frame_clock.hpp"
#include "orv/testing/model_seeds.hpp"
#include "support/fresh_thread.hpp"

namespace orv_core::frame {
namespace {

constexpr std::uint64_t kNodes = 3;

struct Request {
  std::uint64_t node;
  FrameInfoCallback callback;
  std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
};

class FrameClockModel {
 public:
  explicit FrameClockModel(std::uint64_t seed) : random_(seed) {}

  void run(int steps) {
    install_frame_hook([this](std::uint64_t node, FrameInfoCallback callback) {
      requests_.push_back(std::make_shared<Request>(Request{node, std::move(callback)}));
      return FrameCancelHandle([cancelled = requests_.back()->cancelled] { *cancelled = true; });
    });
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
      step();
      check(fmt::format("step {}", i));
    }
    subs_.clear();
    check("all unsubscribed");
  }

 private:
  struct Sub {
    std::uint64_t node;
    int finish_after;  // ticks; 0 for never
    std::shared_ptr<std::vector<FrameTick>> ticks = std::make_shared<std::vector<FrameTick>>();
    std::vector<FrameTick> expected;
    bool active = true;
    std::optional<double> last;  // the previous tick's time in this epoch
    std::optional<FrameSubscription> subscription;
  };

  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }

  double random_time() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double times[] = {time_ + 1.0 / 60, time_ + 1.0 / 60, time_, time_ - 0.5, 0, 1e15, 18446744073709551616.0,
                            -1, inf, std::numeric_limits<double>::quiet_NaN()};
    const double t = times[pick(std::size(times))];
    if (t >= 0 && t < 1e6) time_ = t;
    return t;
  }

  void step() {
    switch (pick(8)) {
      case 0:
      case 1: {
        const std::uint64_t id = next_id_++;
        Sub& sub = subs_[id];
        sub.node = 1 + pick(kNodes);
        sub.finish_after = int(pick(4));
        auto ticks = sub.ticks;
        const int finish = sub.finish_after;
        sub.subscription.emplace(frame_subscribe(sub.node, [ticks, finish](const FrameTick& t) {
          ticks->push_back(t);
          return finish != 0 && int(ticks->size()) >= finish;
        }));
        ASSERT_EQ(sub.subscription->id(), id);
        break;
      }
      case 2:
        if (!subs_.empty()) subs_.erase(std::next(subs_.begin(), std::ptrdiff_t(pick(subs_.size()))));
        break;
      case 3:
      case 4:
      case 5: {
        const std::uint64_t node = 1 + pick(kNodes);
        const double time = random_time();
        // The backend answers its latest request of the node.
        for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
          Request& r = **it;
          if (r.node != node || !r.callback || *r.cancelled) continue;
          FrameInfoCallback callback = std::move(r.callback);
          tick(node, time);
          callback(FrameInfo{.time = time});
          break;
        }
        break;
      }
      case 6: {
        // A cancelled request that answers all the same runs nothing.
        for (const auto& r : requests_)
          if (r->callback && *r->cancelled) {
            FrameInfoCallback callback = std::move(r->callback);
            callback(FrameInfo{.time = time_ + 1});
            break;
          }
        break;
      }
      default:
        if (pick(4) == 0) {
          const std::uint64_t node = 1 + pick(kNodes);
          remove_node_frames(node);
          for (auto& [id, sub] : subs_)
            if (sub.node == node) sub.active = false;
        } else {
          paused_ = !paused_;
          set_frame_clock_paused(paused_);
          for (auto& [id, sub] : subs_) sub.last.reset();
        }
        break;
    }
  }

  // The ticks a frame of `node` at `time` gives, as the model has them.
  void tick(std::uint64_t node, double time) {
    if (!(time >= 0 && time < 18446744073709551616.0)) return;
    for (auto& [id, sub] : subs_) {
      if (sub.node != node || !sub.active) continue;
      const double now = sub.last ? std::max(time, *sub.last) : time;
      sub.expected.push_back({FrameDuration::from_seconds(now),
                              FrameDuration::from_seconds(sub.last ? now - *sub.last : 0), std::nullopt});
      sub.last = now;
      if (sub.finish_after != 0 && int(sub.expected.size()) >= sub.finish_after) {
        sub.active = false;
        sub.last.reset();
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    for (const auto& [id, sub] : subs_) {
      ASSERT_EQ(sub.ticks->size(), sub.expected.size()) << "subscription " << id;
      for (std::size_t i = 0; i < sub.expected.size(); ++i) {
        EXPECT_EQ((*sub.ticks)[i].now, sub.expected[i].now) << "subscription " << id << " tick " << i;
        EXPECT_EQ((*sub.ticks)[i].delta, sub.expected[i].delta) << "subscription " << id << " tick " << i;
        EXPECT_FALSE((*sub.ticks)[i].deadline) << "subscription " << id << " tick " << i;
      }
    }
    for (std::uint64_t node = 1; node <= kNodes; ++node) {
      bool wanted = false;
      for (const auto& [id, sub] : subs_) wanted |= !paused_ && sub.node == node && sub.active;
      std::size_t live = 0;
      for (const auto& r : requests_) live += r->node == node && r->callback && !*r->cancelled;
      EXPECT_EQ(live, wanted ? 1u : 0u) << "node " << node;
    }
    // Answered and cancelled requests are done with.
    std::erase_if(requests_, [](const auto& r) { return !r->callback; });
  }

  std::mt19937_64 random_;
  std::vector<std::shared_ptr<Request>> requests_;
  std::map<std::uint64_t, Sub> subs_;
  std::uint64_t next_id_ = 1;
  double time_ = 0;
  bool paused_ = false;
};

TEST(FrameClockModel, TicksAndRequestsFollowThePlainModel) {
  orv::testing::for_each_model_seed_on_fresh_thread(1, 200, [](std::uint64_t seed) { FrameClockModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_core::frame
