#include "orv/toolkit_winui/text_fitting.hpp"

#include <cmath>

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/base/utf8.hpp"
#include "orv/testing/fake_shim.hpp"

namespace orv_toolkit_winui {
namespace {

// One unit per character, as a monospaced label would measure.
double per_character(std::string_view text) {
  return static_cast<double>(orv::utf8::count_code_points(text));
}

TEST(TextFitting, TheShimMeasuresEveryCandidateOnTheLabel) {
  orv::testing::FakeShim shim;
  shim.on("orv_xaml_label_text_size", [](orv::testing::FakeCall& call) {
    call.result = per_character(*call.text(1));
  });
  ElementHandle* label = orv_xaml_label_new("", 0);
  struct Case {
    std::uint8_t mode;
    const char* fitted;
  };
  const Case kCases[] = {{0, "abc\u2026"}, {1, "\u2026def"}, {2, "ab\u2026f"}, {7, "ab\u2026f"}};
  for (const Case& c : kCases) {
    shim.clear_log();
    EXPECT_EQ(fit_text("abcdef", c.mode, 4, label), c.fitted) << int(c.mode);
    // The whole text, then at most ceil(log2 6) = 3 candidates.
    EXPECT_LE(shim.count("orv_xaml_label_text_size"), 4u);
  }
}

TEST(TextFitting, EdgeCases) {
  struct Case {
    std::string_view text;
    std::uint8_t mode;
    double width;
    std::string_view fitted;
  };
  const Case kCases[] = {
      {"", 0, 0, ""},                     // fits, even empty
      {"abc", 0, 3, "abc"},               // fits exactly
      {"x", 0, 0.5, "\u2026"},            // one character: the ellipsis alone
      {"abcdef", 1, 0, "\u2026"},         // not even the ellipsis fits
      {"abcdef", 2, 2, "a\u2026"},        // one kept character leads
      {"abcdef", 0, NAN, "\u2026"},       // NaN fits nothing
      {"h\u00e9llo", 0, 3, "h\u00e9\u2026"},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(fit_text(c.text, c.mode, c.width, per_character), c.fitted) << c.text << " " << c.width;
}

RC_GTEST_PROP(TextFitting, NeverWiderThanTheLimitNorCutInsideACharacter, ()) {
  const std::vector<std::string> pieces = *rc::gen::container<std::vector<std::string>>(
      rc::gen::element<std::string>("a", "\u00e9", "\u20ac", "\U0001F600", " "));
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  const std::uint8_t mode = *rc::gen::inRange<std::uint8_t>(0, 3);
  const double width = *rc::gen::inRange(1, 40);
  // Wider characters measure wider: the measure grows with the kept count.
  auto measure = [](std::string_view t) { return static_cast<double>(t.size()) / 2; };
  const std::string fitted = fit_text(text, mode, width, measure);
  RC_ASSERT(orv::utf8::is_valid(fitted));
  if (fitted != text && fitted != "\u2026") RC_ASSERT(measure(fitted) <= width);
}

}  // namespace
}  // namespace orv_toolkit_winui
