#include "orv/base/log.hpp"

#include <gtest/gtest.h>

#include "orv/testing/log_capture.hpp"

namespace {

TEST(Log, LevelNamesParseBackInAnyCase) {
  EXPECT_EQ(orv::log::parse_level("WARN"), orv::log::warn);
  EXPECT_EQ(orv::log::parse_level("trace"), orv::log::trace);
  EXPECT_EQ(orv::log::parse_level("verbose"), std::nullopt);
}

class CountingLogger final : public orv::log::Logger {
 public:
  bool enabled(orv::log::Level level, std::string_view) const override {
    return level <= orv::log::warn;
  }
  void write(const orv::log::Record&) override { ++written; }
  int written = 0;
};

TEST(Log, MessagesAreFormattedOnlyWhenTheLoggerKeepsThem) {
  auto logger = std::make_shared<CountingLogger>();
  auto previous = orv::log::set_logger(logger);
  int formatted = 0;
  auto costly = [&] { return ++formatted; };
  ORV_LOG(orv::log::debug, "orv_test", "{}", costly());
  ORV_LOG(orv::log::warn, "orv_test", "{}", costly());
  orv::log::set_logger(previous);
  EXPECT_EQ(formatted, 1);
  EXPECT_EQ(logger->written, 1);
}

}  // namespace
