#pragma once
// The answer to one request, written as one compact JSON line with its
// members in a fixed order. Optional members are left out when empty.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/json/error.hpp"
#include "orv/json/value.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script_protocol {

enum class EvidenceClass : std::uint8_t { Interaction, Assertion, Observed, Negative };
std::string_view evidence_class_name(EvidenceClass evidence);
// The class a successful step of this kind gives its first element
// identifier; none for kinds that carry no evidence.
std::optional<EvidenceClass> evidence_class(const Step& step);

struct IdEvidence {
  std::string family{};
  EvidenceClass evidence_class = EvidenceClass::Interaction;
  friend bool operator==(const IdEvidence&, const IdEvidence&) = default;
};

struct MemorySample {
  std::optional<std::uint64_t> bytes{};  // none when the reading failed
  std::string metric = "working_set";
  friend bool operator==(const MemorySample&, const MemorySample&) = default;
};

struct Response {
  std::vector<IdEvidence> id_evidence{};
  bool ok = false;
  std::optional<std::string> error{};
  bool retryable = false;
  std::optional<std::string> png_base64{};
  bool screenshot_unsupported = false;
  std::optional<std::uint32_t> capture_revision{};
  std::optional<bool> fast_animations{};
  std::optional<orv_json::Value> data{};
  std::optional<MemorySample> memory_sample{};
  bool main_thread_stalled = false;
  // For the step runner only, never written: retry after 16 ms, not 100 ms.
  bool retry_soon = false;
};

// Appends the response's compact JSON text (no line terminator). Fails only
// for a text that is not valid UTF-8; `out` must then be discarded.
std::expected<void, orv_json::Error> write_response(const Response& response, std::string& out);

// Sent in place of a response that cannot be written.
inline constexpr std::string_view kFallbackResponse = R"({"ok":false})";

// A failure detected by the server itself: ok, retryable and
// screenshot_unsupported false and nothing else but the message.
Response failure_response(std::string message);
// The answer to an unreadable request: "bad request: " and the reader's message.
Response bad_request_response(std::string_view reason);
Response bad_token_response();

}  // namespace orv_script_protocol
