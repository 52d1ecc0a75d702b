#include "orv/pieces/inputs/text_field.hpp"

#include "orv/base/utf8.hpp"
#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/contexts.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/enabled_effect.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/sources/bind_text_source.hpp"
#include "orv/reactive/poster.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/spec/text_range.hpp"
#include "built_text_field.hpp"

namespace orv_pieces::inputs {

namespace tree = orv_core::tree;
namespace shell = orv_core::shell;
using tree::TextFieldUpdate;
using TextCell = std::shared_ptr<std::optional<std::string>>;

namespace {

// Where the two bindings differ.
struct BindingOps {
  TextFieldPiece::Binding binding;

  std::string display_text() const {
    if (const auto* text = std::get_if<orv_reactive::Signal<std::string>>(&binding))
      return text->get();
    return stepper_value_text(std::get<NumberValueSpec>(binding));
  }
  bool is_text() const { return std::holds_alternative<orv_reactive::Signal<std::string>>(binding); }
  void live_input(std::string edited) const {
    if (const auto* text = std::get_if<orv_reactive::Signal<std::string>>(&binding))
      text->set(std::move(edited));
  }
  // A text binding writes the text again, so its subscribers hear the commit.
  // True when a value was written.
  bool commit(const std::string& typed) const {
    if (const auto* text = std::get_if<orv_reactive::Signal<std::string>>(&binding)) {
      text->set(typed);
      return true;
    }
    return std::get<NumberValueSpec>(binding).commit_text(typed);
  }
  // The text binding already holds every edit; the number keeps what was typed.
  void scope_ended(const std::string& pending) const {
    if (std::holds_alternative<NumberValueSpec>(binding)) commit(pending);
  }
};

void send_text(NodeId node, TextFieldUpdate::SetText set) {
  send_input_update(node, AnyValue::of(TextFieldUpdate{std::move(set)}));
}

void set_options(NodeId node, const tree::TextOptions& options) {
  shell::tree_set_secure(node, AnyValue::of(options));
  shell::after_backend_call();
}

// The field's shared cells: the user's last edit (for the value effect to
// recognise), the edit not yet committed, and the text the value effect
// last sent or built the node with (none once the user's typing may have
// left the control showing another).
struct FieldCells {
  TextCell echo = std::make_shared<std::optional<std::string>>();
  TextCell pending = std::make_shared<std::optional<std::string>>();
  TextCell applied;
};

// The control shows what was typed. A commit that wrote leaves the value
// effect to show the text the turn leaves: a committed number can read
// differently ("42" in a field up to 9, "5.0" for 5), and an effect of the
// application's can write back the value shown before the typing. Text
// that gives no number stays on screen.
void commit_pending(const BindingOps& ops, const FieldCells& cells) {
  const auto typed = std::exchange(*cells.pending, std::nullopt);
  if (!typed) return;
  if (!ops.commit(*typed)) return;
  if (*cells.applied != *typed) cells.applied->reset();
}

}  // namespace

std::optional<std::string> cut_to_characters(std::string_view text, std::uint32_t max_length) {
  std::size_t pos = 0;
  for (std::uint32_t kept = 0; kept < max_length && pos < text.size(); ++kept)
    orv::utf8::decode(text, pos);
  if (pos >= text.size()) return std::nullopt;
  return std::string(text.substr(0, pos));
}

NodeId TextFieldPiece::build(BuildCtx ctx) && { return build_text_field(std::move(*this), ctx).node; }

BuiltTextField build_text_field(TextFieldPiece piece, BuildCtx ctx) {
  const BindingOps ops{std::move(piece.value)};
  const std::string shown = orv_reactive::untrack([&] { return ops.display_text(); });

  tree::TextFieldProps props;
  props.text = shown;
  if (piece.placeholder) props.placeholder = piece.placeholder->get_untracked();
  std::optional<sources::TextSource> field_label = claim_field_label();
  if (field_label) props.field_label = field_label->get_untracked();
  props.aux_text_a = std::move(piece.aux_text_a);
  props.aux_text_b = std::move(piece.aux_text_b);
  props.enabled = piece.enabled.get_untracked();
  props.plain = piece.plain;
  props.style_flag = piece.style_flag;
  props.alignment = piece.alignment;
  const std::string placeholder = props.placeholder;
  const std::string field_label_text = props.field_label;
  const NodeId node = build_native_node(ctx, "orv.text_field", AnyValue::of(std::move(props)));

  piece_enabled_effect(node, piece.enabled,
                       [](bool on) { return AnyValue::of(TextFieldUpdate{TextFieldUpdate::Enabled{on}}); });

  const tree::TextOptions options{piece.max_length ? 1u : 0u,       piece.max_length.value_or(0),
                                  piece.secure.get_untracked() != 0, piece.read_only.get_untracked() != 0,
                                  piece.option_byte,                 piece.keyboard_kind};
  // Only a field that asks for something hands options over at all.
  if (options != tree::TextOptions{}) set_options(node, options);
  if (piece.secure.is_computed() || piece.read_only.is_computed()) {
    bind_effect<tree::TextOptions>(
        [options, secure = piece.secure, read_only = piece.read_only] {
          tree::TextOptions now = options;
          now.secure = secure.get() != 0;
          now.read_only = read_only.get() != 0;
          return now;
        },
        [node](const tree::TextOptions& changed) { set_options(node, changed); }, options);
  }

  const FieldCells cells{.applied = std::make_shared<std::optional<std::string>>(shown)};
  bind_effect<std::string>(
      [ops] { return ops.display_text(); },
      [node, cells](const std::string& text) {
        const auto last_edit = std::exchange(*cells.echo, std::nullopt);
        const bool from_edit = last_edit && *last_edit == text;
        // A change that did not come from typing discards the uncommitted text.
        if (!from_edit) cells.pending->reset();
        send_text(node, {text, from_edit});
      },
      cells.applied);

  orv_reactive::Scope::current().on_cleanup([ops, pending = cells.pending] {
    if (auto typed = std::exchange(*pending, std::nullopt)) ops.scope_ended(*typed);
  });

  bind_node_handler(node, [ops, node, cells, max_length = piece.max_length,
                           on_submit = std::move(piece.on_submit)](const NativeEvent& event) {
    if (event.kind == event_kind::text_changed) {
      const auto* text = event.payload_as<std::string>();
      if (!text) return;
      std::string edited = *text;
      if (max_length) {
        if (auto cut = cut_to_characters(edited, *max_length)) {
          edited = std::move(*cut);
          send_text(node, {edited, false});
        }
      }
      *cells.echo = edited;
      *cells.pending = edited;
      // The control shows the edit: a turn that writes the text back to what
      // was shown before must still reach it.
      if (ops.is_text()) cells.applied->reset();
      ops.live_input(std::move(edited));
    } else if (event.kind == event_kind::submit) {
      commit_pending(ops, cells);
      if (on_submit) on_submit();
    } else if (event.kind == event_kind::focus_changed) {
      const auto* gained = event.payload_as<std::uint8_t>();
      if (gained && *gained == 0) commit_pending(ops, cells);
    }
  });

  if (piece.placeholder) {
    sources::bind_text_source(std::move(*piece.placeholder), placeholder, node, false, [](const std::string& text) {
      return AnyValue::of(TextFieldUpdate{TextFieldUpdate::Placeholder{text}});
    });
  }
  if (field_label) {
    sources::bind_text_source(std::move(*field_label), field_label_text, node, false, [](const std::string& text) {
      return AnyValue::of(TextFieldUpdate{TextFieldUpdate::FieldLabel{text}});
    });
  }

  if (piece.select_request) {
    orv_reactive::Effect::create(
        [request = std::move(*piece.select_request), ops, node, scope = orv_reactive::Scope::current(),
         armed = false]() mutable {
          request.trigger.track();
          if (!std::exchange(armed, true) || !scope.is_alive()) return;
          orv_reactive::untrack([&] {
            const auto [want_start, want_end] = (*request.range)();
            const auto [start, end] =
                orv_spec::clamp_char_range(want_start, want_end, ops.display_text());
            // After the current drain, so the selection applies to the text the
            // value effect has just pushed.
            orv_reactive::post_to_main([node, start, end] {
              send_input_update(node, AnyValue::of(TextFieldUpdate{TextFieldUpdate::Select{start, end}}));
            });
          });
        },
        EffectOrder::late);
  }
  return {node, [ops, cells] { commit_pending(ops, cells); }};
}

}  // namespace orv_pieces::inputs
