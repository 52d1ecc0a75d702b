// Reading Set-Cookie values and choosing the cookies of a request.

#include <algorithm>
#include <limits>

#include "orv/base/number.hpp"
#include "orv/http/client/cookie.hpp"
#include "text.hpp"

namespace orv_part_http::client {
namespace {

std::string default_path(const orv_url::Url& url) {
  const std::string path = url.path();
  const std::size_t last = path.rfind('/');
  if (last == std::string::npos || last == 0) return "/";
  return path.substr(0, last);
}

std::optional<WallTime> expiry_after(WallTime now, std::int64_t seconds) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The sum must stay clear of the clock's end, fractions of `now` included.
  if (seconds > kLastWholeSecond - 1 - since_epoch) return std::nullopt;  // beyond the clock: no expiry
  return now + std::chrono::seconds(seconds);
}

std::optional<WallTime> parse_expires(std::string_view value) {
  if (auto date = parse_http_date(value)) return date;
  std::string spaced(value);
  std::replace(spaced.begin(), spaced.end(), '-', ' ');
  return parse_http_date(spaced);
}

}  // namespace

bool is_ip_literal(std::string_view host) {
  if (!host.empty() && host.front() == '[') return true;
  // The URL parser writes every IPv4 host in dotted decimal, so a host of
  // digits and dots alone is an address.
  return !host.empty() &&
         std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool is_sendable_cookie_text(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool is_secure_scheme(std::string_view scheme) { return scheme == "https" || scheme == "wss"; }

bool domain_matches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.' && !is_ip_literal(host);
}

std::optional<Cookie> parse_set_cookie(const orv_url::Url& url, std::string_view input, WallTime now) {
  const std::size_t semicolon = input.find(';');
  const std::string_view pair = input.substr(0, semicolon);
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  Cookie cookie;
  cookie.name = text::trim(pair.substr(0, equals));
  cookie.value = text::trim(pair.substr(equals + 1));
  // Kept, such a cookie would make every later request to its site fail,
  // since no request may carry it.
  if (cookie.name.empty() || !is_sendable_cookie_text(cookie.name) || !is_sendable_cookie_text(cookie.value)) {
    return std::nullopt;
  }

  const std::string host = text::ascii_lower(url.host_text());
  if (!url.host() || host.empty()) return std::nullopt;
  cookie.domain = host;
  cookie.path = default_path(url);

  std::optional<std::string> domain_attribute;
  std::optional<std::int64_t> max_age;
  std::string_view attributes =
      semicolon == std::string_view::npos ? std::string_view{} : input.substr(semicolon + 1);
  while (semicolon != std::string_view::npos) {
    const std::size_t next = attributes.find(';');
    const std::string_view piece = attributes.substr(0, next);
    const std::size_t eq = piece.find('=');
    const std::string key = text::ascii_lower(text::trim(piece.substr(0, eq)));
    const std::string_view value =
        eq == std::string_view::npos ? std::string_view{} : text::trim(piece.substr(eq + 1));
    if (key == "path") {
      if (!value.empty() && value.front() == '/') cookie.path = value;
    } else if (key == "domain") {
      std::string_view stripped = value;
      while (!stripped.empty() && stripped.front() == '.') stripped.remove_prefix(1);
      if (!stripped.empty()) domain_attribute = text::ascii_lower(stripped);
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.http_only = true;
    } else if (key == "expires") {
      cookie.expires = parse_expires(value);
    } else if (key == "max-age") {
      // An optional sign, then digits only, within a signed 64-bit integer.
      max_age = orv::number::parse_int<std::int64_t>(value, true);
    }
    if (next == std::string_view::npos) break;
    attributes.remove_prefix(next + 1);
  }

  if (domain_attribute) {
    if (*domain_attribute == host) {
      // A host that is itself a public suffix may set a cookie for itself
      // only: as a domain cookie it would reach every site under it.
      cookie.host_only = is_public_suffix(host);
    } else if (is_public_suffix(*domain_attribute) || !domain_matches(host, *domain_attribute)) {
      return std::nullopt;
    } else {
      cookie.host_only = false;
    }
    cookie.domain = *domain_attribute;
  }

  if (max_age) {
    cookie.expires = *max_age <= 0 ? std::optional(WallTime{}) : expiry_after(now, *max_age);
  }
  if (cookie.secure && !is_secure_scheme(url.scheme())) return std::nullopt;
  return cookie;
}

bool cookie_matches(const Cookie& cookie, WallTime now, bool secure_scheme, std::string_view host,
                    std::string_view path) {
  if (cookie.expired_at(now) || (cookie.secure && !secure_scheme)) return false;
  if (cookie.host_only ? host != cookie.domain : !domain_matches(host, cookie.domain)) return false;
  return path_matches(path, cookie.path);
}

bool path_matches(std::string_view path, std::string_view cookie_path) {
  if (path == cookie_path) return true;
  return path.starts_with(cookie_path) && (cookie_path.ends_with('/') || path[cookie_path.size()] == '/');
}

}  // namespace orv_part_http::client
