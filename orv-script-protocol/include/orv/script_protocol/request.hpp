#pragma once
// One request line: the client's token and one step, as an object
// {"token":...,"step":...} in any member order or as the array [token, step].

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "orv/script_protocol/step.hpp"
#include "orv/script_protocol/step_read.hpp"

namespace orv_script_protocol {

struct Request {
  std::string token{};
  Step step{};
  friend bool operator==(const Request&, const Request&) = default;
};

// Reads exactly one JSON value from the trimmed line; the token is returned
// as sent, for the caller to compare. Messages end in " at line L column C".
std::expected<Request, ReadError> read_request(std::string_view line);

// The token of a trimmed request line, read without interpreting its step,
// which only has to be well-formed JSON: the server compares it before any
// step of a stranger is read. None when the envelope itself does not read
// (read_request then says why), as when the token is given twice.
std::optional<std::string> read_request_token(std::string_view line);

}  // namespace orv_script_protocol
