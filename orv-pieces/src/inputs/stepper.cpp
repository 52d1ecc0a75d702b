#include "orv/pieces/inputs/stepper.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "orv/base/number.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/element_id/keyed.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/element_ids.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/inputs/number_bounds.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/spec/key_input.hpp"
#include "built_text_field.hpp"

namespace orv_pieces::inputs {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using orv_reactive::Signal;

namespace {

struct Bounds {
  double minimum;
  double maximum;

  double clamp(double value) const {
    check_bounds(minimum, maximum);
    return clamp_to_bounds(value, minimum, maximum);
  }
  // NaN never reaches the bound number: it would sit outside the range. An
  // infinity is brought to a bound.
  void write(const Signal<double>& value, double number) const {
    if (std::isnan(number)) return;
    value.set(clamp(number));
  }
};

std::optional<double> parse_typed(std::string_view text) {
  return orv::number::parse_double(orv::utf8::trim_white_space(text),
                                   {.allow_plus = true, .allow_inf_nan = true});
}

// The text a stepper event carries, when it is one a stepper reads as typed.
const std::string* typed_text(const NativeEvent& event) {
  if (event.kind == event_kind::text_changed) return event.payload_as<std::string>();
  if (event.kind == event_kind::custom) {
    const auto* custom = event.payload_as<tree::CustomEvent>();
    if (custom && (custom->name.empty() || custom->name == "stepper:value")) return &custom->value;
  }
  return nullptr;
}

const double* reported_number(const NativeEvent& event) {
  if (event.kind != event_kind::value_changed && event.kind != event_kind::value_committed)
    return nullptr;
  return event.payload_as<double>();
}

void show_value(NodeId node, double value, std::uint32_t decimals) {
  shell::tree_set_value(node, value, decimals);
  shell::after_backend_call();
}

NodeId build_native(StepperPiece piece, BuildCtx ctx) {
  const Bounds bounds{piece.minimum, piece.maximum};
  const double clamped = bounds.clamp(piece.value.get_untracked());
  const NodeId node = build_native_node(
      ctx, "orv.piece.stepper",
      AnyValue::of(tree::StepperProps{clamped, piece.minimum, piece.maximum, piece.step, piece.decimals}));
  if (!piece.id.text.empty()) std::move(set_element_id_hook(std::move(piece.id)))(node);
  show_value(node, clamped, piece.decimals);

  const auto sent = std::make_shared<std::optional<double>>(clamped);
  bind_effect<double>(
      [value = piece.value, bounds] { return bounds.clamp(value.get()); },
      [node, decimals = piece.decimals](double shown) {
        send_input_update(node, AnyValue::of(tree::StepperUpdate{shown}));
        show_value(node, shown, decimals);
      },
      sent);
  bind_node_handler(node, [value = piece.value, bounds, sent](const NativeEvent& event) {
    std::optional<double> number;
    if (const double* reported = reported_number(event)) number = *reported;
    else if (const std::string* text = typed_text(event)) number = parse_typed(*text);
    if (!number || std::isnan(*number)) return;
    // The control shows what the user set: unless that is what it was last
    // sent, the value effect puts it on the value the turn leaves, clamped
    // or written back by the application.
    if (*sent != *number) sent->reset();
    bounds.write(value, *number);
  });
  return node;
}

// How far a key event moves the number: plain up and down arrows, pressed
// or held, step it as the buttons do; anything else does not.
double arrow_steps(const NativeEvent& event) {
  if (event.kind != event_kind::key) return 0;
  const auto* key = event.payload_as<tree::KeyEvent>();
  if (!key || key->phase == 2 || key->modifiers != 0) return 0;
  const auto code = static_cast<orv_spec::KeyCode>(key->key & 0xFF);
  return code == orv_spec::KeyCode::ArrowUp ? 1 : code == orv_spec::KeyCode::ArrowDown ? -1 : 0;
}

// The composed stepper's number field: a text field, then a second handler
// that shows the value's text again on a commit that wrote nothing, so an
// unreadable entry does not stay on screen (a readable one the field shows
// as the value itself), and that steps the number on the vertical arrows.
struct StepperValueField {
  NumberValueSpec spec;
  double step;
  std::shared_ptr<std::optional<NodeId>> slot;

  NodeId build(BuildCtx ctx) && {
    TextFieldPiece field(spec);
    field.alignment = 1;
    const auto [node, commit_entry] = build_text_field(std::move(field), ctx);
    // The arrows only: Escape still closes a cover or sheet holding it.
    orv_spec::key_set_add_arrows(node.key());
    // What was typed since the last commit, for the commit to tell whether
    // the field has shown the value already.
    auto typed = std::make_shared<std::optional<std::string>>();
    bind_node_handler(node, [spec = spec, step = step, node, commit_entry, typed](const NativeEvent& event) {
      const Bounds bounds{spec.minimum, spec.maximum};
      if (const double* number = reported_number(event)) return bounds.write(spec.value, *number);
      if (event.kind == event_kind::text_changed) {
        if (const auto* text = event.payload_as<std::string>()) *typed = *text;
        return;
      }
      if (const double steps = arrow_steps(event)) {
        // The field commits what was typed as a submit does, and drops it,
        // so the step goes from it and the field shows where it lands; an
        // unreadable entry left on screen goes at the next commit.
        typed->reset();
        commit_entry();
        return bounds.write(spec.value, spec.value.get_untracked() + steps * step);
      }
      const bool committed =
          event.kind == event_kind::submit ||
          (event.kind == event_kind::focus_changed && event.payload_as<std::uint8_t>() &&
           *event.payload_as<std::uint8_t>() == 0);
      if (!committed) return;
      // A readable entry the field has shown as the value already.
      const auto entry = std::exchange(*typed, std::nullopt);
      if (entry && spec.read_text(*entry)) return;
      const std::string text = orv_reactive::untrack([&] { return stepper_value_text(spec); });
      send_input_update(node, AnyValue::of(tree::TextFieldUpdate{tree::TextFieldUpdate::SetText{text, false}}));
    });
    *slot = node;
    return node;
  }
};

AnyPiece step_button(const char* message, std::uint8_t icon, ElementIdText id,
                     std::function<void()> action) {
  // Computed, so the title (and the name a screen reader gives the button)
  // follows a language chosen while the stepper is shown.
  leaves::ButtonPiece button{sources::TextSource::computed([message] { return orv_localization::translate(message); })};
  button.icon = sources::Source<tree::ButtonIcon>(tree::ButtonIcon{icon});
  button.base_style.kind = 7;
  button.action = std::move(action);
  return dress(std::move(button)).id(std::move(id));
}

NodeId build_composed(StepperPiece piece, BuildCtx ctx) {
  const auto decrement_id =
      orv_core::element_id::element_id_keyed(piece_declaration("stepper_decrement"), piece.id.text);
  const auto increment_id =
      orv_core::element_id::element_id_keyed(piece_declaration("stepper_increment"), piece.id.text);
  const NumberValueSpec spec{piece.value, piece.minimum, piece.maximum, piece.format, piece.decimals};
  auto slot = std::make_shared<std::optional<NodeId>>();

  const auto stepped = [value = piece.value, bounds = Bounds{piece.minimum, piece.maximum}](double by) {
    // Not snapped to a grid: the last step reaches a bound by clamping.
    return [value, bounds, by] { bounds.write(value, value.get_untracked() + by); };
  };
  auto field = dress(StepperValueField{spec, piece.step, slot});
  if (!piece.id.text.empty()) field = std::move(field).id(std::move(piece.id));
  containers::RowPiece row;
  row.items = containers::children(
      step_button("orv_stepper_decrement", 1, {decrement_id.text, decrement_id.declaration},
                  stepped(-piece.step)),
      std::move(field).size(56.0, std::nullopt),
      step_button("orv_stepper_increment", 0, {increment_id.text, increment_id.declaration},
                  stepped(piece.step)));
  row.spacing = 4;
  row.alignment = 1;
  const NodeId node = std::move(row).build(ctx);
  shell::tree_redirect_to_field(node, *slot);
  shell::after_backend_call();
  return node;
}

}  // namespace

bool stepper_is_composed(std::uint8_t mode, bool formatted) {
  if (formatted || mode == StepperPiece::Composed) return true;
  return mode != StepperPiece::NativeUnlessFormatted && stepper_support() != Support::Supported;
}

NodeId StepperPiece::build(BuildCtx ctx) && {
  return stepper_is_composed(mode, format.has_value()) ? build_composed(std::move(*this), ctx)
                                                       : build_native(std::move(*this), ctx);
}

}  // namespace orv_pieces::inputs
