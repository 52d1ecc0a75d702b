// A thread start the system refuses, for want of a thread or of memory,
// comes back as false with the body released unrun, so that the timer
// service and the pool see it as the refusal they already handle.

#include <pthread.h>

#include <memory>
#include <new>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "sync_helpers.hpp"
#include "thread_start.hpp"

namespace orv_async {
namespace {

using test::Notification;

TEST(ThreadStart, ARefusedStartIsFalseAndReleasesTheBodyUnrun) {
  const struct {
    const char* name;
    ThreadSpawn spawn;
  } cases[] = {
      {"no thread",
       [](std::string_view, ThreadBody) {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
      {"no memory", [](std::string_view, ThreadBody) { throw std::bad_alloc(); }},
  };
  for (const auto& c : cases) {
    auto held = std::make_shared<int>(0);
    bool ran = false;
    bool started = true;
    EXPECT_NO_THROW(started = start_with(c.spawn, "orv-test", [held, &ran] { ran = true; })) << c.name;
    EXPECT_FALSE(started) << c.name;
    EXPECT_FALSE(ran) << c.name;
    EXPECT_EQ(held.use_count(), 1) << c.name;
  }
}

TEST(ThreadStart, AStartedBodyRunsOnAThreadOfTheGivenName) {
  Notification done;
  std::string name;
  ASSERT_TRUE(start_detached_thread("orv-test", [&] {
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    done.notify();
  }));
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(name, "orv-test");
}

}  // namespace
}  // namespace orv_async
