#include "orv/testing/program_run.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

// Sets `name` for one test and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// What a program started in a clean environment sees of the settings, quotes
// and spaces included; a setting this process does not have is not invented.
TEST(SanitizerSettings, ReachAProgramStartedInACleanEnvironmentAsTheyWere) {
  const ScopedVariable tsan("TSAN_OPTIONS", "report_signal_unsafe=0 log_path='/tmp/it''s'");
  const ScopedVariable lsan("LSAN_OPTIONS", nullptr);
  const orv::testing::ProgramRun run = orv::testing::run_program(
      "env -i " + orv::testing::sanitizer_settings() +
      "/bin/sh -c 'printf \"%s|%s\" \"$TSAN_OPTIONS\" \"${LSAN_OPTIONS-unset}\"'");
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_EQ(run.out, "report_signal_unsafe=0 log_path='/tmp/it''s'|unset");
}

}  // namespace
