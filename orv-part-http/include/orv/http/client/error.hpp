#pragma once
// The one failure type of the HTTP client. Non-2xx statuses are responses,
// not errors; everything else that ends an exchange early is an HttpError,
// and its message() texts are part of the client's interface.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv_part_http::client {

enum class NetworkCost : std::uint8_t { Expensive = 0, Constrained = 1, Cellular = 2 };

// "Expensive", "Constrained", "Cellular".
std::string_view network_cost_name(NetworkCost cost);

class HttpError {
 public:
  enum class Kind : std::uint8_t {
    BadUrl = 0,
    TimedOut = 1,
    ResolveFailed = 2,
    ConnectFailed = 3,
    NetworkRestricted = 4,
    Tls = 5,
    Transport = 6,
    Cancelled = 7,
    Unsupported = 8,
    TooManyRedirects = 9,
    Status = 10,
    TooLarge = 11,
  };

  static HttpError bad_url(std::string url) { return {Kind::BadUrl, std::move(url), 0}; }
  static HttpError timed_out() { return {Kind::TimedOut, {}, 0}; }
  static HttpError resolve_failed() { return {Kind::ResolveFailed, {}, 0}; }
  static HttpError connect_failed() { return {Kind::ConnectFailed, {}, 0}; }
  static HttpError network_restricted(NetworkCost cost) {
    return {Kind::NetworkRestricted, {}, static_cast<std::uint64_t>(cost)};
  }
  static HttpError tls(std::string text) { return {Kind::Tls, std::move(text), 0}; }
  static HttpError transport(std::string text) { return {Kind::Transport, std::move(text), 0}; }
  static HttpError cancelled() { return {Kind::Cancelled, {}, 0}; }
  static HttpError unsupported() { return {Kind::Unsupported, {}, 0}; }
  static HttpError too_many_redirects() { return {Kind::TooManyRedirects, {}, 0}; }
  static HttpError status(std::uint16_t code) { return {Kind::Status, {}, code}; }
  static HttpError too_large(std::uint64_t limit) { return {Kind::TooLarge, {}, limit}; }

  Kind kind() const { return kind_; }
  // The text of BadUrl, Tls and Transport; empty for the other kinds.
  std::string_view text() const { return text_; }

  // "bad url: …", "request timed out", "network restricted (Constrained)", …
  // Shown and logged, so a refused address appears without its user info
  // and query values.
  std::string message() const;

  friend bool operator==(const HttpError&, const HttpError&) = default;

 private:
  HttpError(Kind kind, std::string text, std::uint64_t number)
      : kind_(kind), text_(std::move(text)), number_(number) {}

  Kind kind_;
  std::string text_;
  // The cost, status or byte limit of the kinds that carry a number.
  std::uint64_t number_;
};

}  // namespace orv_part_http::client
