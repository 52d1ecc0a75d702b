#pragma once
// The few ways the screens dress their labels and buttons: a text style,
// an optional weight and colour, headings, and the two button styles.

#include <cstdint>
#include <functional>
#include <optional>

#include "orv/core/ambient/window_ambient.hpp"
#include "orv/pieces/decorators/layout_decorators.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/containers/scroll.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/image.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/spec/color/color_ref.hpp"

namespace orv_travel::view {

using orv_pieces::AnyPiece;
using orv_pieces::PieceBuilder;
using orv_pieces::leaves::ButtonPiece;
using orv_pieces::leaves::LabelPiece;
using orv_pieces::sources::TextSource;

// The weight override standing for 700.
inline constexpr std::uint8_t kBold = 6;
// The ordinary button and the accent-styled save button.
inline constexpr std::uint8_t kButtonStyle = 4;
inline constexpr std::uint8_t kAccentButtonStyle = 5;

inline orv_spec::ColorRef primary_text() { return orv_spec::ColorRef::role(orv_spec::ThemeRole::PrimaryText); }
inline orv_spec::ColorRef secondary_text() { return orv_spec::ColorRef::role(orv_spec::ThemeRole::SecondaryText); }
// The teal of the collection line and the saved trip's first line.
inline orv_spec::ColorRef teal_pair() {
  return orv_spec::LightDark{{22.0 / 255.0, 108.0 / 255.0, 104.0 / 255.0, 1.0},
                             {141.0 / 255.0, 210.0 / 255.0, 197.0 / 255.0, 1.0}};
}

inline LabelPiece label(TextSource text, std::uint8_t style, std::optional<orv_spec::ColorRef> color = std::nullopt,
                        std::optional<std::uint8_t> weight = std::nullopt) {
  LabelPiece piece(std::move(text));
  orv_core::tree::LabelFont font;
  font.style = orv_spec::FontSpec::named(style);
  font.weight = weight;
  piece.font(std::move(font));
  if (color) piece.color(*color);
  return piece;
}

// A sentence: where the window is too narrow for it, it goes on over more
// lines instead of ending in an ellipsis the reader cannot get past.
inline LabelPiece note(TextSource text, std::uint8_t style, std::optional<orv_spec::ColorRef> color = std::nullopt,
                       std::optional<std::uint8_t> weight = std::nullopt) {
  LabelPiece piece = label(std::move(text), style, color, weight);
  piece.wrap();
  return piece;
}

// A bold label in the primary colour, announced as a heading of `level`;
// like a sentence, a long one goes on over more lines.
inline PieceBuilder<LabelPiece> heading(TextSource text, std::uint8_t style, std::uint8_t level) {
  return orv_pieces::dress(note(std::move(text), style, primary_text(), kBold))
      .wrap(orv_pieces::decorators::accessibility_role(orv_spec::AccessRole::Heading, level));
}

inline PieceBuilder<ButtonPiece> button(TextSource title, std::function<void()> action,
                                        std::uint8_t style = kButtonStyle) {
  ButtonPiece piece(std::move(title));
  piece.base_style.kind = style;
  piece.action = std::move(action);
  return orv_pieces::dress(std::move(piece));
}

// Dresses a boxed piece, which a builder cannot hold: each wrapper in turn,
// the first one innermost.
template <class... Wrappers>
AnyPiece wrap_all(AnyPiece piece, Wrappers&&... wrappers) {
  ((piece = orv_pieces::PieceWrapper(std::forward<Wrappers>(wrappers))(std::move(piece))), ...);
  return piece;
}

// A city photo at 16:9, growing both ways.
inline PieceBuilder<orv_pieces::leaves::ImagePiece> photo(std::string asset) {
  orv_pieces::leaves::ImagePiece image;
  image.aspect_ratio = 16.0 / 9.0;
  image.source = orv_pieces::leaves::ImageSource::named(std::move(asset));
  return orv_pieces::dress(std::move(image)).expand(2);
}

// The wide photo at the top of the discover and saved screens: its height
// follows the window, on a background without paint or rounding.
inline PieceBuilder<orv_pieces::leaves::ImagePiece> banner_photo(std::string asset, double (*height)()) {
  return photo(std::move(asset))
      .size(std::nullopt, orv_pieces::sources::NumberSource::computed(height))
      .background(orv_pieces::decorators::StyleSource(orv_core::tree::ContainerStyle{}), false);
}

inline orv_pieces::containers::ScrollPiece scroll(AnyPiece content) {
  orv_pieces::containers::ScrollPiece piece;
  piece.content = std::move(content);
  return piece;
}

// Insets of the window's top safe area above a screen, nothing elsewhere.
inline orv_pieces::decorators::InsetsSource below_safe_area_top() {
  return orv_pieces::decorators::InsetsSource::computed(
      [] { return orv_core::EdgeInsets{orv_core::ambient::current_safe_area().top, 0, 0, 0}; });
}

}  // namespace orv_travel::view
