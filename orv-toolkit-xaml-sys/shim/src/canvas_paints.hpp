#pragma once
// The gradients a canvas paints, read from their stops text once: a chart
// paints thousands of shapes with one gradient, and reading, sorting and
// fitting its stops again for each would cost more than drawing them.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "canvas_texts.hpp"
#include "orv/ui/gradient_stops.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {

// One stops text in the forms the painters take.
struct GradientPaint {
  std::uint64_t id;                          // distinct for each text read
  std::vector<GradientStop> stops;           // sorted, as the text gives them
  std::vector<orv_ui::FittedStop> fitted;    // for linear and radial patterns
  std::vector<ColorStop> sweep;              // for conic sweeps
};

// Paints by their stops text. What a text reads as never changes, so an
// entry stays right for as long as it is kept; a replay keeps its own.
class GradientPaints {
 public:
  // The paint of `text`, valid until the next call.
  const GradientPaint& of(std::string_view text);

 private:
  // A list holds few distinct gradients; one that makes up new ones for
  // every shape starts the cache afresh rather than growing it.
  static constexpr std::size_t kMostKept = 256;
  std::map<std::string, GradientPaint, std::less<>> paints_;
  std::uint64_t next_id_ = 0;
};

}  // namespace orv_toolkit_xaml_sys::shim
