#include "orv/base/log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "orv/testing/log_capture.hpp"

namespace {

TEST(Log, LevelNamesParseBackInAnyCase) {
  EXPECT_EQ(orv::log::parse_level("WARN"), orv::log::warn);
  EXPECT_EQ(orv::log::parse_level("trace"), orv::log::trace);
  EXPECT_EQ(orv::log::parse_level("verbose"), std::nullopt);
}

class WarnCountingLogger final : public orv::log::Logger {
 public:
  bool enabled(orv::log::Level level, std::string_view) const override {
    return level <= orv::log::warn;
  }
  void write(const orv::log::Record&) override { ++written; }
  int written = 0;
};

TEST(Log, MessagesAreFormattedOnlyWhenTheLoggerKeepsThem) {
  auto logger = std::make_shared<WarnCountingLogger>();
  auto previous = orv::log::set_logger(logger);
  int formatted = 0;
  auto costly = [&] { return ++formatted; };
  ORV_LOG(orv::log::debug, "orv_test", "{}", costly());
  ORV_LOG(orv::log::warn, "orv_test", "{}", costly());
  orv::log::set_logger(previous);
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(logger->written, 1);
}

// Until the shell installs its logger, lines go to standard error as they
// are formatted; outside text in them is escaped all the same.
TEST(Log, TheDefaultLoggerEscapesControlCharacters) {
  auto previous = orv::log::set_logger(nullptr);
  ::testing::internal::CaptureStderr();
  ORV_LOG(orv::log::warn, "orv_test", "driver \"{}\"", "x\x1b[2J\rERROR forged\n\xc2\x9b");
  const std::string written = ::testing::internal::GetCapturedStderr();
  orv::log::set_logger(previous);
  EXPECT_EQ(written, "WARN  orv_test: driver \"x\\u{1b}[2J\\rERROR forged\\n\\u{9b}\"\n");
}

// A full disk or a closed pipe behind standard error loses the line; the
// caller, which may be saving the user's data, goes on as if it was written.
TEST(Log, TheDefaultLoggerDropsALineStandardErrorCannotTake) {
  auto previous = orv::log::set_logger(nullptr);
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  ::dup2(full, STDERR_FILENO);
  bool returned = false;
  try {
    ORV_LOG(orv::log::warn, "orv_test", "store {} cannot be read", "prefs");
    returned = true;
  } catch (...) {
  }
  std::clearerr(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  ::close(full);
  orv::log::set_logger(previous);
  EXPECT_TRUE(returned);
}

}  // namespace
