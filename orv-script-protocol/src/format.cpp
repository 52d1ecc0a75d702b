/*
 * Turns steps and whole script documents into JSON objects and YAML text. Each step is serialized
 * flat, merged over its extra members, then reshaped so that its op name becomes the only key; the
 * reshaped steps form the `flow` list that the YAML writer receives. A step or document that
 * cannot be written is treated as a broken invariant and panics.
 */
#include "orv/script_protocol/format.hpp"

#include "orv/base/panic.hpp"
#include "yaml_writer.hpp"

namespace orv_script_protocol {

using orv_json::Array;
using orv_json::Object;
using orv_json::Value;

Object step_to_json_object(const Step& step) {
  auto object = serialize_step(step);
  if (!object) orv::panic("orvscript step serializes as JSON");
  return std::move(*object);
}

Object script_step_to_json(const ScriptStep& step) {
  Object merged = step.extra;
  // The step's own `native` decides; an extra one would override its omission.
  if (std::holds_alternative<steps::NavBack>(step.step)) merged.erase("native");
  // Runs after the extras are copied, so on a shared name the step's own value wins.
  for (auto& [name, value] : step_to_json_object(step.step)) {
    merged.insert_or_assign(name, std::move(value));
  }
  return merged;
}

Value step_to_yaml_form(const ScriptStep& step) {
  Object members = script_step_to_json(step);
  members.erase("op");
  // Absent options arrive as nulls and are dropped, but a name also present in `extra` stays, even
  // as null.
  erase_if(members, [&](const auto& member) {
    return member.second.is_null() && !step.extra.contains(member.first);
  });
  // A step left without members gets a null body, not an empty object.
  Value body = members.empty() ? Value() : Value(std::move(members));
  return Object{{std::string(step_op_name(step.step)), std::move(body)}};
}

std::string script_document_to_yaml(const ScriptDocument& document) {
  Object top = document.header;
  // The flag alone decides this member; a value in the header never survives.
  top.erase("on_failure");
  if (document.stop_on_failure) top.insert_or_assign("on_failure", "stop");
  Array flow;
  flow.reserve(document.steps.size());
  for (const ScriptStep& step : document.steps) flow.push_back(step_to_yaml_form(step));
  top.insert_or_assign("flow", std::move(flow));
  auto text = yaml::write(Value(std::move(top)));
  if (!text) orv::panic("JSON orvscript document serializes as YAML");
  return std::move(*text);
}

std::string steps_to_yaml(std::span<const Step> steps) {
  return script_document_to_yaml(ScriptDocument{clone_steps(steps), {}, false});
}

}  // namespace orv_script_protocol
