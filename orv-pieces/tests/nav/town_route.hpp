#pragma once
// A route of the navigation tests: home, or one of two cities, written
// "home" and "city-N"; and a navigation with a destination for each.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/reactive/signal.hpp"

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

// A navigation titled `title` over home and both cities, still to be given
// its screens.
inline NavPiece<Town> town_navigation(std::string_view title, orv_reactive::Signal<std::vector<Town>> path) {
  auto titled = [](std::string_view text) {
    NavDestination d;
    d.title = sources::TextSource(text);
    return d;
  };
  return NavPiece<Town>(sources::TextSource(title), std::move(path))
      .destination(Town{}, titled("Home"))
      .destination({Town::City, 1}, titled("City 1"))
      .destination({Town::City, 2}, titled("City 2"));
}

}  // namespace orv_pieces::nav
