#pragma once
// Reads a step from JSON text and describes the outcome as one line: the
// written form of the step, or the error message without its position, so a
// table row shows both the input and everything that came of it.

#include <string>
#include <string_view>

#include "orv/json/reader.hpp"
#include "orv/json/writer.hpp"
#include "orv/script_protocol/step_read.hpp"
#include "orv/script_protocol/step_write.hpp"

namespace orv_script_protocol::testing {

// A row of a table of such outcomes.
struct OutcomeCase {
  std::string_view input;
  std::string_view expected;  // the written step, or the error message
};

inline std::string without_position(std::string message) {
  const std::size_t at = message.rfind(" at line ");
  return at == std::string::npos ? message : message.substr(0, at);
}

inline std::string written(const Step& step) {
  return *orv_json::to_json(*serialize_step(step));
}

inline std::string outcome(std::string_view text) {
  orv_json::Reader reader(text);
  auto step = read_step(reader);
  if (!step) return without_position(step.error().message);
  return written(*step);
}

}  // namespace orv_script_protocol::testing
