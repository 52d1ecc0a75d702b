/*
 * Writes a response as one JSON object into the caller's string, sorts steps into evidence
 * classes, and builds the common failure responses. write_response streams the members in a fixed
 * order, leaves out optional ones that are not set, and looks for a writer failure once at the
 * end. evidence_class matches a step's op name against a table, except for WebEval, whose class
 * depends on its fields.
 */
#include "orv/script_protocol/response.hpp"

#include <array>

#include "orv/json/writer.hpp"

namespace orv_script_protocol {
namespace {

// Kinds by op name, so the table reads like the protocol's documentation.
struct KindClass {
  std::string_view op;
  EvidenceClass evidence;
};
constexpr auto I = EvidenceClass::Interaction;
constexpr auto A = EvidenceClass::Assertion;
constexpr auto O = EvidenceClass::Observed;
constexpr auto N = EvidenceClass::Negative;
// The size is fixed: a new op needs a higher count, and a count above the number of rows would
// leave entries with an empty name. An op that is not listed gets no class.
constexpr std::array<KindClass, 32> kClasses{{
    {"scroll_to", I},       {"tap", I},          {"key", I},
    {"drag", I},            {"hover", I},        {"pan", I},
    {"pinch", I},           {"rotate", I},       {"submit", I},
    {"input", I},           {"set_value", I},    {"toggle", I},
    {"select", I},          {"reorder", I},      {"expand", I},
    {"tree_move", I},       {"delete_row", I},   {"swipe_row", I},
    {"context_menu", I},    {"menu", I},         {"toolbar", I},
    {"focus", I},           {"assert_visible", A}, {"assert_text", A},
    {"assert_value", A},    {"assert_frame", A}, {"assert_displayed", A},
    {"assert_native", A},   {"assert_focused", A}, {"wait_for", O},
    {"assert_missing", N},  {"assert_hidden", N},
}};

// Captures are megabytes of base64 written while the connection's write lock
// is held. Their alphabet never needs escaping, so once a scan confirms it the
// text is copied whole instead of going through the general string escaper.
bool is_base64_text(std::string_view text) {
  // Range tests rather than a table, so the compiler can vectorise the scan.
  unsigned char bad = 0;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Setting bit 0x20 folds capitals onto small letters, and the unsigned casts make anything
    // below the range wrap to a large number. 'Q' becomes 'q', 16 places after 'a', and passes;
    // '5' wraps to 212 there, then passes as a digit.
    const unsigned char ok = (static_cast<unsigned char>((c | 0x20) - 'a') < 26) |
                             (static_cast<unsigned char>(c - '0') < 10) | (c == '+') | (c == '/') |
                             (c == '=');
    // `ok` is 0 or 1, so one bad character sets `bad` for good. There is no early exit in the
    // loop.
    bad |= static_cast<unsigned char>(ok ^ 1);
  }
  return bad == 0;
}

void write_capture(orv_json::Writer& w, std::string& out, std::string_view png_base64) {
  // Just the alphabet is tested, not length or padding. Text outside it is still written, through
  // the ordinary string path.
  if (!is_base64_text(png_base64)) {
    w.string(png_base64);
    return;
  }
  // An empty string keeps the writer's separators right; the text goes
  // between its quotes.
  w.string("");
  // `out` must be the string that `w` writes to, with the closing quote as its last character. For
  // "QUJD" that quote is dropped, the text is appended and the quote is put back.
  out.pop_back();
  out.append(png_base64);
  out.push_back('"');
}

}  // namespace

std::string_view evidence_class_name(EvidenceClass evidence) {
  constexpr std::array<std::string_view, 4> kNames{"interaction", "assertion", "observed",
                                                   "negative"};
  return kNames[static_cast<std::size_t>(evidence)];
}

std::optional<EvidenceClass> evidence_class(const Step& step) {
  // Comes before the table lookup because the op name alone cannot settle the class here.
  if (const auto* eval = std::get_if<steps::WebEval>(&step)) {
    // Checking the result asserts; evaluating alone only looks.
    return eval->contains || eval->text ? EvidenceClass::Assertion : EvidenceClass::Observed;
  }
  const std::string_view op = step_op_name(step);
  for (const auto& [name, evidence] : kClasses) {
    if (name == op) return evidence;
  }
  return std::nullopt;
}

std::expected<void, orv_json::Error> write_response(const Response& response, std::string& out) {
  orv_json::Writer w(out);
  w.begin_object();
  if (!response.id_evidence.empty()) {
    w.key("id_evidence").begin_array();
    for (const auto& evidence : response.id_evidence) {
      w.begin_object()
          .key("family")
          .string(evidence.family)
          .key("class")
          .string(evidence_class_name(evidence.evidence_class))
          .end_object();
    }
    w.end_array();
  }
  w.key("ok").boolean(response.ok);
  if (response.error) w.key("error").string(*response.error);
  w.key("retryable").boolean(response.retryable);
  if (response.png_base64) write_capture(w.key("png_base64"), out, *response.png_base64);
  w.key("screenshot_unsupported").boolean(response.screenshot_unsupported);
  if (response.capture_revision) {
    w.key("capture_revision").number(static_cast<std::uint64_t>(*response.capture_revision));
  }
  if (response.fast_animations) w.key("fast_animations").boolean(*response.fast_animations);
  if (response.data) w.key("data").value(*response.data);
  // Two kinds of absence differ: with no sample the member is left out, while a sample without a
  // byte count writes "bytes" as null and still names its metric.
  if (response.memory_sample) {
    w.key("memory_sample").begin_object().key("bytes");
    if (response.memory_sample->bytes) {
      w.number(*response.memory_sample->bytes);
    } else {
      w.null();
    }
    w.key("metric").string(response.memory_sample->metric).end_object();
  }
  // Written only when set, unlike `ok` and `retryable`, which appear either way.
  if (response.main_thread_stalled) w.key("main_thread_stalled").boolean(true);
  w.end_object();
  // By now `out` already holds the text written so far, so on an error the caller must not send
  // it.
  if (!w.ok()) return std::unexpected(orv_json::Error{"response text is not valid UTF-8"});
  return {};
}

// Only the error is filled in; the other members keep the initial values that Response gives them.
Response failure_response(std::string message) {
  Response response;
  response.error = std::move(message);
  return response;
}

Response bad_request_response(std::string_view reason) {
  return failure_response("bad request: " + std::string(reason));
}

Response bad_token_response() { return failure_response("bad token"); }

}  // namespace orv_script_protocol
