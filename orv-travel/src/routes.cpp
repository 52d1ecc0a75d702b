/*
 * Translates between routes, their text form and the navigation path. app_route_path and
 * app_route_parse are the two directions of the text form, while AppRouteOps looks up its own
 * destinations by that text and writes the path. Discover is written as an empty path, a
 * convention that write_path_for and top_route have to keep together.
 */
#include "orv/travel/routes.hpp"

#include <limits>

#include "orv/travel/city_table.hpp"
#include "orv/travel/texts.hpp"

namespace orv_travel {

namespace {

constexpr std::string_view kCityPrefix = "city-";

}  // namespace

// Accepts decimal digits after at most one plus sign; empty text, a lone plus, a minus or a space
// gives nullopt.
std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, since unsigned overflow would wrap silently. With value at
    // 1844674407370955161, digit 5 just reaches the 64-bit maximum and digit 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string app_route_path(const AppRoute& route) {
  switch (route.kind) {
    case AppRoute::Kind::Discover: return "discover";
    case AppRoute::Kind::City: return std::string(kCityPrefix) + std::to_string(route.city);
    case AppRoute::Kind::Trip: return "trip";
    case AppRoute::Kind::Settings: return "settings";
  }
  return "discover";
}

std::optional<AppRoute> app_route_parse(std::string_view text) {
  if (text == "discover") return AppRoute::discover();
  if (text == "trip") return AppRoute::trip();
  if (text == "settings") return AppRoute::settings();
  if (!text.starts_with(kCityPrefix)) return std::nullopt;
  // Both city-3 and city-03 parse to city 3, though app_route_path writes only the first form.
  const std::optional<std::uint64_t> index = parse_decimal(text.substr(kCityPrefix.size()));
  if (!index || *index >= kCityCount) return std::nullopt;
  return AppRoute::city_page(*index);
}

std::string route_title_text(const AppRoute& route) {
  switch (route.kind) {
    case AppRoute::Kind::Trip: return message("my_trip").resolve();
    case AppRoute::Kind::Settings: return message("preferences").resolve();
    default: return {};
  }
}

// Replaces the whole path instead of pushing, so pages opened earlier are dropped from it.
void write_path_for(const NavigationPath& path, const AppRoute& route) {
  if (route.kind == AppRoute::Kind::Discover) path.set({});
  else path.set({route});
}

AppRoute top_route(const std::vector<AppRoute>& path) { return path.empty() ? AppRoute::discover() : path.back(); }

std::vector<std::string> AppRouteOps::current_path_texts() const {
  return {app_route_path(top_route(path.get_untracked()))};
}

std::optional<AppRoute> AppRouteOps::find(std::string_view text) const {
  // Matches the exact written form, so city-03 finds nothing even when city 3 is a destination.
  for (const AppRoute& route : destinations)
    if (app_route_path(route) == text) return route;
  return std::nullopt;
}

bool AppRouteOps::open(std::string_view text) const {
  const std::optional<AppRoute> route = find(text);
  if (!route) return false;
  write_path_for(path, *route);
  return true;
}

std::optional<AppRoute> AppRouteOps::default_destination() const {
  if (destinations.empty()) return std::nullopt;
  return destinations.front();
}

void AppRouteOps::go_to_default() const {
  const std::optional<AppRoute> route = default_destination();
  if (!route) return;
  // No write when the top page is already the default, which leaves the pages beneath it in place.
  if (app_route_path(*route) != app_route_path(top_route(path.get_untracked()))) write_path_for(path, *route);
}

}  // namespace orv_travel
