#pragma once
// Family names read from the name table of a TrueType or OpenType file (or
// the first font of a collection).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace orv_spec {

struct FontNames {
  std::string family;  // the typographic family when present, else the family
  std::optional<std::string> postscript_name;
  friend bool operator==(const FontNames&, const FontNames&) = default;
};

// Nothing when the bytes are not a font with a usable name table.
std::optional<FontNames> read_font_names(std::span<const std::uint8_t> bytes);
// The same, read from a file: only the parts the names are in are read, so a
// file of any size takes little memory. Nothing when it cannot be read.
std::optional<FontNames> read_font_file_names(const std::filesystem::path& file);

}  // namespace orv_spec
