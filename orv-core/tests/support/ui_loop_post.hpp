#pragma once
// Points the posters at a test's own UI loop. The posters themselves are
// process-wide and installed once; the loop they reach is per test.

#include <chrono>

#include "orv/core/shell/posters.hpp"
#include "orv/testing/fake_backend.hpp"
#include "orv/testing/ui_loop.hpp"

namespace orv_core::testing {

// Until the guard ends; then posting faults again instead of reaching a
// loop that is gone.
struct PostingTo {
  PostingTo(const PostingTo&) = delete;
  PostingTo& operator=(const PostingTo&) = delete;
  PostingTo() = default;
  ~PostingTo() { shell::clear_ui_loop_post(); }
};

[[nodiscard]] inline PostingTo post_to(orv::testing::UiLoop& loop) {
  shell::set_ui_loop_post({
      .post_main = [&loop](shell::OneShot call) { loop.post(std::move(call)); },
      .post_delayed =
          [&loop](std::uint32_t ms, shell::OneShot call) {
            loop.post_delayed(std::chrono::milliseconds(ms), std::move(call));
          },
  });
  shell::install_main_poster();
  shell::install_delayed_poster();
  return {};
}

// The same for the fake backend's own loop, whose clock the test moves on.
[[nodiscard]] inline PostingTo post_to(orv::testing::FakeBackend& fake) {
  shell::set_ui_loop_post({
      .post_main = [&fake](shell::OneShot call) { fake.post_main(std::move(call)); },
      .post_delayed = [&fake](std::uint32_t ms, shell::OneShot call) { fake.post_delayed(ms, std::move(call)); },
  });
  shell::install_main_poster();
  shell::install_delayed_poster();
  return {};
}

}  // namespace orv_core::testing
