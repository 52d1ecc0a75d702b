/*
 * Turns a list delimited by control characters into font families with their faces. The text is
 * cut into records and each record into fields; the first field names the family and the rest are
 * read in threes as face name, weight and italic flag. The pieces stay views of the caller's text
 * until a name is copied into the result.
 */
#include "orv/spec/font/font_families.hpp"

#include <algorithm>
#include <span>

#include "orv/base/number.hpp"
#include "orv/spec/font/font_weight.hpp"

namespace orv_spec {
namespace {

constexpr char kRecordSeparator = '\x1E';
constexpr char kFieldSeparator = '\x1F';

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// Empty text gives one empty part and a trailing separator adds one, so the result is never empty
// and front() on it is valid.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t pos = 0;;) {
    std::size_t end = text.find(separator, pos);
    parts.push_back(text.substr(pos, end - pos));
    if (end == std::string_view::npos) return parts;
    pos = end + 1;
  }
}

// `parts` are a record's fields after the family name, read as triples.
void read_faces(std::span<const std::string_view> parts, FontFamily& family) {
  // An incomplete triple at the end is ignored: with 7 parts, i takes 0 and 3 and the seventh is
  // dropped.
  for (std::size_t i = 0; i + 3 <= parts.size(); i += 3) {
    auto weight = orv::number::parse_int<std::uint16_t>(trim(parts[i + 1]), /*allow_plus=*/true);
    if (!weight) continue;
    std::string_view italic_field = trim(parts[i + 2]);
    bool italic = italic_field == "true" || italic_field == "1";
    std::uint8_t index = weight_index(*weight);
    // Faces are compared by mapped index, not raw weight, so of two weights sharing an index and
    // slant the first listed wins.
    bool known = std::any_of(family.faces.begin(), family.faces.end(), [&](const FontFace& face) {
      return face.weight == index && face.italic == italic;
    });
    if (known) continue;
    std::string_view name = trim(parts[i]);
    family.faces.push_back(
        {name.empty() ? face_name(index, italic) : std::string(name), italic, index});
  }
}

}  // namespace

std::vector<FontFamily> parse_font_families(std::string_view list) {
  std::vector<FontFamily> families;
  for (std::string_view record : split(list, kRecordSeparator)) {
    std::vector<std::string_view> fields = split(record, kFieldSeparator);
    std::string_view name = trim(fields.front());
    if (name.empty()) continue;
    FontFamily family{std::string(name), {}};
    read_faces(std::span(fields).subspan(1), family);
    families.push_back(std::move(family));
  }
  return families;
}

}  // namespace orv_spec
