#pragma once
// The recorded script document: YAML whose key "flow" lists the steps, each a
// one-member mapping from its op name to its non-null members in name order.
//
// Layout the action recorder relies on when it adds label comments: every
// step begins exactly one line that starts with "- " at the first column, no
// other line does, and each scalar member stands on its own line beginning,
// after its indentation, with the member name and ":".

#include <span>
#include <string>

#include "orv/json/value.hpp"
#include "orv/script_protocol/step.hpp"
#include "orv/script_protocol/step_write.hpp"

namespace orv_script_protocol {

struct ScriptDocument {
  std::vector<ScriptStep> steps{};
  orv_json::Object header{};  // further top-level members beside "flow"
  bool stop_on_failure = false;  // writes "on_failure": "stop"
};

// The recorder's document of plain steps: no header, no extra members.
std::string steps_to_yaml(std::span<const Step> steps);
std::string script_document_to_yaml(const ScriptDocument& document);

// {op: members} with null members dropped (unless named in `extra`), or
// {op: null} when no member is left.
orv_json::Value step_to_yaml_form(const ScriptStep& step);
// The step's members, "op" included, over its extra members.
orv_json::Object script_step_to_json(const ScriptStep& step);
// serialize_step as an object; stops the program should that ever fail.
orv_json::Object step_to_json_object(const Step& step);

}  // namespace orv_script_protocol
