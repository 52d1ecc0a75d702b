#pragma once
// Absolute URLs as browsers read them: scheme, credentials, host, port,
// path, query and fragment, parsed and normalised once so that every user
// (HTTP requests, cookies, credentials, routes and deep links) agrees on
// what a URL names.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/url/host.hpp"

namespace orv_url {

struct UrlError {
  std::string input;   // the whole text that failed
  std::string reason;  // "missing scheme", "invalid port", ...
  std::string message() const;  // "invalid URL \"<input>\": <reason>"
};

// The (scheme, host, port) triple that decides same-origin questions.
struct Origin {
  bool opaque = true;
  std::string scheme;
  std::string host;  // serialized host
  std::optional<std::uint16_t> port;  // none when it is the scheme's default

  // "https://example.com", "http://127.0.0.1:8080", or "null" when opaque.
  std::string serialize() const;
  // Opaque origins are never the same as another.
  bool same_as(const Origin& other) const;
};

class Url {
 public:
  static std::expected<Url, UrlError> parse(std::string_view text);
  // Resolves `reference` (absolute or relative) against this URL.
  std::expected<Url, UrlError> join(std::string_view reference) const;

  // The whole URL in its canonical form.
  const std::string& href() const { return href_; }
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  const std::optional<Host>& host() const { return host_; }
  // Serialized host ("" when there is none).
  std::string host_text() const;
  // The explicit port; none when absent or equal to the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  // The explicit port, else the scheme's default, else none.
  std::optional<std::uint16_t> port_or_default() const;
  // "/a/b" (or the opaque path of "mailto:x").
  std::string path() const;
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  // Path and query as they go on an HTTP request line ("/a?b").
  std::string path_and_query() const;

  bool is_special() const;
  bool has_opaque_path() const { return opaque_path_.has_value(); }
  // A tuple for http, https, ws, wss and ftp, and for a blob URL whose path
  // is an http or https URL (that URL's origin); opaque for anything else.
  Origin origin() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class UrlParser;
  void rebuild_href();

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<Host> host_;
  std::optional<std::uint16_t> port_;
  std::vector<std::string> path_segments_;
  std::optional<std::string> opaque_path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  std::string href_;
};

// The default port of a special scheme (http 80, https 443, ws 80, wss 443, ftp 21).
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

// Percent-decodes bytes ("%41" → "A"; malformed escapes are kept as they are).
std::string percent_decode(std::string_view text);

}  // namespace orv_url
