/*
 * Builds identifiers of the form family, colon, key, percent-encoding the key so that it adds no
 * colon of its own and element_id_scope can still find where the family ends.
 */
#include "orv/core/element_id/keyed.hpp"

namespace orv_core::element_id {

namespace {

bool unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

}  // namespace

// The family "row" with the key "a b" gives "row:a%20b". Encoding goes byte by byte, so a UTF-8
// "é" becomes "%C3%A9". The result points to the declaration, which must outlive it.
KeyedElementId element_id_keyed(const DeclarationEntry& declaration, std::string_view key) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(declaration.family.size() + 1 + key.size());
  text.append(declaration.family).push_back(':');
  for (const char c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (unreserved(byte)) {
      text.push_back(c);
    } else {
      text.push_back('%');
      text.push_back(hex[byte >> 4]);
      text.push_back(hex[byte & 0x0F]);
    }
  }
  return {std::move(text), &declaration};
}

KeyedElementId element_id_indexed(const DeclarationEntry& declaration, std::uint64_t index) {
  // Digits are unreserved, so encoding them changes nothing.
  return element_id_keyed(declaration, std::to_string(index));
}

}  // namespace orv_core::element_id
