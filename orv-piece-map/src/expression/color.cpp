#include "orv/piece_map/expression/color.hpp"

#include <cmath>

#include "orv/piece_map/expression/number_text.hpp"

namespace orv_piece_map::expression {

std::string Color::to_string() const {
  const auto channel = [](double c) { return number_to_string(std::floor(255 * c + 0.5)); };
  return "rgba(" + channel(r) + "," + channel(g) + "," + channel(b) + "," + number_to_string(a) + ")";
}

}  // namespace orv_piece_map::expression
