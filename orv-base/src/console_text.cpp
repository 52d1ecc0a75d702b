#include "orv/base/console_text.hpp"

#include <fmt/format.h>

#include <iterator>

namespace orv::console {

void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0xc2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9f) {
        fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", next);
        ++i;
        continue;
      }
    }
    if (byte >= 0x20 && byte != 0x7f) {
      out.push_back(c);
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", byte);
    }
  }
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '"' && text[i] != '\\') continue;
    append_escaped(out, text.substr(plain_from, i - plain_from));
    out += '\\';
    out += text[i];
    plain_from = i + 1;
  }
  append_escaped(out, text.substr(plain_from));
  out += '"';
  return out;
}

}  // namespace orv::console
