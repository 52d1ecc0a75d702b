#pragma once
// The records of a canvas's display list: nine numbers each, an opcode and
// eight operands, and the texts some of them take in list order. Operands
// come from the caller as doubles; these read them as what they stand for.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace orv_toolkit_xaml_sys::shim::canvas_record {

using Record = std::span<const double, 9>;

// Conversions of operands. Values a type cannot hold take the x86
// "indefinite" results (the lowest integer), never undefined behaviour.
inline std::int32_t to_i32(double v) { return v > -2147483649.0 && v < 2147483648.0 ? std::int32_t(v) : INT32_MIN; }
inline std::int64_t to_i64(double v) {
  return v >= -9223372036854775808.0 && v < 9223372036854775808.0 ? std::int64_t(v) : INT64_MIN;
}
inline std::uint32_t to_u32(double v) { return v > -1.0 && v < 4294967296.0 ? std::uint32_t(v) : 0; }
inline std::uint64_t to_u64(double v) { return v > -1.0 && v < 18446744073709551616.0 ? std::uint64_t(v) : 0; }

// Whether every operand is a number a shape can be drawn with.
inline bool finite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

enum Op : std::int32_t {
  kFillRect = 0, kStrokeRect, kFillRoundedRect, kFillEllipse, kStrokeEllipse, kStrokeArc, kStrokeLine, kText,
  kSave, kRestore, kTransform, kFillPolygon, kStrokePolygon, kStrokeRoundedRect, kGradient, kFillPath,
  kStrokePath, kClip, kStrokeStyle, kFont, kBeginInstances, kAddInstances, kImage, kSourceRect, kShadow, kBlend,
};

// Whether the record takes the next of the list's texts: those that carry
// points, stops, a style or a family, and a clip to a path or polygon.
inline bool consumes_text(std::int32_t op, const Record& r) {
  switch (op) {
    case kText: case kFillPolygon: case kStrokePolygon: case kGradient: case kFillPath: case kStrokePath:
    case kStrokeStyle: case kFont:
      return true;
    case kClip: {
      const std::int32_t kind = to_i32(r[6]);
      return kind >= 3 || kind < 0;
    }
    default: return false;
  }
}

// Whether the record strokes an outline rather than filling it.
inline bool is_stroke(std::int32_t op) {
  return op == kStrokeRect || op == kStrokeEllipse || op == kStrokeArc || op == kStrokeLine ||
         op == kStrokePolygon || op == kStrokeRoundedRect || op == kStrokePath;
}

}  // namespace orv_toolkit_xaml_sys::shim::canvas_record
