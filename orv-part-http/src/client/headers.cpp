#include "orv/http/client/headers.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "orv/base/ascii.hpp"
#include "text.hpp"

namespace orv_part_http::client {

namespace {
void remove_if_named(HeaderList& headers, auto&& matches) {
  std::erase_if(headers, [&](const Header& header) { return matches(header.name); });
}
}  // namespace

bool header_name_equals(std::string_view a, std::string_view b) {
  return orv::ascii::equals_ignoring_case(a, b);
}

bool has_header(const HeaderList& headers, std::string_view name) {
  return find_header(headers, name).has_value();
}

std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) {
  for (const Header& header : headers) {
    if (header_name_equals(header.name, name)) return header.value;
  }
  return std::nullopt;
}

void remove_header(HeaderList& headers, std::string_view name) {
  remove_if_named(headers, [&](std::string_view n) { return header_name_equals(n, name); });
}

void strip_body_headers(HeaderList& headers) {
  remove_if_named(headers, [](std::string_view n) {
    return header_name_equals(n, "content-length") || header_name_equals(n, "content-type");
  });
}

bool is_credential_header(std::string_view name) {
  return header_name_equals(name, "cookie") || header_name_equals(name, "authorization") ||
         header_name_equals(name, "proxy-authorization");
}

void strip_credential_headers(HeaderList& headers) { remove_if_named(headers, is_credential_header); }

bool is_sendable_header(const Header& header) {
  // A field name is a token.
  return !header.name.empty() && std::ranges::all_of(header.name, text::is_token_char) &&
         header.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::optional<std::string> unsendable_header_message(const HeaderList& headers) {
  const auto refused = std::ranges::find_if(headers, [](const Header& h) { return !is_sendable_header(h); });
  if (refused == headers.end()) return std::nullopt;
  const std::string& name = refused->name;
  const bool printable =
      !name.empty() && std::ranges::all_of(name, [](unsigned char c) { return c > ' ' && c < 0x7f; });
  return printable ? fmt::format("invalid header field \"{}\"", name) : std::string("invalid header field");
}

}  // namespace orv_part_http::client
