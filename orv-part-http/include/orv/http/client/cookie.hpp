#pragma once
// One stored cookie, and the rules that decide which cookies a response may
// set and which a request carries: Set-Cookie values, HTTP dates, domain and
// path matching and the public-suffix check that refuses cookies for a whole
// registry ("co.uk").

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "orv/url/url.hpp"

namespace orv_part_http::client {

using WallTime = std::chrono::system_clock::time_point;
// The clock's last whole second since the epoch (in 2262): the latest expiry
// a cookie can hold.
inline constexpr std::int64_t kLastWholeSecond =
    std::chrono::duration_cast<std::chrono::seconds>(WallTime::duration::max()).count();

struct Cookie {
  std::string name;
  std::string value;   // surrounding quotes are part of the value
  std::string domain;  // lower case, no leading "."
  std::string path;    // always begins with "/"
  // Absent: a session cookie, kept in memory only.
  std::optional<WallTime> expires;
  bool secure = false;
  bool http_only = false;
  bool host_only = true;
  // Orders cookies of equal path length; kept when a cookie is replaced.
  std::uint64_t creation = 0;

  bool expired_at(WallTime now) const { return expires && *expires <= now; }
  bool same_identity(const Cookie& other) const {
    return name == other.name && domain == other.domain && path == other.path;
  }
  friend bool operator==(const Cookie&, const Cookie&) = default;
};

// The cookie a "Set-Cookie" value received from `url` at `now` asks for, or
// none when the header is to be ignored (also when its name or value could
// not go in a request header). Its creation number is left at 0.
std::optional<Cookie> parse_set_cookie(const orv_url::Url& url, std::string_view text, WallTime now);

// The three date forms servers send: "Sun, 06 Nov 1994 08:49:37 GMT",
// "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994". The
// weekday must agree with the date. A date past the clock's end (2262) gives
// the clock's last whole second.
std::optional<WallTime> parse_http_date(std::string_view text);

// Whether a cookie's name or value can go in a "Cookie" header: no CR, LF
// or NUL, which would end the header early or split the request.
bool is_sendable_cookie_text(std::string_view text);

// Whether `cookie` goes with a request to `host` (lower case) and `path`.
bool cookie_matches(const Cookie& cookie, WallTime now, bool secure_scheme, std::string_view host,
                    std::string_view path);

// True when `host` is `domain` or a subdomain of it, and not an IP address.
bool domain_matches(std::string_view host, std::string_view domain);

// True when `path` is `cookie_path` or lies below it.
bool path_matches(std::string_view path, std::string_view cookie_path);

// Whether requests over `scheme` are sent encrypted ("https", "wss").
bool is_secure_scheme(std::string_view scheme);

// True for the textual form of an IPv4 address or a bracketed IPv6 address.
bool is_ip_literal(std::string_view host);

// Whether `domain` is itself a public suffix ("com", "co.uk", private
// registry suffixes too), by the system's public suffix list.
bool is_public_suffix(std::string_view domain);

// The end of `domain` that one owner registered: its public suffix and one
// label more ("shop.example" for "a.shop.example", "bbc.co.uk" for
// "www.bbc.co.uk"). All of `domain` when it has no such part: an IP address,
// a public suffix itself.
std::string_view registrable_domain(std::string_view domain);

}  // namespace orv_part_http::client
