/*
 * Translates an Icon into a glyph code or a standalone SVG document, and a glyph code back into an
 * Icon. Both tables are constant and indexed by the enum's numeric value, so they must keep the
 * same order as the enum and as each other. Lookups from an Icon check the range first and answer
 * an unknown value with an empty result. The reverse lookup scans the glyph table and turns the
 * position it finds back into the enum.
 */
#include "orv/spec/icons.hpp"

#include <array>
#include <charconv>
#include <string_view>

namespace orv_spec {
namespace {

// One path per icon, in a 24 by 24 coordinate space; nullopt marks an icon that has no drawing.
// The array size is fixed by kIconCount, so an entry left out in the middle still compiles and
// shifts every later icon to its neighbour's shape.
constexpr std::array<std::optional<std::string_view>, kIconCount> kIconPaths = {{
    {"M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z"},
    {"M5 11h14v2H5z"},
    {"M9 3h6l1 2h4v2H4V5h4zM6 8h12l-1 13H7z"},
    {"M3 17.3V21h3.7L17.8 9.9l-3.7-3.7zM20.7 7a1 1 0 0 0 0-1.4l-2.3-2.3a1 1 0 0 0-1.4 0l-1.8 1.8 3.7 3.7z"},
    {"M13 2H6v20h12V7h-5zm2 .5L19.5 7H15z"},
    {"M2 5h7l2 2h11v12H2z"},
    {"M3 3h13l5 5v13H3zm5 0h7v6H8zm-1 11h10v7H7z"},
    {"M7 3h10v4H7zM4 8h16v8h-3v6H7v-6H4z"},
    {"M12 4V1L8 5l4 4V6a6 6 0 1 1-6 6H4a8 8 0 1 0 8-8z"},
    {"M10 4a6 6 0 1 0 3.5 10.9l4.8 4.8 1.4-1.4-4.8-4.8A6 6 0 0 0 10 4m0 2a4 4 0 1 1 0 8 4 4 0 0 1 0-8"},
    {"M12 3l5 5h-3v7h-4V8H7zM5 17h14v4H5z"},
    {"M9.9 4.7L10.2 2.2L13.8 2.2L14.1 4.7A7.6 7.6 0 0 1 15.7 5.4L17.7 3.8L20.2 6.3L18.6 8.3A7.6 7.6 0 0 1 19.3 9.9L21.8 10.2L21.8 13.8L19.3 14.1A7.6 7.6 0 0 1 18.6 15.7L20.2 17.7L17.7 20.2L15.7 18.6A7.6 7.6 0 0 1 14.1 19.3L13.8 21.8L10.2 21.8L9.9 19.3A7.6 7.6 0 0 1 8.3 18.6L6.3 20.2L3.8 17.7L5.4 15.7A7.6 7.6 0 0 1 4.7 14.1L2.2 13.8L2.2 10.2L4.7 9.9A7.6 7.6 0 0 1 5.4 8.3L3.8 6.3L6.3 3.8L8.3 5.4A7.6 7.6 0 0 1 9.9 4.7zM12 8.8a3.2 3.2 0 1 0 0 6.4a3.2 3.2 0 1 0 0-6.4z"},
    {"M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20m-1 5h2v2h-2zm0 4h2v6h-2z"},
    {"M12 2l2.9 6.3 6.9.8-5.1 4.7 1.4 6.8L12 17.3 5.9 20.6l1.4-6.8L2.2 9.1l6.9-.8z"},
    {"M6 2h12v20l-6-4-6 4z"},
    {"M15.4 5.4L14 4l-8 8 8 8 1.4-1.4L8.8 12z"},
    {"M8.6 5.4L10 4l8 8-8 8-1.4-1.4L15.2 12z"},
    {"M5.4 15.4L4 14l8-8 8 8-1.4 1.4L12 8.8z"},
    {"M5.4 8.6L4 10l8 8 8-8-1.4-1.4L12 15.2z"},
    {"M12 3l9 8h-3v10h-5v-6h-2v6H6V11H3z"},
    {"M3 4h18v16H3zm2 2v12h4V6zm6 0v12h8V6z"},
    {"M3 5h18l-7 8v6l-4 2v-8z"},
    {"M8 4v12H4l4 4 4-4H10V4zM14 6h7v2h-7zm0 4h5v2h-5zm0 4h3v2h-3z"},
    {"M6 10a2 2 0 1 0 0 4 2 2 0 0 0 0-4m6 0a2 2 0 1 0 0 4 2 2 0 0 0 0-4m6 0a2 2 0 1 0 0 4 2 2 0 0 0 0-4"},
    {"M8 5l11 7-11 7z"},
    {"M7 5h3v14H7zm7 0h3v14h-3z"},
    {"M6 6h12v12H6z"},
    {"M9 3h6l1.5 2H20a2 2 0 0 1 2 2v12H2V7a2 2 0 0 1 2-2h3.5zm3 6a4.5 4.5 0 1 0 0 9 4.5 4.5 0 0 0 0-9m0 1.6a2.9 2.9 0 1 1 0 5.8 2.9 2.9 0 0 1 0-5.8"},
    {"M9.4 16.6L4.8 12l4.6-4.6L8 6l-6 6 6 6zm5.2 0l4.6-4.6L14.6 7.4 16 6l6 6-6 6z"},
    {"M12 7a5 5 0 1 0 0 10 5 5 0 0 0 0-10M11 1h2v3h-2zm0 19h2v3h-2zM1 11h3v2H1zm19 0h3v2h-3zM3.5 4.9l1.4-1.4 2.1 2.1-1.4 1.4zm13.5 13.5l1.4-1.4 2.1 2.1-1.4 1.4zM4.9 20.5l-1.4-1.4 2.1-2.1 1.4 1.4zm13.5-13.5l-1.4-1.4 2.1-2.1 1.4 1.4z"},
    {"M12 3a9 9 0 1 0 9 9 7 7 0 0 1-9-9"},
    {"M12 2a10 10 0 0 0 0 20zM12 4a8 8 0 0 1 0 16v-1.6a6.4 6.4 0 0 0 0-12.8z"},
    {"M10 4a6 6 0 1 0 3.5 10.9l4.8 4.8 1.4-1.4-4.8-4.8A6 6 0 0 0 10 4M9 7h2v2h2v2h-2v2H9v-2H7V9h2z"},
    {"M10 4a6 6 0 1 0 3.5 10.9l4.8 4.8 1.4-1.4-4.8-4.8A6 6 0 0 0 10 4M7 9h6v2H7z"},
    {"M10 4a6 6 0 1 0 3.5 10.9l4.8 4.8 1.4-1.4-4.8-4.8A6 6 0 0 0 10 4M12 13h-1.7V9.3l-1.2.8-.9-1.3 2.4-1.8H12z"},
    {"M12 5V2L7 7l5 5V9a5 5 0 1 1 0 10H8v2h4a7 7 0 0 0 0-14z"},
    {"M12 5V2l5 5-5 5V9a5 5 0 1 0 0 10h4v2h-4a7 7 0 0 1 0-14z"},
    {"M8 2h10v14H8zM4 6h2v14h12v2H4z"},
    {"M9 4l5.5 9.5-1.2 2L7.8 6zM15 4L9.5 13.5l1.2 2L16.2 6zM6 16a3 3 0 1 0 0 6 3 3 0 0 0 0-6m12 0a3 3 0 1 0 0 6 3 3 0 0 0 0-6"},
    {"M9 2h6v2h3v18H6V4h3zm0 2v2h6V4z"},
    {"M2 5h20v14H2zm2 3.2V17h16V8.2l-8 5z"},
    {"M2 5h7l2 2h11v12H2z"},
    {"M14 2H6v20h12V6zm.5.8L17.2 6H14.5z"},
    {"M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z"},
    {"M19 6.4L17.6 5 12 10.6 6.4 5 5 6.4 10.6 12 5 17.6 6.4 19 12 13.4 17.6 19 19 17.6 13.4 12z"},
    {"M12 2l10 19H2zm-1 7h2v6h-2zm0 8h2v2h-2z"},
    {"M3 5h18v14H3zm2 2v10h14V7z"},
    {"M12 5c5 0 9 3.1 9 7s-4 7-9 7-9-3.1-9-7 4-7 9-7zm0 2c-3.9 0-7 2.2-7 5s3.1 5 7 5 7-2.2 7-5-3.1-5-7-5z"},
    {"M12 4a8 8 0 1 0 0 16 8 8 0 0 0 0-16zm0 2a6 6 0 1 1 0 12 6 6 0 0 1 0-12z"},
    {"M12 4a8 8 0 1 0 0 16 8 8 0 0 0 0-16z"},
    {"M4.7 17.9l13.2-13.2 1.4 1.4L6.1 19.3z"},
    {"M8 4h12v12h-4V8H8zM4 8h12v12H4z"},
    {"M3 3h8v8H3zM13 13h8v8h-8z"},
    std::nullopt,
    {"M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8m8.9 3A9 9 0 0 0 13 3.1V1h-2v2.1A9 9 0 0 0 3.1 11H1v2h2.1a9 9 0 0 0 7.9 7.9V23h2v-2.1a9 9 0 0 0 7.9-7.9H23v-2zM12 19a7 7 0 1 1 0-14 7 7 0 0 1 0 14"},
    std::nullopt,
    std::nullopt,
    std::nullopt,
    {"M4 6h6v2H6v10h10v-4h2v6H4zM13 4h7v7h-2V7.4l-7.3 7.3-1.4-1.4L16.6 6H13z"},
}};

// Hexadecimal codes as text, without a prefix. An entry inserted or removed here has to be matched
// in kIconPaths, since nothing but position ties the two together.
constexpr std::array<std::string_view, kIconCount> kGlyphs{
    "E710", "E738", "E74D", "E70F", "E7C3", "E8E5", "E74E", "E749", "E72C", "E721", "E72D", "E713",
    "E946", "E734", "E8A4", "E72B", "E72A", "E70E", "E70D", "E80F", "E700", "E71C", "E8CB", "E712",
    "E768", "E769", "E71A", "E722", "E943", "E706", "E708", "E793", "E8A3", "E71F", "",     "E7A7",
    "E7A6", "E8C8", "E8C6", "E77F", "E715", "E8B7", "E8A5", "E73E", "E711", "E7BA", "E739", "E91F",
    "",     "",     "E93B", "E8FD", "",     "",     "E81D", "E7C4", "E8F1", "E81C", "E8A7"};

}  // namespace

std::string_view icon_glyph_code(Icon icon) {
  const auto index = static_cast<std::size_t>(icon);
  // The view refers to a string literal, so it stays valid for the whole run of the program.
  return index < kGlyphs.size() ? kGlyphs[index] : std::string_view();
}

// Goes through the table in order, so if two icons ever shared a code the one with the lower enum
// value would be returned. For example 0xE710 matches the first entry and gives the icon whose
// value is 0.
std::optional<Icon> icon_of_glyph(std::uint16_t code) {
  for (std::size_t i = 0; i < kGlyphs.size(); ++i) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(kGlyphs[i].data(), kGlyphs[i].data() + kGlyphs[i].size(), value, 16);
    // An entry without hex digits makes from_chars report an error and leaves value at 0; testing
    // the error first keeps such an entry from matching code 0.
    if (error == std::errc() && end != kGlyphs[i].data() && value == code) return static_cast<Icon>(i);
  }
  return std::nullopt;
}

std::optional<std::string> icon_svg(Icon icon) {
  const auto index = static_cast<std::size_t>(icon);
  // The range test must come before the table is indexed; an icon without a path then takes the
  // same exit as an unknown one.
  if (index >= kIconPaths.size() || !kIconPaths[index]) return std::nullopt;
  // The even-odd rule lets an inner outline cut a hole whichever way it is drawn. In "M3 3h13l5
  // 5v13H3zm5 0h7v6H8z" both outlines run clockwise, so the default nonzero rule would fill the
  // inner rectangle.
  std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d=")";
  // The path goes into a quoted attribute without escaping, so table entries must not contain
  // quotes, "&" or "<".
  svg += *kIconPaths[index];
  svg += R"("/></svg>)";
  return svg;
}

}  // namespace orv_spec
