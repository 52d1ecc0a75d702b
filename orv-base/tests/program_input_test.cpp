#include "orv/base/program_input.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/temp_folder.hpp"

namespace orv {
namespace {

TEST(ProgramInput, EachOddFileGivesItsOwnMessageAtOnce) {
  const orv::testing::TempFolder dir{"orv-program-input"};
  const std::string folder = (dir / "folder").string(), sparse = (dir / "sparse").string(), text = (dir / "text").string(),
                    missing = (dir / "missing").string();
  std::filesystem::create_directory(folder);
  std::ofstream(text) << "some text";
  // Ten GB of holes: refused from its size, never read.
  std::ofstream(sparse).close();
  std::filesystem::resize_file(sparse, std::uintmax_t{10} << 30);
  struct Case {
    std::string path;
    std::size_t max_bytes;
    std::string result;  // the bytes read, or the message
    bool ok;
  };
  const Case cases[] = {
      {text, 100, "some text", true},
      {text, 9, "some text", true},
      {text, 8, text + " is larger than 8 bytes", false},
      {missing, 100, "cannot read " + missing + ": No such file or directory", false},
      {text + "/below", 100, "cannot read " + text + "/below: Not a directory", false},
      {folder, 100, "cannot read " + folder + ": Is a directory", false},
      {sparse, kProgramInputLimit, sparse + " is larger than 64 MiB", false},
      // A device without end stops at the bound.
      {"/dev/zero", 1 << 20, "/dev/zero is larger than 1 MiB", false},
      {std::string(5000, 'a'), 100, "cannot read " + std::string(5000, 'a') + ": File name too long", false},
  };
  for (const Case& c : cases) {
    const auto read = read_program_input(c.path, c.max_bytes);
    const std::string where = c.path.substr(0, 80);
    ASSERT_EQ(read.has_value(), c.ok) << where;
    EXPECT_EQ(c.ok ? *read : read.error(), c.result) << where;
  }
}

TEST(ProgramInput, AFifoIsReadFromAWriterThatComesLater) {
  const orv::testing::TempFolder dir{"orv-program-input"};
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(fifo) << "written late";
  });
  const auto read = read_program_input(fifo);
  writer.join();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, "written late");
}

TEST(ProgramInput, FilesThatClaimNoSizeAreReadToTheirEnd) {
  // /proc files say they are empty; what they hold comes only from reading.
  const auto status = read_program_input("/proc/self/status");
  ASSERT_TRUE(status) << status.error();
  EXPECT_NE(status->find("Name:"), std::string::npos);
}

// The lines read from `input` (a file at `path` when given), and how the
// reading ended: "" at the end, or its message.
std::pair<std::vector<std::string>, std::string> lines_of(const std::string& input, const char* path = nullptr) {
  std::FILE* in = path ? std::fopen(path, "r") : fmemopen(const_cast<char*>(input.data()), input.size(), "r");
  if (!in) return {{}, "not opened"};
  std::vector<std::string> lines;
  std::string line;
  std::expected<bool, std::string> more;
  while ((more = read_line(in, line, 4, "input")) && *more) lines.push_back(line);
  std::fclose(in);
  return {lines, more ? "" : more.error()};
}

TEST(ProgramInput, LinesEndAtTheBoundOrAFaultInsteadOfGrowingOrPassingForTheEnd) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(lines_of("x"), std::pair(Lines{"x"}, std::string()));
  EXPECT_EQ(lines_of("a\n\nb\n"), std::pair(Lines{"a", "", "b"}, std::string()));
  EXPECT_EQ(lines_of("abcd\nabcde\nx\n"), std::pair(Lines{"abcd"}, std::string("input has a line longer than 4 bytes")));
  EXPECT_EQ(lines_of(std::string(1 << 20, '\0')), std::pair(Lines{}, std::string("input has a line longer than 4 bytes")));
  // A folder opens, but reading it fails: not an empty input.
  EXPECT_EQ(lines_of("", "/"), std::pair(Lines{}, std::string("cannot read input: Is a directory")));
}

}  // namespace
}  // namespace orv
