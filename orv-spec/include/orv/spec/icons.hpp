#pragma once
// The built-in icons, each one even-odd filled path in a 24 by 24 box, given
// to backends as small SVG documents, and the glyph each has in the system
// icon font (which native menus and toolbars show).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv_spec {

// Values 53, 55, 56 and 57 name no drawing.
enum class Icon : std::uint8_t {
  plus,
  minus,
  trash,
  pencil,
  document,
  open,
  save,
  print,
  refresh,
  search,
  share,
  settings,
  info,
  star,
  bookmark,
  back,
  forward,
  chevron_up,
  chevron_down,
  home,
  sidebar,
  filter,
  sort,
  more,
  play,
  pause,
  stop,
  camera,
  code,
  sun,
  moon,
  contrast,
  zoom_in,
  zoom_out,
  zoom_reset,
  undo,
  redo,
  copy,
  cut,
  paste,
  mail,
  folder,
  file,
  checkmark,
  close,
  warning,
  checkbox,
  eye,
  circle,
  dot,
  slash,
  duplicate,
  tiles,
  unused_53,
  location,
  unused_55,
  unused_56,
  unused_57,
  open_external,
};
inline constexpr std::size_t kIconCount = 59;

// The icon's SVG document, or nothing for an icon without a drawing.
std::optional<std::string> icon_svg(Icon icon);

// The icon's code point in the system icon font as four upper-case
// hexadecimal digits, or empty for an icon the font has no glyph for.
std::string_view icon_glyph_code(Icon icon);
// The icon whose glyph is the code point `code`, if any.
std::optional<Icon> icon_of_glyph(std::uint16_t code);

}  // namespace orv_spec
