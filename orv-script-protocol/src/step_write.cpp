/*
 * Turns steps into other shapes: `serialize_step` writes one as a flat JSON object, its name under
 * "op" and its fields as the descriptor of its kind lists them, and `clone_steps` copies plain
 * steps into script steps.
 */
#include "orv/script_protocol/step_write.hpp"

#include "descriptor.hpp"

namespace orv_script_protocol {

std::expected<orv_json::Object, orv_json::Error> serialize_step(const Step& step) {
  orv_json::Object object;
  object.emplace("op", step_op_name(step));
  std::visit(
      [&]<typename Kind>(const Kind& record) {
        steps::for_each_field<Kind>([&](const auto& field, auto) {
          using F = std::remove_cvref_t<decltype(field)>;
          using Form = typename F::form;
          const auto& value = record.*F::member;
          // Only these two rules leave a member out; a field under another rule is written
          // whatever its value.
          if constexpr (F::rule == FieldRule::OmitFalse) {
            if (!value) return true;
          } else if constexpr (F::rule == FieldRule::OmitNone) {
            if (!value.has_value()) return true;
          }
          object.insert_or_assign(std::string(field.name), Form::write(value));
          return true;
        });
      },
      step);
  return object;
}

std::vector<ScriptStep> clone_steps(std::span<const Step> steps) {
  std::vector<ScriptStep> copies;
  copies.reserve(steps.size());
  // A copied step starts with no extra members.
  for (const Step& step : steps) copies.push_back({step, {}});
  return copies;
}

}  // namespace orv_script_protocol
