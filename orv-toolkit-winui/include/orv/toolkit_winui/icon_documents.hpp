#pragma once
// The framework's own icon documents (a built-in icon's SVG, or one made
// from a 24-unit icon's path data) handed over as image bytes. The picture
// decoder reads raster formats only, so these become vector content: one
// path in a 24 by 24 viewport, as a vector icon description.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orv_toolkit_winui {

// None for any other bytes, for data that draws nothing, and for
// coordinates beyond the description's numbers.
std::optional<std::string> icon_document_description(std::span<const std::uint8_t> bytes);

}  // namespace orv_toolkit_winui
