#include "orv/piece_map/symbol/label_anchors.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv_piece_map::symbol {
namespace {

// The non-degenerate segments of a line with their distances along it.
struct Segment {
  ScreenPoint from, to;
  double start = 0, length = 0, angle = 0;
  double end() const { return start + length; }
};

std::vector<Segment> segments_of(const Line& line) {
  std::vector<Segment> out;
  double distance = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
    if (dx == 0 && dy == 0) continue;
    const double length = std::hypot(dx, dy);
    out.push_back({line[i - 1], line[i], distance, length, std::atan2(dy, dx)});
    distance += length;
  }
  return out;
}

double line_length(const std::vector<Segment>& segments) { return segments.empty() ? 0 : segments.back().end(); }

// The first segment at or after the distance `d`, searched from `first`:
// the anchors move along the line, so each search starts where the one
// before stopped and a whole line costs one pass over its segments.
std::size_t segment_reaching(const std::vector<Segment>& segments, std::size_t first, double d) {
  while (first < segments.size() && segments[first].end() < d) ++first;
  return first;
}

// Whether the line turns by at most `max_angle` over the distances [s, e],
// `first` being the first segment that reaches `s`. A budget running out
// fails the test.
bool angle_passes(const std::vector<Segment>& segments, std::size_t first, double e, double max_angle,
                  SearchBudget& budget) {
  double sum = 0;
  for (std::size_t i = first; i < segments.size() && segments[i].start <= e; ++i) {
    if (i == first) continue;
    if (budget.steps == 0) return false;
    --budget.steps;
    double turn = std::abs(segments[i].angle - segments[i - 1].angle);
    if (turn > std::numbers::pi) turn = 2 * std::numbers::pi - turn;
    sum += turn;
    if (sum > max_angle) return false;
  }
  return true;
}

// The point at the distance along the line, `at` being the first segment
// that reaches it.
std::optional<Anchor> point_in(const std::vector<Segment>& segments, std::size_t at, double d) {
  if (at == segments.size()) return std::nullopt;
  const Segment& segment = segments[at];
  const double t = std::clamp((d - segment.start) / segment.length, 0.0, 1.0);
  return Anchor{segment.from.x + (segment.to.x - segment.from.x) * t,
                segment.from.y + (segment.to.y - segment.from.y) * t, segment.angle};
}

double turned_upright(double angle) {
  if (angle > std::numbers::pi / 2) return angle - std::numbers::pi;
  if (angle < -std::numbers::pi / 2) return angle + std::numbers::pi;
  return angle;
}

}  // namespace

std::vector<Anchor> line_anchors(const Line& line, double spacing, double label_length, double max_angle,
                                 std::size_t limit, SearchBudget* budget) {
  std::vector<Anchor> out;
  SearchBudget unbounded;
  SearchBudget& steps = budget ? *budget : unbounded;
  if (line.size() < 2 || limit == 0) return out;
  const auto segments = segments_of(line);
  const double length = line_length(segments);
  if (!(label_length <= length)) return out;
  spacing = std::fmax(spacing, 1.0);  // NaN gives 1, as for any spacing below it
  const double half = label_length / 2;
  std::size_t window = 0, at = 0;
  for (double d = length < 2 * spacing ? length / 2 : spacing / 2; d + half <= length; d += spacing) {
    if (steps.steps == 0) break;
    --steps.steps;
    if (d - half < 0) continue;
    window = segment_reaching(segments, window, d - half);
    if (!angle_passes(segments, window, d + half, max_angle, steps)) continue;
    at = segment_reaching(segments, at, d);
    if (auto anchor = point_in(segments, at, d)) {
      out.push_back(*anchor);
      if (out.size() == limit) break;
    }
  }
  return out;
}

std::optional<Anchor> line_center_anchor(const Line& line, double label_length, double max_angle) {
  if (line.size() < 2) return std::nullopt;
  const auto segments = segments_of(line);
  const double length = line_length(segments);
  if (!(label_length <= length)) return std::nullopt;
  const double d = length / 2, half = label_length / 2;
  // One test per line: its walk is bounded by the line's segments.
  SearchBudget unbounded;
  if (!angle_passes(segments, segment_reaching(segments, 0, d - half), d + half, max_angle, unbounded))
    return std::nullopt;
  return point_in(segments, segment_reaching(segments, 0, d), d);
}

std::vector<Anchor> label_anchors(const std::vector<Line>& lines, std::string_view placement, double label_length,
                                  double max_angle, double spacing, std::size_t limit, bool keep_upright,
                                  SearchBudget* budget) {
  std::vector<Anchor> out;
  for (const Line& line : lines) {
    if (out.size() >= limit) break;
    if (placement == "line-center") {
      if (auto anchor = line_center_anchor(line, label_length, max_angle)) out.push_back(*anchor);
    } else {
      for (const Anchor& anchor : line_anchors(line, spacing, label_length, max_angle, limit - out.size(), budget))
        out.push_back(anchor);
    }
  }
  if (keep_upright)
    for (Anchor& anchor : out) anchor.angle = turned_upright(anchor.angle);
  return out;
}

}  // namespace orv_piece_map::symbol
