#pragma once
// The application's routes and their path texts, which deep links, the
// sidebar and automation use: "discover", "city-<index>", "trip",
// "settings". Writing a route to the navigation path is how every control
// of the application navigates.

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/pieces/nav/nav_piece.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_travel {

struct AppRoute {
  enum class Kind : std::uint8_t { Discover = 0, City = 1, Trip = 2, Settings = 3 };
  Kind kind = Kind::Discover;
  std::uint64_t city = 0;  // for City only: 0..27

  static AppRoute discover() { return {}; }
  static AppRoute city_page(std::uint64_t index) { return {Kind::City, index}; }
  static AppRoute trip() { return {Kind::Trip, 0}; }
  static AppRoute settings() { return {Kind::Settings, 0}; }

  friend auto operator<=>(const AppRoute&, const AppRoute&) = default;
};

using NavigationPath = orv_reactive::Signal<std::vector<AppRoute>>;

std::string app_route_path(const AppRoute& route);
std::optional<AppRoute> app_route_parse(std::string_view text);
// The stack page's title: "my_trip" or "preferences" resolved (tracked) for
// Trip and Settings, empty for the others.
std::string route_title_text(const AppRoute& route);

// An unsigned decimal in the standard form: an optional single "+", then
// one or more ASCII digits (leading zeros allowed), nothing else, within 64
// bits. Pin keys and city path texts are read with it.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// The empty path for Discover, the one-element path for any other route.
void write_path_for(const NavigationPath& path, const AppRoute& route);
// The route the stack shows: the path's last element, Discover when empty.
AppRoute top_route(const std::vector<AppRoute>& path);

// The route operations over the sidebar's destinations, comparing routes by
// their path texts byte for byte.
struct AppRouteOps {
  NavigationPath path;
  std::vector<AppRoute> destinations;

  std::vector<std::string> current_path_texts() const;
  std::optional<AppRoute> find(std::string_view text) const;
  // False, changing nothing, when no destination has the text.
  bool open(std::string_view text) const;
  std::optional<AppRoute> default_destination() const;
  void go_to_default() const;
};

}  // namespace orv_travel

template <>
struct std::hash<orv_travel::AppRoute> {
  std::size_t operator()(const orv_travel::AppRoute& route) const noexcept {
    return std::hash<std::uint64_t>()((route.city << 2) | static_cast<std::uint64_t>(route.kind));
  }
};

template <>
struct orv_pieces::nav::NavRouteTraits<orv_travel::AppRoute> {
  static std::string path(const orv_travel::AppRoute& route) { return orv_travel::app_route_path(route); }
  static std::optional<orv_travel::AppRoute> parse(std::string_view text) {
    return orv_travel::app_route_parse(text);
  }
};
