#pragma once
// The 28 destination cities in their fixed order: the index is how the
// application names a city everywhere (routes, pins, saved trips). Plain
// data, so the photo tool that runs at build time can read it too.

#include <array>
#include <cstdint>
#include <string_view>

namespace orv_travel {

struct CityRow {
  std::string_view id;  // "city_" + id names it, "caption_" + id tags it, "photo_" + id shows it
  double lon = 0;       // degrees, east positive
  double lat = 0;       // degrees, north positive
};

inline constexpr std::array<CityRow, 28> kCityTable{{
    {"paris", 2.3522, 48.8566},
    {"tokyo", 139.6917, 35.6895},
    {"new_york", -74.006, 40.7128},
    {"london", -0.1278, 51.5074},
    {"rome", 12.4964, 41.9028},
    {"barcelona", 2.1734, 41.3851},
    {"sydney", 151.2093, -33.8688},
    {"moscow", 37.6184, 55.7512},
    {"cape_town", 18.4241, -33.9249},
    {"bangkok", 100.5018, 13.7563},
    {"toronto", -79.3832, 43.6532},
    {"lisbon", -9.1393, 38.7223},
    {"dubai", 55.296249, 25.276987},
    {"singapore", 103.8198, 1.3521},
    {"hong_kong", 114.1588, 22.2875},
    {"melbourne", 144.9631, -37.8136},
    {"berlin", 13.405, 52.52},
    {"amsterdam", 4.8922, 52.3731},
    {"vancouver", -123.1207, 49.2827},
    {"buenos_aires", -58.3816, -34.6037},
    {"sao_paulo", -46.6333, -23.5505},
    {"taipei", 121.5654, 25.0329},
    {"istanbul", 28.9784, 41.0082},
    {"mexico_city", -99.1332, 19.4326},
    {"dublin", -6.2603, 53.3498},
    {"las_vegas", -115.1398, 36.1699},
    {"rio_de_janeiro", -43.1729, -22.9068},
    {"cairo", 31.2357, 30.0444},
}};

inline constexpr std::uint64_t kCityCount = kCityTable.size();

// The row of a city index; an index past the table is Paris, the first row.
constexpr const CityRow& city_row(std::uint64_t index) {
  return kCityTable[index < kCityCount ? index : 0];
}

}  // namespace orv_travel
