/*
 * Maps case, classifies characters and trims or splits UTF-8 text by code point, with ICU
 * supplying the Unicode data. Case mapping converts to UTF-16, calls ICU and converts back, while
 * pure ASCII text skips ICU. The other functions decode UTF-8 directly, with each decode call
 * moving the position forward.
 */
#include "unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

#include "orv/base/utf8.hpp"

namespace orv_piece_map::expression::unicode {

namespace {

using CaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::u16string to_utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = orv::utf8::decode(text, pos);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      // Splits a code point above 0xFFFF into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
      // giving 0xD83D and 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::string to_utf8(const UChar* text, int32_t length) {
  std::string out;
  out.reserve(static_cast<std::size_t>(length));
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // Joins surrogate pairs and advances i itself, hence the loop without an increment.
    U16_NEXT(text, i, length, c);
    orv::utf8::append(out, static_cast<char32_t>(c));
  }
  return out;
}

std::string map_case(std::string_view text, CaseMap map) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    // Fast path: ASCII letters map one to one.
    std::string out(text);
    // The function pointer doubles as the direction: anything but u_strToUpper lowercases here.
    const bool upper = map == &u_strToUpper;
    for (char& c : out) {
      if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  const std::u16string source = to_utf16(text);
  const auto* src = reinterpret_cast<const UChar*>(source.data());
  const auto length = static_cast<int32_t>(source.size());
  // A full mapping grows a text at most threefold.
  std::vector<UChar> buffer(source.size() * 3 + 1);
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name selects the root locale. A null one would use the process default, where
  // Turkish, for one, maps "i" to a dotted capital.
  int32_t written = map(buffer.data(), static_cast<int32_t>(buffer.size()), src, length, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    buffer.resize(static_cast<std::size_t>(written) + 1);
    // ICU reported the full length needed, so the second call fits. The status must be cleared
    // first, as ICU does nothing when handed a failure.
    status = U_ZERO_ERROR;
    written = map(buffer.data(), static_cast<int32_t>(buffer.size()), src, length, "", &status);
  }
  // If ICU fails, the text comes back unchanged.
  if (U_FAILURE(status)) return std::string(text);
  return to_utf8(buffer.data(), written);
}

}  // namespace

std::string to_upper(std::string_view text) { return map_case(text, &u_strToUpper); }
std::string to_lower(std::string_view text) { return map_case(text, &u_strToLower); }

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool is_uppercase(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE); }

char32_t lower_first(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // Mapping may yield several characters: U+0130 becomes "i" plus a combining dot, and the "i" is
  // returned.
  const std::string lower = to_lower(orv::utf8::encode(c));
  std::size_t pos = 0;
  return lower.empty() ? c : orv::utf8::decode(lower, pos);
}

// The result points into `text` and must not outlive its storage. Text of nothing but white space
// gives an empty view.
std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_white_space(orv::utf8::decode(text, next))) break;
    begin = next;
  }
  // Read forwards: stepping back over continuation bytes would take a stray
  // one after a space as part of that space.
  std::size_t end = begin;  // one past the last code point that is not white space
  for (std::size_t pos = begin; pos < text.size();) {
    if (!is_white_space(orv::utf8::decode(text, pos))) end = pos;
  }
  return text.substr(begin, end - begin);
}

// One element per code point, so indices count characters, not bytes.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) out.push_back(orv::utf8::decode(text, pos));
  return out;
}

std::string from_code_points(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) orv::utf8::append(out, c);
  return out;
}

}  // namespace orv_piece_map::expression::unicode
