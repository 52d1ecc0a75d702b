#pragma once
// A route of the navigation tests: home, or one of two cities, written
// "home" and "city-N".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "orv/pieces/nav/nav_piece.hpp"

namespace orv_pieces::nav {

struct Town {
  enum Kind : std::uint8_t { Home, City } kind = Home;
  int index = 0;
  bool operator==(const Town&) const = default;
};

template <>
struct NavRouteTraits<Town> {
  static std::string path(const Town& p) { return p.kind == Town::Home ? "home" : fmt::format("city-{}", p.index); }
  static std::optional<Town> parse(std::string_view text) {
    if (text == "home") return Town{};
    for (int i = 1; i <= 2; ++i)
      if (text == fmt::format("city-{}", i)) return Town{Town::City, i};
    return std::nullopt;
  }
};

}  // namespace orv_pieces::nav
