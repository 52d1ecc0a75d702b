#pragma once
// Writing a step back to the JSON model, and copying steps into the records
// of a script document. The written object reads back to the same step.

#include <expected>
#include <span>
#include <vector>

#include "orv/json/error.hpp"
#include "orv/json/value.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script_protocol {

// The object with "op" and one member per field (absent options as null),
// members in name order. Three members are left out rather than written
// false or null: `if_present` of "select", `native` of "nav_back" and
// `timeout_secs` of "screenshot". It does not fail for any step; the result
// type leaves callers one place to state that invariant.
std::expected<orv_json::Object, orv_json::Error> serialize_step(const Step& step);

// A step of a script document with the members carried beside it.
struct ScriptStep {
  Step step{};
  orv_json::Object extra{};
  friend bool operator==(const ScriptStep&, const ScriptStep&) = default;
};

// Deep copies, in order, each with an empty `extra`.
std::vector<ScriptStep> clone_steps(std::span<const Step> steps);

}  // namespace orv_script_protocol
