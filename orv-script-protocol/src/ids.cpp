/*
 * Lists the element IDs a step names, and checks an element ID against a catalogue of declared
 * families. An ID is a bare family, or a family, a lone ":" and a percent-encoded key.
 * parse_element_key splits the ID, looks the family up, then compares the shape and last checks
 * the key, so the earliest failing check decides the error text.
 */
#include "orv/script_protocol/ids.hpp"

#include <optional>

#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/script_protocol/step_write.hpp"

namespace orv_script_protocol {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Lowercase a-f gives -1 too, which is how check_key takes "%2F" but turns down "%2f".
int upper_hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The offset of the separator: the first ":" that is not one of a "::" pair.
std::optional<std::size_t> find_separator(std::string_view id) {
  // Colons are paired from the left: "a::b" has no separator, while in "a:::b" the first two
  // belong to the family and the third, at offset 3, separates.
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (id[i] != ':') continue;
    if (i + 1 < id.size() && id[i + 1] == ':') {
      ++i;  // the pair belongs to the family
      continue;
    }
    return i;
  }
  return std::nullopt;
}

// Checks that `key` is the canonical spelling of a UTF-8 text.
std::optional<std::string> check_key(std::string_view key) {
  constexpr std::string_view kNoncanonical = "noncanonical element key; use percent-encoded UTF-8";
  std::string decoded;
  for (std::size_t i = 0; i < key.size();) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (is_unreserved(c)) {
      decoded += static_cast<char>(c);
      ++i;
      continue;
    }
    // The length test comes before the two reads below, so a cut-off escape such as "%4" ends
    // here.
    if (c != '%' || key.size() - i < 3) return std::string(kNoncanonical);
    const int high = upper_hex_value(key[i + 1]);
    const int low = upper_hex_value(key[i + 2]);
    if (high < 0 || low < 0) return "element key escapes require uppercase hexadecimal";
    const auto byte = static_cast<unsigned char>(high * 16 + low);
    // A byte has one accepted spelling: "%41" is refused because "A" must stand plain, while "%20"
    // passes. Two equal keys are therefore equal strings.
    if (is_unreserved(byte)) return "unnecessary element key escape";
    decoded += static_cast<char>(byte);
    i += 3;
  }
  // Checked on the whole text, since one character may take several escapes, as in "%C3%A9".
  if (!orv::utf8::is_valid(decoded)) return "element key is not UTF-8";
  return std::nullopt;
}

}  // namespace

std::vector<std::string> step_element_ids(const Step& step) {
  auto object = serialize_step(step);
  if (!object) orv::panic("serializable step");
  std::vector<std::string> ids;
  // Looking members up in the serialized form covers any kind that has them, with no code per
  // kind.
  for (std::string_view member : {"id", "relative_to", "item_id"}) {
    const auto found = object->find(member);
    if (found == object->end()) continue;
    if (const orv_json::String* text = found->second.as_string()) ids.push_back(*text);
  }
  if (const auto* toolbar = std::get_if<steps::Toolbar>(&step)) ids.push_back(toolbar->item);
  return ids;
}

// On success the pointer aims into the caller's catalogue and lasts only as long as that storage.
// If a family is declared twice, the first declaration wins.
std::expected<const IdDeclaration*, std::string> parse_element_key(
    std::span<const IdDeclaration> catalogue, std::string_view id) {
  const auto separator = find_separator(id);
  const std::string_view family = separator ? id.substr(0, *separator) : id;
  const IdDeclaration* declaration = nullptr;
  for (const IdDeclaration& candidate : catalogue) {
    if (candidate.family == family) {
      declaration = &candidate;
      break;
    }
  }
  if (!declaration) return std::unexpected(fmt::format("undeclared element ID {}", family));
  // Refuses both a bare ID for a keyed family and a key on a family that takes none.
  if (separator.has_value() != declaration->keyed) {
    return std::unexpected(fmt::format("element ID {} has wrong static/keyed shape", id));
  }
  if (separator) {
    if (auto problem = check_key(id.substr(*separator + 1))) return std::unexpected(*problem);
  }
  return declaration;
}

}  // namespace orv_script_protocol
