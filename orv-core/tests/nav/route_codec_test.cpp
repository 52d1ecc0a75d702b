#include "orv/core/nav/route_codec.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>

namespace orv_core::nav {
namespace {

struct DecodeCase {
  std::string_view escaped;
  std::string_view text;
};
constexpr DecodeCase kDecodes[] = {
    {"a%2Fb", "a/b"},
    {"tail%4", "tail%4"},           // one digit: copied
    {std::string_view("%4A", 2), "%4"},  // one digit before the end of the view, whatever lies past it
    {"%zz%", "%zz%"},               // not hex, and a lone "%"
    {"%E2%82%AC", "\u20AC"},        // the euro sign's three bytes
    {"%e2%82%ac", "\u20AC"},        // lower-case digits too
    {"%FF", "\uFFFD"},              // no UTF-8 sequence
    {"caf\xC3\xA9", "caf\xC3\xA9"},  // text passes
};

TEST(RouteCodec, DecodingTurnsEscapesIntoBytesAndKeepsTheRest) {
  for (const auto& [escaped, text] : kDecodes) EXPECT_EQ(percent_decode_component(escaped), text) << escaped;
}

TEST(RouteCodec, EncodingEscapesOnlyTheFiveStructuralCharacters) {
  EXPECT_EQ(percent_encode_component("%&/=?a b\xC3\xA9"), "%25%26%2F%3D%3Fa b\xC3\xA9");
  EXPECT_EQ(format_route_path({"trip", "a/b"}, {{"a=b", "x&y"}, {"q", "?%"}}),
            "trip/a%2Fb?a%3Db=x%26y&q=%3F%25");
  EXPECT_EQ(format_route_path({"a", "b"}, {}), "a/b");
  EXPECT_EQ(format_route_path({"a"}, {{"q", "two words"}}), "a?q=two words");
  EXPECT_EQ(format_route_path({}, {}), "");
}

struct ParseCase {
  std::string_view url;
  ParsedUrl parsed;
};

TEST(RouteCodec, ParsingDropsEmptyPiecesAndKeepsPairsInOrder) {
  const ParseCase cases[] = {
      {"", {}},
      {"/", {}},
      {"a//b/", {{"a", "b"}, {}}},
      {"?x=1", {{}, {{"x", "1"}}}},
      {"k&&v=1", {{"k&&v=1"}, {}}},  // no "?": all path
      {"p?k&&v=1", {{"p"}, {{"k", ""}, {"v", "1"}}}},
      {"p?a=1&a=2&b==c", {{"p"}, {{"a", "1"}, {"a", "2"}, {"b", "=c"}}}},
      {"x%2Fy?k%3D=v%26", {{"x/y"}, {{"k=", "v&"}}}},
      {"a?b?c", {{"a"}, {{"b?c", ""}}}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parse_route_url(c.url), c.parsed) << c.url;
}

// Texts built from the characters that structure a path, escapes of them
// and a two-byte letter, so the reserved cases come up often.
rc::Gen<std::string> route_text() {
  return rc::gen::map(rc::gen::container<std::vector<std::string>>(
                          rc::gen::element<std::string>("a", "/", "%", "?", "=", "&", " ", "\xC3\xA9", "%2F", "%4")),
                      [](const std::vector<std::string>& parts) {
                        std::string text;
                        for (const std::string& part : parts) text += part;
                        return text;
                      });
}

RC_GTEST_PROP(RouteCodec, ParsingAFormattedPathGivesBackItsPartsWithoutEmptySegments, ()) {
  std::vector<std::string> segments = *rc::gen::container<std::vector<std::string>>(route_text());
  const RouteQuery query =
      *rc::gen::container<RouteQuery>(rc::gen::pair(route_text(), route_text()));
  const ParsedUrl parsed = parse_route_url(format_route_path(segments, query));
  std::erase_if(segments, [](const std::string& s) { return s.empty(); });
  RC_ASSERT(parsed.segments == segments);
  RC_ASSERT(parsed.query == query);
}

}  // namespace
}  // namespace orv_core::nav
