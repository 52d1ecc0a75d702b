#pragma once
// The single-line text input. Its node's text follows a binding in both
// directions: a text signal that receives every edit as the user types, or a
// number that receives the typed text only when it is committed (submit,
// focus lost, the field's scope ending), read and clamped. A committed number
// whose text reads otherwise than what was typed is shown as the value's
// text; text that gives no number stays until the value next changes.
//
// The field tells the user's own edits from program writes by an echo of
// the last edit: a display text equal to it is sent marked as coming from the
// edit, which the backend leaves alone so the caret stays where it is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "orv/pieces/inputs/number_value.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::inputs {

struct TextFieldPiece {
  // Each notification of `trigger` selects the character range `range`
  // answers, clamped to the text.
  struct SelectRequest {
    orv_reactive::Trigger trigger;
    std::shared_ptr<const std::function<std::pair<std::uint64_t, std::uint64_t>()>> range;
  };
  using Binding = std::variant<orv_reactive::Signal<std::string>, NumberValueSpec>;

  explicit TextFieldPiece(Binding value) : value(std::move(value)) {}

  std::optional<sources::TextSource> placeholder;
  std::optional<std::string> aux_text_a;  // carried into the creation record unread
  std::optional<std::string> aux_text_b;
  std::optional<std::uint32_t> max_length;  // characters, enforced here
  Binding value;
  std::function<void()> on_submit;  // called after a submit has committed
  sources::FlagSource secure{0};
  sources::FlagSource read_only{0};
  sources::FlagSource enabled{1};
  std::optional<SelectRequest> select_request;
  bool plain = false;
  bool style_flag = false;
  std::uint8_t alignment = 0;  // 0 leading, 1 centred, 2 trailing
  std::uint8_t option_byte = 0;
  std::uint8_t keyboard_kind = 0;  // 0 to 11, the backend's keyboard kinds

  NodeId build(BuildCtx ctx) &&;
};

// The text cut to its first `max_length` characters (whole UTF-8 sequences),
// or none when it is no longer than that.
std::optional<std::string> cut_to_characters(std::string_view text, std::uint32_t max_length);

}  // namespace orv_pieces::inputs
