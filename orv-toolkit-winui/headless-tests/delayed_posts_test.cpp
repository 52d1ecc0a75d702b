// The application's delayed posts on the headless loop, whose virtual time
// jumps from deadline to deadline while the steady clock hardly moves: each
// runs when the loop's clock reaches its delay, in deadline order with the
// work posted straight to the loop.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "orv/core/shell/posters.hpp"
#include "piece_pipeline.hpp"

namespace orv_toolkit_winui::headless {
namespace {

using namespace std::chrono_literals;

struct Ran {
  std::string what;
  std::int64_t at_ms;
  friend bool operator==(const Ran&, const Ran&) = default;
};

void PrintTo(const Ran& r, std::ostream* out) { *out << r.what << " at " << r.at_ms << " ms"; }

TEST(DelayedPosts, SetAcrossAJumpOfTheLoopsClockRunWhenTheirDelaysHavePassedOnIt) {
  std::vector<Ran> ran;
  std::thread([&] {
    PiecePipeline pipeline;
    const std::int64_t start_ns = shim::loop().clock().now_ns();
    auto note = [&](std::string what) {
      return [&, what = std::move(what)] {
        ran.push_back({what, (shim::loop().clock().now_ns() - start_ns) / 1'000'000});
      };
    };
    orv_core::shell::app_post_delayed(500, note("500 set at 0"));
    shim::loop().advance(300ms);
    orv_core::shell::app_post_delayed(300, note("300 set at 300"));
    // Straight to the loop, past the timer list.
    orv_core::shell::delayed_poster_call(250, note("250 set at 300"));
    shim::loop().advance(400ms);
  }).join();
  EXPECT_EQ(ran, (std::vector<Ran>{{"500 set at 0", 500}, {"250 set at 300", 550}, {"300 set at 300", 600}}));
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
