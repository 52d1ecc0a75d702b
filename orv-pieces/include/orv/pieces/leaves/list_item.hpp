#pragma once
// The standard content of a list row: a title, an optional subtitle under
// it, an optional detail at the trailing side, an optional leading icon
// with an accent colour, and an optional check mark. A backend with a
// native list item control gets one "orv.list_item" node; any other gets
// the same content composed from a row of an icon, a column of two labels,
// a detail label and a conditional check mark.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "orv/pieces/piece.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::leaves {

// A built-in icon number (of the spec layer's icon set) or a symbol name.
using IconSource = std::variant<std::uint8_t, sources::NameSource>;
// The icon as the native item takes it: a number, or the name read now.
using IconText = std::variant<std::uint32_t, std::string>;

// The built-in check mark icon.
inline constexpr std::uint8_t kCheckMarkIcon = 43;

IconText icon_name_text(const IconSource& icon, bool tracked);

struct ListItemPiece {
  sources::TextSource title;
  std::optional<sources::TextSource> subtitle;
  std::optional<sources::TextSource> detail;
  std::optional<IconSource> icon;
  std::optional<sources::ColorSource> accent;
  std::optional<sources::FlagSource> checked;  // present and true: a check mark

  NodeId build(BuildCtx ctx) &&;
};

}  // namespace orv_pieces::leaves
