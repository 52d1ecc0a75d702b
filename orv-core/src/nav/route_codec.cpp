/*
 * Converts between route URLs and their parts. Formatting escapes each component before joining;
 * parsing splits on the separators first and decodes each piece afterwards, so an escaped
 * separator stays inside its component.
 */
#include "orv/core/nav/route_codec.hpp"

#include "orv/base/hex.hpp"
#include "orv/base/utf8.hpp"

namespace orv_core::nav {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool reserved(char c) { return c == '%' || c == '&' || c == '/' || c == '=' || c == '?'; }

// Calls `piece` for each non-empty piece of `text` between `separator`s.
template <class F>
void for_each_piece(std::string_view text, char separator, F&& piece) {
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    const std::string_view part = text.substr(0, end);
    if (!part.empty()) piece(part);
    // Ends after the last piece. Without this, npos + 1 would wrap to 0 and the loop would never
    // advance.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::string percent_encode_component(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (!reserved(c)) {
      out.push_back(c);
      continue;
    }
    // The unsigned cast keeps the shift from giving a negative index where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    out += {'%', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
  }
  return out;
}

std::string percent_decode_component(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie within the text, so a cut-off "%4" at the end is kept as written, as is
    // "%zz". In "%2F", high is 2 and low is 15, giving byte 47, a slash.
    const bool escape = text[i] == '%' && i + 2 < text.size();
    const int high = escape ? orv::hex_digit_value(text[i + 1]) : -1;
    const int low = high >= 0 ? orv::hex_digit_value(text[i + 2]) : -1;
    if (low >= 0) {
      bytes.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  // Runs on the whole result because one character may be spread over several escapes, as in
  // "%C3%A9".
  return orv::utf8::sanitize(bytes);
}

std::string format_route_path(const std::vector<std::string>& segments, const RouteQuery& query) {
  std::string path;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) path.push_back('/');
    path += percent_encode_component(segments[i]);
  }
  for (std::size_t i = 0; i < query.size(); ++i) {
    path.push_back(i == 0 ? '?' : '&');
    path += percent_encode_component(query[i].first);
    path.push_back('=');
    path += percent_encode_component(query[i].second);
  }
  return path;
}

// "/a%2Fb//c?x=1&y" gives the segments "a/b" and "c" and the query pairs (x, 1) and (y, empty).
// Empty segments vanish, while repeated query keys are kept in order.
ParsedUrl parse_route_url(std::string_view url) {
  ParsedUrl parsed;
  const std::size_t mark = url.find('?');
  for_each_piece(url.substr(0, mark), '/', [&](std::string_view segment) {
    parsed.segments.push_back(percent_decode_component(segment));
  });
  if (mark == std::string_view::npos) return parsed;
  for_each_piece(url.substr(mark + 1), '&', [&](std::string_view piece) {
    // Only the first '=' splits, so "x=1=2" has the value "1=2".
    const std::size_t equals = piece.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
    parsed.query.emplace_back(percent_decode_component(piece.substr(0, equals)),
                              percent_decode_component(value));
  });
  return parsed;
}

}  // namespace orv_core::nav
