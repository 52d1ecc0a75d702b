#include "orv/spec/drawing/svg_path.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace orv_spec {
namespace {

using orv_geometry::Point;

class SvgPathReader {
 public:
  explicit SvgPathReader(std::string_view d) : d_(d) {}

  // Like SVG renderers, keeps what precedes the first command in error;
  // data that does not begin with a move draws nothing.
  std::vector<OutlineFigure> read() && {
    char command = 0;
    while (true) {
      skip();
      if (at_ >= d_.size()) break;
      char c = d_[at_];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        if (!command && c != 'M' && c != 'm') break;
        command = c;
        ++at_;
      } else if (!command || command == 'z' || command == 'Z') {
        break;  // numbers with no command to repeat
      }
      if (!step(command)) break;
      // Operands after a move continue as lines.
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
    }
    return std::move(figures_);
  }

 private:
  // The grammar's white space (CR and form feed included) and commas.
  void skip() {
    while (at_ < d_.size() && std::string_view(" \t\n\r\f,").find(d_[at_]) != std::string_view::npos) ++at_;
  }
  // A number as the grammar writes it: a sign ("+" too), digits with at
  // most one point, and an exponent only when digits follow it; no "inf" or
  // "nan".
  std::optional<double> number() {
    skip();
    std::size_t at = at_;
    auto digits = [&] {
      const std::size_t from = at;
      while (at < d_.size() && d_[at] >= '0' && d_[at] <= '9') ++at;
      return at > from;
    };
    const bool plus = at < d_.size() && d_[at] == '+';
    if (at < d_.size() && (d_[at] == '+' || d_[at] == '-')) ++at;
    bool mantissa = digits();
    if (at < d_.size() && d_[at] == '.') {
      ++at;
      mantissa = digits() || mantissa;
    }
    if (!mantissa) return std::nullopt;
    if (at < d_.size() && (d_[at] == 'e' || d_[at] == 'E')) {
      const std::size_t mark = at++;
      if (at < d_.size() && (d_[at] == '+' || d_[at] == '-')) ++at;
      if (!digits()) at = mark;
    }
    double v = 0;
    auto [end, error] = std::from_chars(d_.data() + at_ + (plus ? 1 : 0), d_.data() + at, v);
    if (error != std::errc() || end != d_.data() + at) return std::nullopt;
    at_ = at;
    return v;
  }
  // Arc flags may be written without separators ("a1 1 0 011 1").
  std::optional<bool> flag() {
    skip();
    if (at_ >= d_.size() || (d_[at_] != '0' && d_[at_] != '1')) return std::nullopt;
    return d_[at_++] == '1';
  }
  bool point(bool relative, Point& p) {
    auto x = number(), y = number();
    if (!x || !y) return false;
    p = relative ? Point{current_.x + *x, current_.y + *y} : Point{*x, *y};
    return true;
  }
  // A drawing command after a close starts a new figure at the current
  // point, which the close moved back to the closed figure's start.
  OutlineFigure* figure() {
    if (figures_.empty() || figures_.back().closed)
      figures_.push_back({current_, {}, false});
    return &figures_.back();
  }
  void line_to(Point p) {
    figure()->segments.push_back(OutlineLine{p});
    current_ = p;
  }
  void curve_to(Point c1, Point c2, Point p) {
    figure()->segments.push_back(OutlineCurve{c1, c2, p});
    last_control_ = c2;
    current_ = p;
  }

  bool step(char command) {
    bool rel = std::islower(static_cast<unsigned char>(command));
    char upper = char(std::toupper(static_cast<unsigned char>(command)));
    Point p, c1, c2;
    bool curve = false;
    switch (upper) {
      case 'M':
        if (!point(rel, p)) return false;
        figures_.push_back({p, {}, false});
        current_ = start_ = p;
        break;
      case 'L':
        if (!point(rel, p)) return false;
        line_to(p);
        break;
      case 'H': {
        auto x = number();
        if (!x) return false;
        line_to({rel ? current_.x + *x : *x, current_.y});
        break;
      }
      case 'V': {
        auto y = number();
        if (!y) return false;
        line_to({current_.x, rel ? current_.y + *y : *y});
        break;
      }
      case 'C':
        if (!point(rel, c1) || !point(rel, c2) || !point(rel, p)) return false;
        curve_to(c1, c2, p);
        curve = true;
        break;
      case 'S':
        c1 = had_curve_ ? Point{2 * current_.x - last_control_.x, 2 * current_.y - last_control_.y} : current_;
        if (!point(rel, c2) || !point(rel, p)) return false;
        curve_to(c1, c2, p);
        curve = true;
        break;
      case 'A':
        if (!arc(rel)) return false;
        break;
      case 'Z':
        if (!figures_.empty()) figures_.back().closed = true;
        current_ = start_;
        break;
      default: return false;
    }
    had_curve_ = curve;
    return true;
  }

  // An elliptical arc by its end point, as cubic pieces of at most a
  // quarter turn each.
  bool arc(bool rel) {
    auto rx_in = number(), ry_in = number(), rotation = number();
    auto large = flag(), sweep = flag();
    Point to;
    if (!rx_in || !ry_in || !rotation || !large || !sweep || !point(rel, to)) return false;
    Point from = current_;
    double rx = std::abs(*rx_in), ry = std::abs(*ry_in);
    if (rx == 0 || ry == 0 || (from.x == to.x && from.y == to.y)) {
      line_to(to);
      return true;
    }
    double phi = *rotation * std::numbers::pi / 180, cs = std::cos(phi), sn = std::sin(phi);
    double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
    double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    // The end point in the frame where the ellipse is the unit circle, so
    // that no square of a radius or a distance can overflow or underflow.
    double px = x1 / rx, py = y1 / ry;
    const double reach = std::hypot(px, py);
    // Ends that meet at this precision, or radii nothing beside their
    // distance: the arc is no more than its chord.
    if (reach == 0 || !std::isfinite(reach)) {
      line_to(to);
      return true;
    }
    // Radii too small to join the ends grow until they just do.
    if (reach > 1) {
      rx *= reach;
      ry *= reach;
      px /= reach;
      py /= reach;
      // An ellipse beyond the doubles is drawn as its chord.
      if (!std::isfinite(rx) || !std::isfinite(ry)) {
        line_to(to);
        return true;
      }
    }
    // The centre lies off the chord's middle by k times the end point
    // turned a quarter; k·px and k·py are formed without k, which is as
    // large as the ends are close.
    const double unit = std::min(reach, 1.0);
    const double root = std::sqrt(std::max(0.0, (1 - unit) * (1 + unit))) * (*large == *sweep ? -1 : 1);
    const double kx = root * (px / unit), ky = root * (py / unit);
    double cxp = rx * ky, cyp = -ry * kx;
    double cx = cs * cxp - sn * cyp + (from.x + to.x) / 2, cy = sn * cxp + cs * cyp + (from.y + to.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double theta = angle(1, 0, px - ky, py + kx);
    double delta = angle(px - ky, py + kx, -px - ky, -py + kx);
    if (!*sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (*sweep && delta < 0) delta += 2 * std::numbers::pi;
    int pieces = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / pieces, t = 4.0 / 3.0 * std::tan(step / 4);
    auto on = [&](double a) {
      return Point{cx + rx * std::cos(a) * cs - ry * std::sin(a) * sn, cy + rx * std::cos(a) * sn + ry * std::sin(a) * cs};
    };
    auto tangent = [&](double a) {
      return Point{-rx * std::sin(a) * cs - ry * std::cos(a) * sn, -rx * std::sin(a) * sn + ry * std::cos(a) * cs};
    };
    for (int i = 0; i < pieces; ++i) {
      double a0 = theta + step * i, a1 = a0 + step;
      // The ends are the data's own: on a large ellipse the angles' rounding
      // would move them far.
      Point p0 = i == 0 ? from : on(a0), p1 = i + 1 == pieces ? to : on(a1), d0 = tangent(a0), d1 = tangent(a1);
      curve_to({p0.x + t * d0.x, p0.y + t * d0.y}, {p1.x - t * d1.x, p1.y - t * d1.y}, p1);
    }
    return true;
  }

  std::string_view d_;
  std::size_t at_ = 0;
  std::vector<OutlineFigure> figures_;
  Point current_, start_, last_control_;
  bool had_curve_ = false;
};

}  // namespace

std::vector<OutlineFigure> read_svg_path(std::string_view data) { return SvgPathReader(data).read(); }

}  // namespace orv_spec
