/*
 * Checks how conformance tests are chosen by name and how they are listed and first recorded. The
 * name filter is tested against a hand-written table and then against Python's own matcher on
 * random input. The remaining tests cover the record a test starts with and the listing of an
 * empty registry.
 */
#include "orv/script/conformance/listing.hpp"

#include <cstdio>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "orv/json/writer.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_script::conformance {
namespace {

bool matches(std::vector<std::string> patterns, std::string_view name) {
  return test_name_matches(patterns, name);
}

// An empty pattern list selects everything, and with several patterns one match is enough. A
// pattern without a star must equal the whole name, so "x" rejects "xy"; a star may also stand for
// nothing, so "a*" accepts "a".
TEST(TestNameFilter, SelectsByExactNameOrStarPattern) {
  const struct {
    std::vector<std::string> patterns;
    std::string_view name;
    bool selected;
  } rows[] = {
      {{}, "anything", true},
      {{"*"}, "anything", true},
      {{"x"}, "x", true},
      {{"x"}, "xy", false},
      {{"a*"}, "a", true},
      {{"ab*b"}, "ab", false},  // nothing left for the suffix after the prefix
      {{"*b"}, "ab", true},
      {{"a*b*c"}, "a-b-c", true},
      {{"a*b*c"}, "a-c-b", false},
      {{"a**c"}, "ac", true},
      {{"Nav*"}, "nav-back", false},  // case-sensitive
      {{"zzz", "nav-*"}, "nav-back", true},
      {{"abc*"}, "ab", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(matches(row.patterns, row.name), row.selected) << row.name << " by " << row.patterns.size();
}

// The filter is the shell's glob restricted to "*": it agrees with Python's
// fnmatchcase on random patterns over a small alphabet, where near misses
// are common.
TEST(TestNameFilter, AgreesWithPythonFnmatchOnRandomPatterns) {
  // A fixed seed repeats the same pairs on each run with the same standard library, so a mismatch
  // can be reproduced.
  std::mt19937 random(62);
  const auto text = [&](std::string_view alphabet, int longest) {
    std::string t(std::uniform_int_distribution<int>(0, longest)(random), ' ');
    for (char& c : t) c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return t;
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  // Neither alphabet holds a tab or newline, which keeps the tab-separated lines unambiguous even
  // when the pattern or the name is empty.
  for (int i = 0; i < 10000; ++i) pairs.emplace_back(text("ab*", 6), text("ab", 7));

  const orv::testing::TempFolder folder("orv-fnmatch");
  const std::string input = (folder / "pairs.txt").string();
  {
    // The stream lives in its own block so that it is flushed and closed before Python opens the
    // file.
    std::ofstream out(input);
    for (const auto& [pattern, name] : pairs) out << pattern << '\t' << name << '\n';
  }
  const std::string command =
      "/usr/bin/python3 -c 'import sys,fnmatch\n"
      "for line in open(sys.argv[1]):\n"
      "  p, n = line.rstrip(\"\\n\").split(\"\\t\")\n"
      "  print(int(fnmatch.fnmatchcase(n, p)))' " + input;
  FILE* python = popen(command.c_str(), "r");
  ASSERT_NE(python, nullptr);
  std::size_t compared = 0;
  char answer[8];
  // The bound is tested first, so surplus output can't index past the pairs. Each answer is one
  // digit and a newline, which fits the buffer.
  while (compared < pairs.size() && std::fgets(answer, sizeof answer, python)) {
    const auto& [pattern, name] = pairs[compared++];
    EXPECT_EQ(test_name_matches(std::vector{pattern}, name), answer[0] == '1') << pattern << " / " << name;
  }
  EXPECT_EQ(pclose(python), 0);
  // If Python stops early the loop just ends without a mismatch; this count and the exit status
  // expose that.
  EXPECT_EQ(compared, pairs.size());
}

TEST(TestListing, StartsEveryTestAsAPassWithItsProves) {
  orv_core::conformance::TestCase test;
  test.name = "headless-check";
  test.headless = true;
  test.proves = {"kind:orv.stepper", "steps"};
  const orv_script_protocol::TestRecord record = initial_test_record(test);
  EXPECT_EQ(record.name, "headless-check");
  EXPECT_EQ(record.kind, "headless");
  EXPECT_EQ(record.verdict, "pass");
  EXPECT_EQ(record.ms, 0u);
  EXPECT_EQ(record.proves, test.proves);
  EXPECT_FALSE(record.message || record.reason);
  EXPECT_TRUE(record.shots.empty() && record.native_unread.empty());
  // Only the headless flag decides the kind; flipping it on the same test gives "gui".
  test.headless = false;
  EXPECT_EQ(initial_test_record(test).kind, "gui");
}

TEST(TestListing, ListsNothingWithoutRegisteredTests) {
  auto listing = list_conformance_tests();
  ASSERT_TRUE(listing);
  std::string written;
  ASSERT_TRUE(orv_json::write(*listing, written));
  EXPECT_EQ(written, "[]");
}

}  // namespace
}  // namespace orv_script::conformance
