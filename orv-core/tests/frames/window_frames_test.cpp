#include "orv/core/frames/window_frames.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "orv/testing/file_contents.hpp"
#include "orv/testing/file_size_limit.hpp"
#include "orv/testing/log_capture.hpp"
#include "orv/testing/temp_folder.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace orv_core::frames {
namespace {

namespace fs = std::filesystem;

struct LineCase {
  std::string line;
  std::optional<WindowFrame> frame;
};

TEST(FrameLine, ReadsEntriesAndRejectsEverythingElse) {
  const LineCase cases[] = {
      {"main\t10\t20\t1040\t860\t1", WindowFrame{10, 20, 1040, 860, true}},
      {"main\t-8\t0\t86.5\t1e3\t0", WindowFrame{-8, 0, 86.5, 1000, false}},
      {"main\t+1\t2\t3\t4\t", WindowFrame{1, 2, 3, 4, false}},          // empty sixth field
      {"main\t1\t2\t3\t4\tyes", WindowFrame{1, 2, 3, 4, false}},        // only "1" maximises
      {"main\t1\t2\t3\t4\t1\textra\tmore", WindowFrame{1, 2, 3, 4, true}},
      {"\t1\t2\t3\t4\t0", WindowFrame{1, 2, 3, 4, false}},              // empty key
      {"main\t1\t2\t3\t4", std::nullopt},                               // no sixth field
      {"main 1 2 3 4 0", std::nullopt},                                 // no TAB
      {"main\t1\t2\t0\t4\t0", std::nullopt},                            // width 0
      {"main\t1\t2\t3\t-5\t0", std::nullopt},                           // height below 0
      {"main\t 1\t2\t3\t4\t0", std::nullopt},                           // leading space
      {"main\t1\t2\tinf\t4\t0", std::nullopt},                          // not finite
      {"main\tnan\t2\t3\t4\t0", std::nullopt},
      {"main\t1\t2\t3\tabc\t0", std::nullopt},
      {"", std::nullopt},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.line);
    const std::optional<FrameLine> entry = parse_frame_line(c.line);
    ASSERT_EQ(entry.has_value(), c.frame.has_value());
    if (entry) {
      EXPECT_EQ(entry->frame, *c.frame);
    }
  }
  EXPECT_EQ(parse_frame_line("a b\t1\t2\t3\t4\t0")->key, "a b");
}

TEST(FrameLine, NumbersAreShortestWithoutExponent) {
  EXPECT_EQ(format_frame_line("main", {1040, 86.5, -8, 1e21, true}),
            "main\t1040\t86.5\t-8\t1000000000000000000000\t1");
  EXPECT_EQ(format_frame_line("k", {0.1 + 0.2, 0, 1, 2, false}),
            "k\t0.30000000000000004\t0\t1\t2\t0");
  const WindowFrame odd{0.1 + 0.2, 1.0 / 3, 1e-7, 12345.678, false};
  EXPECT_EQ(parse_frame_line(format_frame_line("k", odd))->frame, odd);
}

TEST(FrameLine, KeepOtherWindowLinesDropsOnlyTheKeysEntries) {
  const std::vector<std::string> lines = {
      "main\t1\t2\t3\t4\t1", "damaged main line", "mainx\t1\t2\t3\t4\t0",
      "main\t5\t6\t7\t8\t0", "other\t1\t2\t3\t4\t0", "main\t1\t2\t3\t4"};
  EXPECT_EQ(keep_other_window_lines(lines, "main"),
            (std::vector<std::string>{"damaged main line", "mainx\t1\t2\t3\t4\t0",
                                      "other\t1\t2\t3\t4\t0", "main\t1\t2\t3\t4"}));
  EXPECT_EQ(keep_other_window_lines(lines, "Main"), lines);  // no case folding
}

class FramesFile : public ::testing::Test {
 protected:

  void write(std::string_view text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string read() const { return orv::testing::file_contents(file_); }
  std::size_t files_in_dir() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator()));
  }

  const orv::testing::TempFolder folder_{"orv-frames"};
  const fs::path dir_ = folder_ / "data";  // missing until a save makes it
  const fs::path file_ = dir_ / "config" / kFramesFileName;
};

TEST_F(FramesFile, SaveIntoNothingWritesOneLine) {
  const mode_t old_umask = ::umask(022);
  save_window_frame_to(file_, "main", {10, 20, 1040, 860, false});
  ::umask(old_umask);
  EXPECT_EQ(read(), "main\t10\t20\t1040\t860\t0\n");
  EXPECT_EQ(load_window_frame_from(file_, "main"), (WindowFrame{10, 20, 1040, 860, false}));
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left behind
  for (const fs::path& made : {dir_, file_.parent_path()}) {  // both were missing: made private
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
}

// A save killed before its rename leaves "<file>.XXXXXX.tmp" behind; the
// process's first save removes it unless it may still be another's. Names
// a user gives copies of the file ("<file>.backup", six letters like a
// temporary's unique part) are never taken for leftovers, however old.
TEST_F(FramesFile, TheFirstSaveRemovesTemporariesThatKilledSavesLeft) {
  write("");
  const fs::path stale = file_.string() + ".Ab3xYz.tmp", fresh = file_.string() + ".Qr7sTu.tmp";
  const fs::path copies[] = {file_.string() + ".backup", file_.string() + ".old001"};
  for (const fs::path& made : {stale, fresh, copies[0], copies[1]}) std::ofstream(made) << "x";
  for (const fs::path& old : {stale, copies[0], copies[1]})
    fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(1));
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  for (const fs::path& copy : copies) EXPECT_TRUE(fs::exists(copy)) << copy;
  EXPECT_EQ(read(), "main\t1\t2\t3\t4\t0\n");
}

TEST_F(FramesFile, FirstEntryWinsAndSaveReplacesEveryEntryOfTheKey) {
  write("main\t1\t1\t100\t100\t1\r\nkeep me\nother\t0\t0\t50\t50\t0\nmain\t2\t2\t200\t200\t0");
  EXPECT_EQ(load_window_frame_from(file_, "main"), (WindowFrame{1, 1, 100, 100, true}));
  save_window_frame_to(file_, "main", {3, 3, 300, 300, false});
  EXPECT_EQ(read(), "keep me\nother\t0\t0\t50\t50\t0\nmain\t3\t3\t300\t300\t0\n");
  EXPECT_EQ(load_window_frame_from(file_, "other"), (WindowFrame{0, 0, 50, 50, false}));
}

// Editors on Windows often save UTF-8 with a byte-order mark: it belongs to
// the file, not to the first window's key, and a save drops it.
TEST_F(FramesFile, AByteOrderMarkIsNeitherPartOfTheFirstKeyNorWrittenBack) {
  write("\xEF\xBB\xBF" "main\t1\t2\t3\t4\t1\nother\t0\t0\t50\t50\t0\n");
  EXPECT_EQ(load_window_frame_from(file_, "main"), (WindowFrame{1, 2, 3, 4, true}));
  save_window_frame_to(file_, "other", {5, 6, 7, 8, false});
  EXPECT_EQ(read(), "main\t1\t2\t3\t4\t1\nother\t5\t6\t7\t8\t0\n");
  // A key of its own that begins with U+FEFF, written first, reads back as
  // itself and not as the key after the mark.
  fs::remove(file_);
  const std::string key = "\xEF\xBB\xBF" "k";
  save_window_frame_to(file_, key, {1, 2, 3, 4, false});
  EXPECT_EQ(load_window_frame_from(file_, key), (WindowFrame{1, 2, 3, 4, false}));
  EXPECT_EQ(load_window_frame_from(file_, "k"), std::nullopt);
  save_window_frame_to(file_, key, {5, 6, 7, 8, false});
  EXPECT_EQ(read_frame_lines(file_), std::vector<std::string>{key + "\t5\t6\t7\t8\t0"});
}

// A frames file the user keeps elsewhere behind a link is read through the
// link, so it is saved through it too: the link stays.
TEST_F(FramesFile, AFileBehindALinkIsSavedWhereTheLinkLeads) {
  const fs::path elsewhere = folder_ / "dotfiles" / "windows";
  fs::create_directories(elsewhere.parent_path());
  std::ofstream(elsewhere) << "other\t0\t0\t50\t50\t0\n";
  fs::create_directories(file_.parent_path());
  fs::create_symlink(elsewhere, file_);
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(orv::testing::file_contents(elsewhere), "other\t0\t0\t50\t50\t0\nmain\t1\t2\t3\t4\t0\n");
  EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(FramesFile, LinesOfOtherWindowsEndingInACarriageReturnReadBackAsTheyWere) {
  // Read, the first line ends "\t1\r": its window is not maximised. A
  // rewrite that dropped that CR would maximise it.
  write("other\t0\t0\t50\t50\t1\r\r\n\r\r\nlast\t0\t0\t9\t9\t1\r");
  const auto before = read_frame_lines(file_);
  ASSERT_TRUE(before);
  EXPECT_EQ(load_window_frame_from(file_, "other"), (WindowFrame{0, 0, 50, 50, false}));
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  EXPECT_EQ(load_window_frame_from(file_, "other"), (WindowFrame{0, 0, 50, 50, false}));
  EXPECT_EQ(load_window_frame_from(file_, "last"), (WindowFrame{0, 0, 9, 9, false}));
  auto after = read_frame_lines(file_);
  ASSERT_TRUE(after);
  after->pop_back();
  EXPECT_EQ(*after, *before);
}

TEST_F(FramesFile, TruncatedOrGarbledFileRestoresNothingAndLosesNothing) {
  const std::string truncated = "other\t0\t0\t50\t50\t0\nmain\t3\t3\t30";
  write(truncated);
  EXPECT_EQ(load_window_frame_from(file_, "main"), std::nullopt);
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  EXPECT_EQ(read(), truncated + "\nmain\t1\t2\t3\t4\t0\n");

  const std::string garbled = "main\t1\t2\t3\t4\t0\n\xff\xfe garbage\n";
  write(garbled);
  EXPECT_EQ(load_window_frame_from(file_, "main"), std::nullopt);
  save_window_frame_to(file_, "main", {5, 6, 7, 8, true});
  EXPECT_EQ(read(), garbled);  // not UTF-8: left alone rather than replaced
}

TEST_F(FramesFile, AFifoInPlaceOfTheFileIsNeitherReadNorReplaced) {
  // Opening a FIFO without a writer for reading would block for good.
  fs::create_directories(file_.parent_path());
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  EXPECT_EQ(load_window_frame_from(file_, "main"), std::nullopt);
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  EXPECT_TRUE(fs::is_fifo(file_));
}

TEST_F(FramesFile, KeysThatCannotBeReadBackAreNotWritten) {
  for (int i = 0; i < 3; ++i) {
    save_window_frame_to(file_, "a\tb", {1, 2, 3, 4, false});
    save_window_frame_to(file_, "c\nmain\t9\t9\t9\t9\t1", {1, 2, 3, 4, false});
  }
  EXPECT_FALSE(fs::exists(file_));
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  // Not UTF-8: written, it would make the whole file unreadable, and every
  // window's frame with it.
  save_window_frame_to(file_, "caf\xe9", {5, 6, 7, 8, false});
  EXPECT_EQ(read(), "main\t1\t2\t3\t4\t0\n");
  EXPECT_EQ(load_window_frame_from(file_, "main"), (WindowFrame{1, 2, 3, 4, false}));
}

TEST_F(FramesFile, FramesThatCannotBeReadBackAreNotWritten) {
  // Written, each would replace main's entry with a line that is not an
  // entry: the frame would be lost and the line kept by every later save.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::string saved = "main\t1\t2\t3\t4\t0\n";
  write(saved);
  for (int i = 0; i < 2; ++i) {
    for (const WindowFrame& frame : {WindowFrame{1, 2, 0, 0, false}, WindowFrame{1, 2, 3, -5, false},
                                     WindowFrame{1, 2, nan, 4, false}, WindowFrame{inf, 2, 3, 4, false},
                                     WindowFrame{1, -inf, 3, 4, true}})
      save_window_frame_to(file_, "main", frame);
  }
  EXPECT_EQ(read(), saved);
  EXPECT_EQ(load_window_frame_from(file_, "main"), (WindowFrame{1, 2, 3, 4, false}));
}

TEST_F(FramesFile, FailedWriteKeepsTheOldFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  write("other\t0\t0\t50\t50\t0\n");
  fs::permissions(file_.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  fs::permissions(file_.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(read(), "other\t0\t0\t50\t50\t0\n");
  EXPECT_EQ(files_in_dir(), 1u);
}

// The same on a full disk, which stops root too: the write fails half way
// through the new text, is logged, and the old file stays.
TEST_F(FramesFile, AWriteTheDiskRefusesKeepsTheOldFile) {
  const std::string before = "other\t0\t0\t50\t50\t0\n";
  write(before);
  orv::testing::LogCapture log;
  {
    const orv::testing::FileSizeLimit full(before.size());
    save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  }
  EXPECT_EQ(read(), before);
  EXPECT_EQ(files_in_dir(), 1u);
  const std::vector<std::string> lines = log.messages("orv_core::frames");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "remembered window frame not saved: cannot write the temporary file: File too large");
}

// A file past the read limit could never be read again: every window's
// frame would be lost and no later save could succeed. One that is full up
// to the limit is left as it was and stays readable.
TEST_F(FramesFile, ASaveThatWouldOutgrowTheReadLimitKeepsTheOldFile) {
  const std::string other = "other\t0\t0\t50\t50\t0\n";
  const std::string before = other + std::string(kMaxFramesFileBytes - other.size() - 1, 'x') + "\n";
  write(before);
  orv::testing::LogCapture log;
  save_window_frame_to(file_, "main", {1, 2, 3, 4, false});
  EXPECT_TRUE(read() == before);  // not printed: a megabyte of text
  EXPECT_EQ(load_window_frame_from(file_, "other"), (WindowFrame{0, 0, 50, 50, false}));
  const std::vector<std::string> lines = log.messages("orv_core::frames");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], fmt::format("remembered window frame not saved: {} would be larger than {} bytes",
                                  file_.string(), kMaxFramesFileBytes));
}

TEST(FramesWrite, FailureIsLoggedAtDebug) {
  orv::testing::LogCapture log;
  save_window_frame_to("/proc/self/orv-windows.txt", "main", {1, 2, 3, 4, false});
  const std::vector<std::string> lines = log.messages("orv_core::frames");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("remembered window frame not saved: ")) << lines[0];
}

TEST_F(FramesFile, ConfigurationDirectoryComesFromTheEnvironment) {
  ::setenv("ORV_DATA_DIR", dir_.c_str(), 1);
  save_window_frame("main", {7, 8, 900, 700, true});
  EXPECT_EQ(window_frames_path(), file_);
  EXPECT_EQ(load_window_frame("main"), (WindowFrame{7, 8, 900, 700, true}));
  EXPECT_EQ(load_window_frame_lines(), std::vector<std::string>{"main\t7\t8\t900\t700\t1"});
  ::unsetenv("ORV_DATA_DIR");
}

}  // namespace
}  // namespace orv_core::frames
