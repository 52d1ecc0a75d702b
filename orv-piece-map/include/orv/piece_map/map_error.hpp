#pragma once
// The map's error value. Its text is the variant's format with the payload
// filled in; contexts are joined to details with ": " ("gzip: truncated header").

#include <cstdint>
#include <string>
#include <variant>

namespace orv_piece_map {

class MapError {
 public:
  enum class Kind { Invalid, Request, Status, Unsupported };

  static MapError invalid(std::string message) { return MapError(Kind::Invalid, std::move(message)); }
  static MapError request(std::string message) { return MapError(Kind::Request, std::move(message)); }
  static MapError status(std::string url, std::uint16_t code) {
    MapError e(Kind::Status, std::move(url));
    e.status_ = code;
    return e;
  }
  static MapError unsupported(std::string message) { return MapError(Kind::Unsupported, std::move(message)); }

  Kind kind() const { return kind_; }
  // The message of Invalid, Request and Unsupported; the URL of Status.
  const std::string& detail() const { return detail_; }
  std::uint16_t status_code() const { return status_; }

  // "invalid: {}", "request failed: {}", "{} answered {}", "unsupported: {}".
  std::string to_string() const;

  friend bool operator==(const MapError&, const MapError&) = default;

 private:
  MapError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
  std::uint16_t status_ = 0;
};

}  // namespace orv_piece_map
