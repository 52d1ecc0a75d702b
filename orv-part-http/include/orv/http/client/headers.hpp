#pragma once
// Header lists: ordered (name, value) pairs, names in the letter case given,
// repeats allowed, sent in list order. Every lookup and removal compares
// names ASCII case-insensitively and never touches values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_part_http::client {

struct Header {
  std::string name;
  std::string value;
  friend bool operator==(const Header&, const Header&) = default;
};

using HeaderList = std::vector<Header>;

bool header_name_equals(std::string_view a, std::string_view b);

bool has_header(const HeaderList& headers, std::string_view name);
// The value of the first header with that name.
std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name);

// Removes every pair with that name, keeping the order of the others.
void remove_header(HeaderList& headers, std::string_view name);
// Removes "content-length" and "content-type".
void strip_body_headers(HeaderList& headers);
// Removes "cookie", "authorization" and "proxy-authorization".
void strip_credential_headers(HeaderList& headers);
// True for the headers strip_credential_headers removes.
bool is_credential_header(std::string_view name);

// A header that can go on the wire as the caller gave it: a name that is a
// token (anything else makes the request malformed) and a value without CR,
// LF or NUL (which would end the header early or split the request).
bool is_sendable_header(const Header& header);
// Why the first header that is not sendable is refused: 'invalid header field
// "Name"', the name left out when it is not printable ASCII. None when every
// header can be sent.
std::optional<std::string> unsendable_header_message(const HeaderList& headers);

}  // namespace orv_part_http::client
