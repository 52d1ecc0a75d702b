#pragma once
// A cover presents a piece over its window's content, or as a sheet, while a
// bound text says what to present. A text builds the content for it and
// shows the "orv.cover" element; no text hides the element, and the content
// goes once the backend reports the cover hidden. A routed cover registers a
// router, so a link can present it and a back step dismiss it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "orv/pieces/piece.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/spec/color/color_ref.hpp"

namespace orv_pieces::nav {

using Presented = orv_reactive::Signal<std::optional<std::string>>;

// What a shown cover provides to its content's scope: its presentation
// sequence number (0 while hidden) and the nesting depth of covers inside it.
struct CoverContext {
  std::shared_ptr<const std::uint64_t> sequence;
  std::uint64_t depth = 0;
};

// The context of the nearest enclosing shown cover, if any.
std::optional<CoverContext> enclosing_cover();

struct CoverPiece {
  // None: the theme's page background.
  std::function<std::optional<orv_spec::ColorRef>(const std::string&)> background;
  Presented presented;
  std::function<AnyPiece(const std::string&)> content;
  std::uint8_t sheet = 0;
  std::uint8_t half_height = 0;   // over the lower half of the window
  std::uint8_t dismissable = 0;   // the backend offers its own dismiss
  std::uint8_t sheet_dismiss = 0;  // a wide sheet gets a dismiss action
  std::uint8_t routed = 0;

  NodeId build(BuildCtx ctx) &&;
};

// A plain cover over a presented binding: no background, no flags.
AnyPiece cover_piece_for(Presented presented, std::function<AnyPiece(const std::string&)> content);

}  // namespace orv_pieces::nav
