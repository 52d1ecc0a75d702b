/*
 * Feeds small FTL sources to the parser and checks the entries, errors and formatted text that
 * come out. Table tests run a list of sources through one loop and stream the source into the
 * failure message. Structure is checked on the parsed resource directly, while text is checked
 * through value_of, which parses the source again and formats one pattern in a bundle of its own.
 * The last tests use very deep, very long and random input, where finishing at all is part of the
 * result.
 */
#include "orv/fluent/parser.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <string>

#include <fmt/format.h>

#include "orv/fluent/bundle.hpp"

namespace orv::fluent {
namespace {

// The text of a message's value formatted with no arguments and no isolation,
// or "<missing>".
std::string value_of(std::string_view ftl, std::string_view key) {
  Bundle bundle("en");
  // With isolation on, Fluent puts Unicode direction marks around placeables, and the plain
  // expected strings below would not match.
  bundle.set_use_isolating(false);
  // Parse errors are dropped here, so a key whose entry became junk shows up only as "<missing>".
  // Tests that care about errors parse the source themselves.
  bundle.add_resource(std::make_shared<Resource>(parse_resource(ftl)));
  const Pattern* pattern = bundle.find_pattern(key);
  if (!pattern) return "<missing>";
  std::vector<FluentError> errors;
  return bundle.format_pattern(*pattern, nullptr, errors);
}

// Brace lists in the tests follow the member order, so {3, 1, 3, 0} means three messages, one
// term, three comments and no junk. The defaulted comparison lets EXPECT_EQ take it whole.
struct EntryCounts {
  int messages = 0, terms = 0, comments = 0, junk = 0;
  bool operator==(const EntryCounts&) const = default;
};

EntryCounts count(const Resource& resource) {
  EntryCounts counts;
  for (const Entry& entry : resource.body) {
    if (std::holds_alternative<Message>(entry)) ++counts.messages;
    if (std::holds_alternative<Term>(entry)) ++counts.terms;
    if (std::holds_alternative<Comment>(entry)) ++counts.comments;
    if (std::holds_alternative<Junk>(entry)) ++counts.junk;
  }
  return counts;
}

TEST(FtlParser, ReadsEveryEntryKind) {
  Resource resource = parse_resource(
      "### Resource comment\n"
      "\n"
      "## Group\n"
      "# Attached comment\n"
      "# on two lines\n"
      "hello = Hello\n"
      "-brand = Orv\n"
      "    .gender = neuter\n"
      "login =\n"
      "    .placeholder = Email\n"
      "\r\n"
      "crlf = Windows\r\n");
  EXPECT_TRUE(resource.errors.empty());
  // The messages are hello, login and crlf. The two adjacent "#" lines make one comment, while
  // "##" and "#" stay apart because their levels differ, which gives three comments.
  EXPECT_EQ(count(resource), (EntryCounts{3, 1, 3, 0}));
  EXPECT_EQ(std::get<Comment>(resource.body[2]).content, "Attached comment\non two lines");
  const auto& term = std::get<Term>(resource.body[4]);
  ASSERT_EQ(term.attributes.size(), 1u);
  EXPECT_EQ(term.attributes[0].id, "gender");
  // login has nothing but an attribute, so its value is empty and it still counts as a message.
  EXPECT_FALSE(std::get<Message>(resource.body[5]).value);
}

// The key is a message id, or "id.attribute" to read an attribute's pattern.
struct PatternCase {
  std::string_view ftl;
  std::string_view key;
  std::string_view expected;
};

TEST(FtlParser, DedentsAndTrimsPatterns) {
  // Dedenting removes the smallest indentation among the lines after the "=" line. In the third
  // case these have 6 and 4 spaces, so 4 go and "deeper" keeps 2. Escapes that name no valid
  // character, a lone surrogate or a value above U+10FFFF, read as U+FFFD. Number literals keep
  // their fraction digits but not leading zeros: 007 gives 7 and 1.000 stays 1.000.
  const PatternCase cases[] = {
      {"a =    leading blanks dropped   \n", "a", "leading blanks dropped"},
      {"a =\n    block\n    text\n", "a", "block\ntext"},
      {"a = first\n      deeper\n    common\n", "a", "first\n  deeper\ncommon"},
      {"a =\n    one\n\n\n    two\n", "a", "one\n\n\ntwo"},
      {"a = text\n\n\nb = next\n", "a", "text"},
      {"a = x\n{\"placeable at column one\"}\n", "a", "x\nplaceable at column one"},
      {"a = x\n    .attr = y\n", "a.attr", "y"},
      {"a =\n    .attr =\n        multi\n        line\n", "a.attr", "multi\nline"},
      {"a = { \"{\" }literal braces{ \"}\" }\n", "a", "{literal braces}"},
      {"a = { \"\\u00e9\\U01F600 \\\\ \\\"\" }\n", "a", "\u00e9\U0001F600 \\ \""},
      {"a = { \"\\uD800\" }\n", "a", "\uFFFD"},
      {"a = tab\there\n", "a", "tab\there"},
      {"a = lone\rreturn\r\n", "a", "lone\rreturn"},  // only "\r\n" is a line end
      {"\xEF\xBB\xBF" "a = after a byte order mark\n", "a", "after a byte order mark"},
      {"a = x\r\n\r\n    y\r\n", "a", "x\n\ny"},
      {"a =\n\n    leading blank lines dropped\n", "a", "leading blank lines dropped"},
      {"a =\n    one\n          \n    two\n", "a", "one\n\ntwo"},  // a line of spaces is a blank line
      {"a = .x *y [z] on the first line\n", "a", ".x *y [z] on the first line"},
      {"a =\n    first\n    {\"[\"}second {\"*\"} {\".\"}\n", "a", "first\n[second * ."},
      {"a = { \"\\U110000\" }\n", "a", "\uFFFD"},
      {"a = { -1.5 } { 007 } { 1.000 }\n", "a", "-1.5 7 1.000"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_of(c.ftl, c.key), c.expected) << c.ftl;
}

struct JunkCase {
  std::string_view ftl;
  std::string_view code;
};

TEST(FtlParser, TurnsBrokenEntriesIntoJunkAndKeepsTheRest) {
  // Each source ends with a line end, because the loop appends another entry that has to start at
  // column one.
  const JunkCase cases[] = {
      {"broken\n", "E0003"},                        // no "="
      {"empty =\n", "E0005"},                       // no value or attribute
      {"-term =\n", "E0006"},
      {"!bad = x\n", "E0002"},
      {"#comment without space\n", "E0003"},
      {"a = { $x\n", "E0003"},                      // unclosed placeable
      {"a = }\n", "E0027"},
      {"a = { \"open\n", "E0020"},
      {"a = { \"\\q\" }\n", "E0025"},
      {"a = { \"\\u12\" }\n", "E0026"},
      {"a = { $x ->\n   [one] One\n}\n", "E0010"},  // no default variant
      {"a = { $x ->\n  *[one] One\n  *[two] Two\n}\n", "E0015"},
      {"a = { $x -> }\n", "E0003"},
      {"a = { msg -> *[x] X }\n", "E0016"},
      {"a = { -term -> *[x] X }\n", "E0017"},
      {"a = { -term.attr }\n", "E0019"},
      {"a = { lower(1) }\n", "E0008"},
      {"a = { F(x: 1, 2) }\n", "E0021"},
      {"a = { F(x: 1, x: 2) }\n", "E0022"},
      {"a = { F(x: $y) }\n", "E0014"},
      {"a = { F(x.y: 1) }\n", "E0009"},
      {"a = { F(\"x\": 1) }\n", "E0009"},
      {"a = { msg - }\n", "E0003"},                 // a lone "-" is no arrow
      {"####x\n", "E0003"},
      {"a =\n    .attr\n", "E0003"},
      {"a = { 1. }\n", "E0004"},
      {"a = { \"\\U01F60\" }\n", "E0026"},
      {"a = { $x -> *[a] A }\n", "E0003"},        // variants begin on a line of their own
      {"a = { $x ->\n  *[a b] A\n}\n", "E0003"},  // a key is one identifier or number
      {"a = { $x ->\n  *[a]\n}\n", "E0012"},
      {"a = { { $x } ->\n  *[a] A\n}\n", "E0029"},
      {"a = { msg.attr ->\n  *[a] A\n}\n", "E0018"},
  };
  for (const auto& c : cases) {
    std::string ftl = std::string("good = Good\n") + std::string(c.ftl) + "after = After\n";
    Resource resource = parse_resource(ftl);
    // This stops the test on a mismatch, since the lines below index errors[0].
    ASSERT_EQ(resource.errors.size(), 1u) << c.ftl;
    EXPECT_EQ(resource.errors[0].code, c.code) << c.ftl << resource.errors[0].message;
    EXPECT_GE(resource.errors[0].line, 2u) << c.ftl;
    // Both neighbours survive and the broken text forms a single junk entry, even when it spans
    // several lines. A broken term or comment counts as junk and not as its own kind.
    EXPECT_EQ(count(resource), (EntryCounts{2, 0, 0, 1})) << c.ftl;
    EXPECT_EQ(value_of(ftl, "after"), "After") << c.ftl;
  }
}

TEST(FtlParser, ContinuationLinesThatBeginWithSyntaxEndThePattern) {
  // "[", "*" and "." begin a variant or an attribute, never text, so a
  // continuation line beginning with one ends the pattern there.
  struct Case {
    std::string_view ftl;
    std::string_view key;
    std::string_view expected;
    // Number of parse errors in the whole source, with the entry appended by the loop included.
    std::size_t errors;
  };
  // In the first two cases the message keeps "text" and the line that ended the pattern becomes
  // junk by itself. In the last, the pattern ends before it has any content, so the message has
  // neither value nor attribute and is lost.
  const Case cases[] = {
      {"a =\n    text\n    [x] more\n", "a", "text", 1},
      {"a =\n    text\n    *x\n", "a", "text", 1},
      {"a =\n    text\n    .x = attribute\n", "a", "text", 0},
      {"a =\n    text\n    .x = attribute\n", "a.x", "attribute", 0},
      {"a =\n    text\n    .x\n", "a", "<missing>", 1},  // not an attribute: the message is junk
      {"a =\n    [x]\n", "a", "<missing>", 1},
  };
  for (const auto& c : cases) {
    std::string ftl = std::string(c.ftl) + "b = B\n";
    EXPECT_EQ(parse_resource(ftl).errors.size(), c.errors) << c.ftl;
    EXPECT_EQ(value_of(ftl, c.key), c.expected) << c.ftl;
    EXPECT_EQ(value_of(ftl, "b"), "B") << c.ftl;
  }
}

TEST(FtlParser, ErrorsNameTheLineAndOffsetOfTheFault) {
  struct Case {
    std::string_view ftl;
    std::size_t line;
    std::string_view at;  // the source text from the error's offset on
  };
  // Offsets are bytes into the source as passed in: the three bytes of a byte order mark count,
  // and so do both bytes of "\r\n", which is still only one line end.
  const Case cases[] = {
      {"good = Good\n\nbad = { $x ]\n", 3, "]\n"},
      {"good = Good\r\n\r\nbad = { $x ]\r\n", 3, "]\r\n"},
      {"\xEF\xBB\xBF" "good = Good\nbad = { $x ]\n", 2, "]\n"},
      {"a = { $n ->\n    [one] One\n}\n", 3, "}\n"},  // no default variant
      {"a = { $n ->\r\n    [one] One\r\n}\r\n", 3, "}\r\n"},
  };
  for (const auto& c : cases) {
    Resource resource = parse_resource(c.ftl);
    ASSERT_EQ(resource.errors.size(), 1u) << c.ftl;
    EXPECT_EQ(resource.errors[0].line, c.line) << c.ftl;
    // substr throws when the offset lies past the end; an offset equal to the size is allowed and
    // gives an empty view.
    ASSERT_LE(resource.errors[0].offset, c.ftl.size()) << c.ftl;
    EXPECT_EQ(c.ftl.substr(resource.errors[0].offset), c.at) << c.ftl;
  }
}

TEST(FtlParser, EscapeErrorsNameTheWholeCharacter) {
  // The message quotes the source; it must not cut a character in two or
  // carry the end of the input along as a NUL byte.
  struct Case {
    std::string_view ftl;
    std::string_view message;
  };
  // The quoted text includes the character that stopped the escape: in the last case two of four
  // hex digits are read and the closing quote follows them. A byte that is not valid UTF-8 is
  // quoted as U+FFFD. At a line end or the end of input nothing is added.
  const Case cases[] = {
      {"a = { \"\\\u00E9\" }\n", "Unknown escape sequence: \\\u00E9"},
      {"a = { \"\\\xFF\" }\n", "Unknown escape sequence: \\\uFFFD"},
      {"a = { \"\\", "Unknown escape sequence: \\"},
      {"a = { \"\\\n", "Unknown escape sequence: \\"},
      {"a = { \"\\u12\u00E9\" }\n", "Invalid Unicode escape sequence: \\u12\u00E9"},
      {"a = { \"\\U01F6", "Invalid Unicode escape sequence: \\U01F6"},
      {"a = { \"\\u00\" }\n", "Invalid Unicode escape sequence: \\u00\""},
  };
  for (const auto& c : cases) {
    Resource resource = parse_resource(c.ftl);
    ASSERT_EQ(resource.errors.size(), 1u) << c.ftl;
    EXPECT_EQ(resource.errors[0].message, c.message) << c.ftl;
  }
}

TEST(FtlParser, JunkStopsAtTheNextEntryStart) {
  // Indented lines cannot begin an entry, so the junk runs on to "b" at column one and keeps its
  // last line end.
  Resource resource = parse_resource("a = { \n  still junk\n    more junk\nb = B\n");
  ASSERT_EQ(resource.body.size(), 2u);
  EXPECT_EQ(std::get<Junk>(resource.body[0]).content, "a = { \n  still junk\n    more junk\n");
  EXPECT_EQ(std::get<Message>(resource.body[1]).id, "b");
}

TEST(FtlParser, DeepNestingIsAnErrorNotAStackOverflow) {
  // One level of recursion per brace, without a limit, would go 100000 levels deep. The parser has
  // to give up with one error and still read the next line.
  std::string ftl = "deep = " + std::string(100000, '{') + "\nok = fine\n";
  Resource resource = parse_resource(ftl);
  ASSERT_EQ(resource.errors.size(), 1u);
  EXPECT_EQ(value_of(ftl, "ok"), "fine");
}

TEST(FtlParser, ManyBrokenLinesEachKeepTheirLineNumber) {
  // Every broken line is an entry of junk with an error of its own.
  constexpr std::size_t kLines = 100000;
  std::string ftl = "good = Good\n";
  // "e" at column one can begin an entry, so no broken line is absorbed into the junk before it.
  for (std::size_t i = 0; i < kLines; ++i) ftl += "e }\n";
  Resource resource = parse_resource(ftl);
  ASSERT_EQ(resource.errors.size(), kLines);
  EXPECT_EQ(resource.errors.front().line, 2u);
  EXPECT_EQ(resource.errors.back().line, kLines + 1);
}

TEST(FtlParser, CallsWithThousandsOfNamedArgumentsStillCheckThemForRepeats) {
  std::string arguments;
  // The names run from a0 to a49999. The list ends in a comma, which is allowed before ")" and
  // lets the second source append a repeat of the last name. Comparing every pair would take about
  // 1.25 billion comparisons.
  for (int i = 0; i < 50000; ++i) arguments += fmt::format("a{}: 1, ", i);
  Resource distinct = parse_resource("m = { F(" + arguments + ") }\n");
  EXPECT_TRUE(distinct.errors.empty());
  Resource repeated = parse_resource("m = { F(" + arguments + "a49999: 2) }\n");
  ASSERT_EQ(repeated.errors.size(), 1u);
  EXPECT_EQ(repeated.errors[0].code, "E0022");
}

// Nothing is asserted: the property holds when parsing and formatting return without a crash or an
// exception.
RC_GTEST_PROP(FtlParser, AnyInputParsesWithoutFault, (const std::string& noise)) {
  // Mix real syntax with noise so that the deeper rules are reached too.
  static const char* const kPieces[] = {"a = ", "{", "}", "$x", " -> ", "\n", "  ", "[one]", "*[other]",
                                        ".attr = ", "-t", "\"", "\\u", "F(", ")", ":", ",", "#", "1.5"};
  std::string ftl;
  for (char c : noise) {
    // Each byte picks one of 19 pieces, and an odd byte is also added as it is. For example, 'a'
    // is 97, 97 % 19 is 2, so it adds "}" and then "a"; 'b' is 98 and adds just "$x". The cast
    // makes the choice independent of whether char is signed.
    ftl += kPieces[static_cast<unsigned char>(c) % std::size(kPieces)];
    if (c & 1) ftl.push_back(c);
  }
  Resource resource = parse_resource(ftl);
  Bundle bundle("en");
  // The resource is moved from here, so the loop below reads the entries through the shared
  // pointer.
  auto shared = std::make_shared<Resource>(std::move(resource));
  bundle.add_resource(shared);
  for (const Entry& entry : shared->body) {
    if (auto* message = std::get_if<Message>(&entry); message && message->value) {
      std::vector<FluentError> errors;
      // No arguments are passed, so a variable such as $x cannot be resolved; what lands in errors
      // is ignored.
      bundle.format_pattern(*message->value, nullptr, errors);
    }
  }
}

}  // namespace
}  // namespace orv::fluent
