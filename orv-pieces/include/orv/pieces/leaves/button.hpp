#pragma once
// The button piece: a native push button with a title, an optional icon
// and a style, calling its action on a click while enabled. A button given
// content of its own is composed instead: a container holding the content
// (dimmed while pressed or disabled) and an invisible native button over
// it that takes the clicks and stands for the container.

#include <cstdint>
#include <functional>
#include <optional>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::leaves {

using orv_core::tree::ButtonIcon;
using orv_core::tree::ButtonStyle;
using sources::ColorSource;
using sources::FlagSource;
using sources::Source;
using sources::TextSource;

struct ButtonPiece {
  TextSource title;
  std::optional<Source<ButtonIcon>> icon;
  std::optional<ColorSource> tint;  // of the title and icon
  std::optional<Source<ButtonStyle>> style_override;
  ButtonStyle base_style{};  // kind 3
  AnyPiece content;          // present: the composed form
  std::function<void()> action;
  FlagSource enabled{1};
  FlagSource selected{0};
  std::uint8_t content_style = 0;  // 1: the icon alone when there is one
  std::uint8_t option_a = 0;
  std::uint8_t option_b = 0;

  ButtonPiece() = default;
  explicit ButtonPiece(TextSource title) : title(std::move(title)) {}
  // A button showing `content` in place of a title.
  static ButtonPiece with_content(AnyPiece content, std::function<void()> action) {
    ButtonPiece button;
    button.content = std::move(content);
    button.action = std::move(action);
    return button;
  }

  ButtonPiece on_click(std::function<void()> f) && { return set(&ButtonPiece::action, std::move(f)); }
  ButtonPiece enabled_when(FlagSource f) && { return set(&ButtonPiece::enabled, std::move(f)); }
  ButtonPiece selected_when(FlagSource f) && { return set(&ButtonPiece::selected, std::move(f)); }
  ButtonPiece with_icon(Source<ButtonIcon> i) && {
    icon = std::move(i);
    return std::move(*this);
  }
  ButtonPiece styled(Source<ButtonStyle> s) && {
    style_override = std::move(s);
    return std::move(*this);
  }
  ButtonPiece tinted(ColorSource c) && {
    tint = std::move(c);
    return std::move(*this);
  }

  NodeId build(BuildCtx ctx) &&;

 private:
  template <class Field, class Value>
  ButtonPiece set(Field ButtonPiece::*field, Value value) {
    this->*field = std::move(value);
    return std::move(*this);
  }
};

// How opaque a composed button shows its content: 0.45 disabled, 0.65
// pressed, 1.0 otherwise. Both inputs are read tracked.
double button_opacity(const orv_reactive::Signal<bool>& pressed, const FlagSource& enabled);

}  // namespace orv_pieces::leaves
