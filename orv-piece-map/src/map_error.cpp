/*
 * Renders an error as text led by its kind, except that a Status error reads as its detail,
 * "answered" and the code.
 */
#include "orv/piece_map/map_error.hpp"

#include <fmt/format.h>

namespace orv_piece_map {

std::string MapError::to_string() const {
  switch (kind_) {
    case Kind::Invalid: return "invalid: " + detail_;
    case Kind::Request: return "request failed: " + detail_;
    case Kind::Status: return fmt::format("{} answered {}", detail_, status_);
    case Kind::Unsupported: return "unsupported: " + detail_;
  }
  return detail_;
}

}  // namespace orv_piece_map
