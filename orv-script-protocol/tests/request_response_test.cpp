/*
 * Feeds request lines to the reader and hand-built responses to the writer, and compares the
 * results with exact text. The kRequests rows run twice: once for the outcome of the full read,
 * and once to check that a line that reads as a request gives the same token when only its token
 * is read. Responses are compared as whole strings, so a change in member order, spacing, escaping
 * or error wording fails here. The remaining tests pin the evidence class of sample steps and the
 * trimming applied to a line before it is read.
 */
#include <gtest/gtest.h>

#include <optional>

#include "orv/script_protocol/request.hpp"
#include "orv/script_protocol/response.hpp"
#include "orv/script_protocol/text.hpp"

namespace orv_script_protocol {
namespace {

// Folds success and failure into one string so that a table row can hold either. Trimming comes
// first, so a line of four spaces is reported at column 0 like an empty one.
std::string read_outcome(std::string_view line) {
  auto request = read_request(trim_white_space(line));
  if (!request) return request.error().message;
  return request->token + " " + std::string(step_op_name(request->step));
}

struct RequestCase {
  std::string_view line;
  std::string_view expected;  // "token op", or the error message
};

// Columns count from 1 in the trimmed line. In ["t",["undo"],1] the second comma is character 14,
// where the array should have closed; with ] after that comma the complaint moves to the bracket
// at 15.
constexpr RequestCase kRequests[] = {
    {R"({"token":"t","step":{"op":"wait_idle"}})", "t wait_idle"},
    {R"({"step":["wait_idle"],"token":"t"})", "t wait_idle"},
    {R"({"note":{"deep":[1,{"x":null}]},"token":"t","step":["wait_idle"]})", "t wait_idle"},
    {R"(["t",{"op":"undo"}])", "t undo"},
    {R"(["t\u00e9",["redo"]])", "t\u00e9 redo"},
    {" \t{\"token\":\"t\",\"step\":[\"tests\"]}\r", "t tests"},
    {R"(["t"])", "invalid length 1, expected struct Request with 2 elements at line 1 column 5"},
    {R"([])", "invalid length 0, expected struct Request with 2 elements at line 1 column 2"},
    {R"(["t",["undo"],1])", "trailing characters at line 1 column 14"},
    {R"(["t",["undo"],])", "trailing comma at line 1 column 15"},
    {R"({"token":5,"step":["undo"]})", "invalid type: integer `5`, expected a string at line 1 column 10"},
    {R"({"token":"a","token":"b","step":["undo"]})", "duplicate field `token` at line 1 column 21"},
    {R"({"token":"t","step":["undo"],"step":["redo"]})", "duplicate field `step` at line 1 column 36"},
    {R"({"token":"a"})", "missing field `step` at line 1 column 13"},
    {R"({})", "missing field `token` at line 1 column 2"},
    {R"({"token":"a","step":["undo"]} {})", "trailing characters at line 1 column 31"},
    {R"("t")", R"(invalid type: string "t", expected struct Request at line 1 column 3)"},
    {"", "EOF while parsing a value at line 1 column 0"},
    {"    ", "EOF while parsing a value at line 1 column 0"},
    {R"({"token":"t","step":{"op":"tap"}})", "missing field `id` at line 1 column 32"},
};

TEST(Request, ReadsObjectAndArrayFormsWithExactErrors) {
  for (const auto& [line, expected] : kRequests) EXPECT_EQ(read_outcome(line), expected) << line;
}

struct TokenCase {
  std::string_view line;
  // Empty when no token can be read. The object form gives its token even with no step, but the
  // array form needs both elements: {"token":"t"} gives t, while ["t"] gives none.
  std::optional<std::string_view> token;
};

// The token is there to compare whatever the step holds; only an envelope
// that does not read has none.
constexpr TokenCase kTokens[] = {
    {R"({"token":"t","step":{"op":"fly"}})", "t"},
    {R"({"step":["undo",1],"token":"t"})", "t"},
    {R"({"token":"t"})", "t"},
    {R"({"token":"a","token":"b","step":["undo"]})", std::nullopt},
    {R"({"token":"t","step":["undo"],"token":"t"})", std::nullopt},
    {R"({"token":5,"token":"t","step":["undo"]})", std::nullopt},
    {R"({"token":"t","token":null,"step":["undo"]})", std::nullopt},
    {R"(["t",5])", "t"},
    {R"(["t\u00e9",{}])", "t\u00e9"},
    {R"({"token":5,"step":["undo"]})", std::nullopt},
    {R"({"step":["undo"]})", std::nullopt},
    {R"({"token":"t","step":{"op":})", std::nullopt},
    {R"(["t"])", std::nullopt},
    {R"(["t",["undo"],1])", std::nullopt},
    {R"([5,["undo"]])", std::nullopt},
    {R"({"token":"t","step":["undo"]} 1)", std::nullopt},
    {R"("t")", std::nullopt},
    {"", std::nullopt},
};

TEST(Request, TokenIsReadWithoutTheStep) {
  for (const auto& [line, token] : kTokens) EXPECT_EQ(read_request_token(line), token) << line;
  // The server answers a line without a token with the reader's error, so
  // every line that reads as a request has the token it was read with.
  for (const auto& [line, expected] : kRequests) {
    const std::string_view trimmed = trim_white_space(line);
    const auto request = read_request(trimmed);
    // This holds one way only: {"token":"a"} is refused as a request for want of a step, yet still
    // has a token.
    if (request) {
      EXPECT_EQ(read_request_token(trimmed), request->token) << line;
    }
  }
}

TEST(Request, NestingBeyondTheLimitIsRefused) {
  // The brackets balance and both objects are closed, so depth is the only thing wrong with the
  // line. The expectation stops before the column, which depends on where the limit is hit.
  const std::string deep = R"({"token":"t","step":{"op":"assert_value","id":"a","value":)" +
                           std::string(200, '[') + std::string(200, ']') + "}}";
  EXPECT_TRUE(read_outcome(deep).starts_with("recursion limit exceeded at line 1"));
}

std::string written(const Response& response) {
  std::string out;
  EXPECT_TRUE(write_response(response, out));
  return out;
}

TEST(Response, MembersInFixedOrderAndOptionalOnesOnlyWhenPresent) {
  Response success;
  success.ok = true;
  EXPECT_EQ(written(success), R"({"ok":true,"retryable":false,"screenshot_unsupported":false})");
  // Setting retry_soon must leave the written text unchanged.
  success.retry_soon = true;
  EXPECT_EQ(written(success), R"({"ok":true,"retryable":false,"screenshot_unsupported":false})");

  // Zero, false and a null value are set on purpose: presence decides whether an optional member
  // is written, not whether its value is truthy.
  Response full;
  full.id_evidence = {{"save_trip", EvidenceClass::Negative}};
  full.error = "e";
  full.png_base64 = "AA==";
  full.capture_revision = 0;
  full.fast_animations = false;
  full.data = orv_json::Value();
  full.memory_sample = MemorySample{};
  full.main_thread_stalled = true;
  EXPECT_EQ(written(full),
            R"({"id_evidence":[{"family":"save_trip","class":"negative"}],"ok":false,"error":"e",)"
            R"("retryable":false,"png_base64":"AA==","screenshot_unsupported":false,)"
            R"("capture_revision":0,"fast_animations":false,"data":null,)"
            R"("memory_sample":{"bytes":null,"metric":"working_set"},"main_thread_stalled":true})");

  Response data;
  // Inserted as b, a but written as a, b; 1.0 keeps its fraction, so it stays distinct from an
  // integer.
  data.data = orv_json::Object{{"b", 1.0}, {"a", -1}};
  EXPECT_EQ(written(data),
            R"({"ok":false,"retryable":false,"screenshot_unsupported":false,"data":{"a":-1,"b":1.0}})");
}

TEST(Response, ErrorTextsAreEscaped) {
  // The slash and the é pass through unescaped. A hex escape in C++ takes every hex digit after
  // it, so the character following \x01 must not be one.
  EXPECT_EQ(written(failure_response("a\"b\\c\td\x01/é")),
            R"({"ok":false,"error":"a\"b\\c\td\u0001/é","retryable":false,"screenshot_unsupported":false})");
  Response capture;
  capture.png_base64 = "A\"\n";  // not base64: escaped like any text
  EXPECT_EQ(written(capture),
            R"({"ok":false,"retryable":false,"png_base64":"A\"\n","screenshot_unsupported":false})");
  EXPECT_EQ(written(bad_token_response()),
            R"({"ok":false,"error":"bad token","retryable":false,"screenshot_unsupported":false})");
}

TEST(Response, TextThatIsNotUtf8CannotBeWritten) {
  std::string out;
  EXPECT_FALSE(write_response(failure_response("\xff"), out));
  EXPECT_EQ(kFallbackResponse.size(), 12u);
}

TEST(Response, EvidenceClassesByKind) {
  EXPECT_EQ(evidence_class(steps::Tap{}), EvidenceClass::Interaction);
  EXPECT_EQ(evidence_class(steps::AssertFocused{}), EvidenceClass::Assertion);
  EXPECT_EQ(evidence_class(steps::WaitFor{}), EvidenceClass::Observed);
  EXPECT_EQ(evidence_class(steps::AssertHidden{}), EvidenceClass::Negative);
  EXPECT_EQ(evidence_class(steps::WebEval{}), EvidenceClass::Observed);
  // An empty text still counts as given, which turns the evaluation from an observation into an
  // assertion.
  EXPECT_EQ(evidence_class(steps::WebEval{.text = ""}), EvidenceClass::Assertion);
  EXPECT_EQ(evidence_class(steps::Navigate{}), std::nullopt);
  EXPECT_EQ(evidence_class(steps::SamplePixel{}), std::nullopt);
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_white_space("\u2028\u00a0 x y\r\n\u3000"), "x y");
  EXPECT_EQ(trim_white_space("\xff "), "\xff");
  EXPECT_EQ(trim_white_space(" \u200b"), "\u200b");  // zero width space is no white space
  EXPECT_EQ(trim_white_space(""), "");
}

}  // namespace
}  // namespace orv_script_protocol
