/*
 * Checks the logger from the text of a single line up to writes on real descriptors. The pure
 * parts, line rendering and the colour decision, are tested with plain values; the rest sends
 * records through a StreamLogger to a temp file, a pseudo-terminal or a pipe and compares the
 * bytes that come out. The level is shared by the whole process and is set by log_init from
 * ORV_LOG, so tests set it first and some put it back to info. Two tests run in a child process,
 * where a stored level or a fatal signal can't affect the others.
 */
#include "orv/core/logger/logger.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "orv/testing/scoped_env.hpp"

namespace orv_core::logger {
namespace {

using orv::log::Record;
using orv::testing::ScopedEnv;

// Reads everything written so far to a file descriptor opened on a temp file.
class TempStream {
 public:
  TempStream() : file_(std::tmpfile()), fd_(fileno(file_)) {}
  ~TempStream() { std::fclose(file_); }
  int fd() const { return fd_; }
  std::string contents() const {
    std::string out;
    char buffer[4096];
    ssize_t n;
    off_t offset = 0;
    // pread takes its own offset and leaves the file position alone, so a test can read, let the
    // logger write again and then read everything once more. The loop ends at end of file and also
    // on a read error.
    while ((n = ::pread(fd_, buffer, sizeof buffer, offset)) > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      offset += n;
    }
    return out;
  }

 private:
  // Must stay ahead of fd_: members are initialised in declaration order, and fd_ is computed from
  // file_.
  FILE* file_;
  int fd_;
};

// Every switch unset, so a test states exactly the ones it sets.
ScopedEnv& clear_color_switches(ScopedEnv& env) {
  return env.unset("NO_COLOR").unset("CLICOLOR_FORCE").unset("CLICOLOR").unset("TERM");
}

// A null argument means ORV_LOG is unset. The variable matters only while log_init runs; the level
// it stores outlives the ScopedEnv.
void init_with(const char* orv_log) {
  ScopedEnv env;
  if (orv_log)
    env.set("ORV_LOG", orv_log);
  else
    env.unset("ORV_LOG");
  log_init();
}

struct LineCase {
  Level level;
  std::string_view plain;
  std::string_view colored;
};
// Level names are padded to five columns, and the padding space of WARN and INFO sits inside the
// colour codes, before the reset.
constexpr LineCase kLines[] = {
    {Level::error, "ERROR orv_core::tree: m\n", "\x1b[31mERROR\x1b[0m orv_core::tree: m\n"},
    {Level::warn, "WARN  orv_core::tree: m\n", "\x1b[33mWARN \x1b[0m orv_core::tree: m\n"},
    {Level::info, "INFO  orv_core::tree: m\n", "\x1b[32mINFO \x1b[0m orv_core::tree: m\n"},
    {Level::debug, "DEBUG orv_core::tree: m\n", "\x1b[34mDEBUG\x1b[0m orv_core::tree: m\n"},
    {Level::trace, "TRACE orv_core::tree: m\n", "\x1b[36mTRACE\x1b[0m orv_core::tree: m\n"},
};

TEST(LogLine, EachLevelIsByteExactWithAndWithoutColor) {
  for (const LineCase& c : kLines) {
    EXPECT_EQ(render_line(c.level, "orv_core::tree", "m", false), c.plain);
    EXPECT_EQ(render_line(c.level, "orv_core::tree", "m", true), c.colored);
  }
}

TEST(LogLine, ControlBytesInOutsideTextCannotForgeALine) {
  EXPECT_EQ(render_line(Level::warn, "orv_core", "a\nERROR x: y\x1b[2J\r", false),
            "WARN  orv_core: a\\nERROR x: y\\u{1b}[2J\\r\n");
}

TEST(LogLine, UnicodeControlCharactersAreEscapedToo) {
  // U+009B is CSI, which some terminals obey in UTF-8 text as they do ESC "[".
  EXPECT_EQ(render_line(Level::warn, "orv_core", "y\xc2\x9b" "2J\xc2\x85z \xc2\xa0\xc3\xa9", false),
            "WARN  orv_core: y\\u{9b}2J\\u{85}z \xc2\xa0\xc3\xa9\n");
}

struct ColorCase {
  const char* name;
  bool terminal;
  ColorSwitches switches;
  bool color;
};

// Taken together, the rows give the order. A non-empty NO_COLOR turns colour off first; then a
// CLICOLOR_FORCE that is "1" or empty turns it on, even for a file or TERM=dumb; only after that
// do the terminal check, CLICOLOR=0 and TERM=dumb count.
TEST(LogColor, SwitchesApplyInTheirOrder) {
  const ColorCase cases[] = {
      {"terminal, nothing set", true, {}, true},
      {"not a terminal", false, {}, false},
      {"empty NO_COLOR counts as unset", true, {.no_color = ""}, true},
      {"NO_COLOR wins over CLICOLOR_FORCE", true, {.no_color = "1", .clicolor_force = "1"}, false},
      {"CLICOLOR_FORCE colours a file", false, {.clicolor_force = "1"}, true},
      {"empty CLICOLOR_FORCE forces too", false, {.clicolor_force = ""}, true},
      {"CLICOLOR_FORCE=0 is unset", false, {.clicolor_force = "0"}, false},
      {"CLICOLOR=0 on a terminal", true, {.clicolor = "0"}, false},
      {"CLICOLOR=1 on a terminal", true, {.clicolor = "1"}, true},
      {"TERM=dumb", true, {.term = "dumb"}, false},
      {"CLICOLOR_FORCE beats TERM=dumb", true, {.clicolor_force = "1", .term = "dumb"}, true},
  };
  for (const ColorCase& c : cases) EXPECT_EQ(use_color(c.terminal, c.switches), c.color) << c.name;
}

TEST(LogInit, LevelNamesMatchExactlyInAnyCase) {
  struct Case {
    const char* value;
    Level level;
  };
  const Case cases[] = {
      {"debug", Level::debug}, {"DEBUG", Level::debug}, {"DeBuG", Level::debug},
      {"off", Level::off},     {"OfF", Level::off},     {"trace", Level::trace},
      {"error", Level::error}, {"warn", Level::warn},
      // Anything else is the default, info.
      {" debug", Level::info}, {"debug ", Level::info}, {"verbose", Level::info},
      {"", Level::info},       {nullptr, Level::info},  {"\xff", Level::info},
  };
  for (const Case& c : cases) {
    init_with("info");  // a known starting level; an unknown value keeps it
    init_with(c.value);
    EXPECT_EQ(max_level(), c.level) << (c.value ? c.value : "(unset)");
  }
}

TEST(LogInit, UnknownValueKeepsTheLevelStoredBefore) {
  init_with("error");
  init_with("loud");
  EXPECT_EQ(max_level(), Level::error);
  // The stored level would otherwise stay at error for tests that run later in this process.
  init_with("info");
}

// The level is process-wide and an unset ORV_LOG keeps whatever an earlier
// test stored, so the default is read in a process of its own.
TEST(LogInit, UnsetInAFreshProcessIsInfo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // re-runs this program for the one test
  // A plain fork would inherit the level stored by earlier tests, hence the re-run. The child's
  // memory is out of the parent's reach, so the level travels back as the exit status.
  EXPECT_EXIT(
      {
        init_with(nullptr);
        std::exit(static_cast<int>(max_level()));
      },
      ::testing::ExitedWithCode(static_cast<int>(Level::info)), "");
}

TEST(StreamLogger, WritesOnlyLevelsUnderTheCeiling) {
  ScopedEnv env;
  clear_color_switches(env);
  TempStream stream;
  StreamLogger logger(stream.fd());
  init_with("info");
  for (Level level : {Level::error, Level::warn, Level::info, Level::debug, Level::trace})
    logger.write(Record{level, "t", "x"});
  EXPECT_EQ(stream.contents(), "ERROR t: x\nWARN  t: x\nINFO  t: x\n");

  // The logger built earlier obeys the new level, so the ceiling is looked up at each write and
  // not fixed at construction. With off, even an error adds nothing to the file.
  init_with("off");
  logger.write(Record{Level::error, "t", "y"});
  EXPECT_EQ(stream.contents(), "ERROR t: x\nWARN  t: x\nINFO  t: x\n");
  init_with("info");
}

TEST(StreamLogger, ForcedColorReachesAFile) {
  ScopedEnv env;
  clear_color_switches(env).set("CLICOLOR_FORCE", "1");
  init_with("info");
  TempStream stream;
  // A temp file is not a terminal, so without CLICOLOR_FORCE this line would come out plain.
  StreamLogger(stream.fd()).write(Record{Level::warn, "orv_core", "w"});
  EXPECT_EQ(stream.contents(), "\x1b[33mWARN \x1b[0m orv_core: w\n");
}

// A real pseudo-terminal: the terminal test itself decides on colour.
TEST(StreamLogger, ColoursTheLevelOnARealTerminal) {
  int master = -1;
  int slave = -1;
  // The logger writes to the slave end, which is a terminal to it, and the test reads the same
  // bytes from the master end.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);  // no "\n" → "\r\n" translation, so bytes compare exactly
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);

  ScopedEnv env;
  clear_color_switches(env);
  init_with("info");
  StreamLogger logger(slave);
  logger.write(Record{Level::info, "orv_core", "on a tty"});
  {
    // The same logger now writes without colour, so the switches are read at each write too.
    ScopedEnv plain;
    plain.set("NO_COLOR", "1");
    logger.write(Record{Level::error, "orv_core", "plain"});
  }

  const std::string expected =
      "\x1b[32mINFO \x1b[0m orv_core: on a tty\nERROR orv_core: plain\n";
  std::string got;
  char buffer[256];
  // One read may return only part of the output. The loop stops at the expected length because the
  // slave is still open and a further read would block.
  while (got.size() < expected.size()) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    ASSERT_GT(n, 0);
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, expected);
  ::close(slave);
  ::close(master);
}

// Standard error piped to a reader that has gone (the app's output piped
// into a pager that was closed): the line is lost, the program goes on.
TEST(StreamLogger, AClosedPipeOnlyLosesTheLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // With SIGPIPE at its default, a write to a pipe without a reader would kill the child. Exit
  // status 0 is therefore reached only if both writes return; status 2 means the pipe could not be
  // made.
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_DFL);  // as a program starts, whatever ran this test
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(2);
        ::close(ends[0]);
        init_with("info");
        StreamLogger logger(ends[1]);
        logger.write(Record{Level::warn, "orv_core", "nobody reads this"});
        logger.write(Record{Level::warn, "orv_core", "nor this"});
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(StreamLogger, LinesOfTwoThreadsNeverInterleave) {
  ScopedEnv env;
  clear_color_switches(env);
  init_with("info");
  TempStream stream;
  StreamLogger logger(stream.fd());
  // One line is 9 bytes of prefix, 3000 of message and a newline, 3010 in all.
  const std::string long_message(3000, 'x');
  auto spam = [&] {
    for (int i = 0; i < 200; ++i) logger.write(Record{Level::info, "t", long_message});
  };
  std::thread a(spam);
  std::thread b(spam);
  a.join();
  b.join();

  const std::string line = "INFO  t: " + long_message + "\n";
  const std::string all = stream.contents();
  // The total is checked first, 400 lines of 3010 bytes, so the loop can step from line to line.
  // Both threads write the same text, so a line broken up by the other thread shows as a mismatch.
  ASSERT_EQ(all.size(), line.size() * 400);
  for (std::size_t at = 0; at < all.size(); at += line.size())
    ASSERT_EQ(all.compare(at, line.size(), line), 0) << "line at byte " << at;
}

}  // namespace
}  // namespace orv_core::logger
