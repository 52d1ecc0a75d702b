/*
 * Compares quoted() with exact expected texts, control characters and non-ASCII letters included.
 */
#include "orv/base/console_text.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace orv::console {
namespace {

TEST(ConsoleText, QuotedKeepsTheValueWhole) {
  // The NUL case passes its length, 4, because a string_view made from the bare literal would end
  // before the NUL.
  const struct {
    std::string_view text, expected;
  } cases[] = {
      {"orv.piece.stepper", R"("orv.piece.stepper")"},
      {"", R"("")"},
      {R"(a"b)", R"("a\"b")"},
      {R"(a\b)", R"("a\\b")"},
      {R"(\")", R"("\\\"")"},
      {"line\nCR\rtab\t", R"("line\nCR\rtab\t")"},
      {"\x1b[2J\xc2\x9b", R"("\u{1b}[2J\u{9b}")"},
      {std::string_view("nul\0", 4), R"("nul\u{0}")"},
      {"Zürich 東京", R"("Zürich 東京")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace orv::console
