#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <string>

#include "orv/base/number.hpp"
#include "orv/spec/drawing/draw_commands.hpp"

namespace {

// Any coordinate a canvas can hold reads back within half a millionth, in at
// most six decimals without trailing zeros.
RC_GTEST_PROP(FormatCoordinate, ReadsBackWithinHalfAMillionth, ()) {
  double value = *rc::gen::map(rc::gen::arbitrary<std::int64_t>(), [](std::int64_t bits) {
    return static_cast<double>(bits % 4'000'000'000'000) / 997.0;
  });
  std::string text;
  orv_spec::format_coordinate(value, text);
  auto back = orv::number::parse_double(text);
  RC_ASSERT(back.has_value());
  RC_ASSERT(std::fabs(*back - value) <= 5e-7 + std::fabs(value) * 1e-15);
  auto dot = text.find('.');
  if (dot != std::string::npos) {
    RC_ASSERT(text.size() - dot - 1 <= 6u);
    RC_ASSERT(text.back() != '0');
  }
  RC_ASSERT(text.find('e') == std::string::npos);
}

}  // namespace
