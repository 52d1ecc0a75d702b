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
    skip_space();
    while (at_ < d_.size()) {
      const char c = d_[at_];
      if (std::isalpha(static_cast<unsigned char>(c))) {
        if (!command && c != 'M' && c != 'm') break;
        command = c;
        ++at_;
        skip_space();  // a letter and its first operand part by white space only
      } else {
        if (!command || command == 'z' || command == 'Z') break;  // numbers with no command to repeat
        // Operands that repeat the command may follow one comma.
        if (c == ',') {
          ++at_;
          skip_space();
        }
      }
      first_operand_ = true;
      if (!step(command)) break;
      // Operands after a move continue as lines.
      if (command == 'M') command = 'L';
      if (command == 'm') command = 'l';
      skip_space();
    }
    return std::move(figures_);
  }

 private:
  enum class Previous { other, cubic, quadratic };

  // The grammar's white space, CR and form feed included.
  void skip_space() {
    while (at_ < d_.size() && std::string_view(" \t\n\r\f").find(d_[at_]) != std::string_view::npos) ++at_;
  }
  // Operands after a command's first are apart by white space with at
  // most one comma.
  void separator() {
    if (std::exchange(first_operand_, false)) return;
    skip_space();
    if (at_ < d_.size() && d_[at_] == ',') {
      ++at_;
      skip_space();
    }
  }
  // A number as the grammar writes it: a sign ("+" too), digits with at
  // most one point, and an exponent only when digits follow it; no "inf" or
  // "nan". One too small for a double is zero; one too large is an error.
  std::optional<double> number() {
    separator();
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
    const std::size_t mantissa_end = at;
    if (at < d_.size() && (d_[at] == 'e' || d_[at] == 'E')) {
      const std::size_t mark = at++;
      if (at < d_.size() && (d_[at] == '+' || d_[at] == '-')) ++at;
      if (!digits()) at = mark;
    }
    const char* first = d_.data() + at_ + (plus ? 1 : 0);
    double v = 0;
    auto [end, error] = std::from_chars(first, d_.data() + at, v);
    if (error == std::errc::result_out_of_range && underflows(first, d_.data() + mantissa_end, d_.data() + at)) {
      v = *first == '-' ? -0.0 : 0.0;
      error = std::errc();
      end = d_.data() + at;
    }
    if (error != std::errc() || end != d_.data() + at) return std::nullopt;
    at_ = at;
    return v;
  }
  // Whether a number out of the doubles' range is so because it is too
  // small: the order of its mantissa's leading digit and its exponent
  // together fall below 1.
  static bool underflows(const char* first, const char* mantissa_end, const char* end) {
    long long order = 0;  // the leading digit stands for 10^(order - 1)
    bool leading = false, fraction = false;
    for (const char* c = first; c != mantissa_end; ++c) {
      if (*c == '-') continue;
      if (*c == '.') {
        fraction = true;
      } else if (!leading && *c == '0') {
        if (fraction) --order;
      } else {
        leading = true;
        if (!fraction) ++order;
      }
    }
    long long exponent = 0;
    if (mantissa_end != end) {
      const char* e = mantissa_end + 1;
      const bool negative = *e == '-';
      if (*e == '+' || *e == '-') ++e;
      // Saturates far beyond any order the digits of a text can reach.
      for (; e != end && exponent < 100'000'000'000'000'000; ++e) exponent = exponent * 10 + (*e - '0');
      if (negative) exponent = -exponent;
    }
    return leading && order + exponent < 0;
  }
  // Arc flags may be written without separators ("a1 1 0 011 1").
  std::optional<bool> flag() {
    separator();
    if (at_ >= d_.size() || (d_[at_] != '0' && d_[at_] != '1')) return std::nullopt;
    return d_[at_++] == '1';
  }
  bool point(bool relative, Point& p) {
    const auto x = number(), y = x ? number() : std::nullopt;
    if (!y) return false;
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
  // A quadratic curve is the cubic whose controls lie two thirds of the way
  // from each end to its one control.
  void quadratic_to(Point q, Point p) {
    const Point from = current_;
    curve_to({from.x + 2 * (q.x - from.x) / 3, from.y + 2 * (q.y - from.y) / 3},
             {p.x + 2 * (q.x - p.x) / 3, p.y + 2 * (q.y - p.y) / 3}, p);
    last_control_ = q;
  }
  // The last control point mirrored in the current point when the command
  // before was a curve of the same kind, else the current point.
  Point reflected(Previous kind) const {
    if (previous_ != kind) return current_;
    return {2 * current_.x - last_control_.x, 2 * current_.y - last_control_.y};
  }

  bool step(char command) {
    bool rel = std::islower(static_cast<unsigned char>(command));
    char upper = char(std::toupper(static_cast<unsigned char>(command)));
    Point p, c1, c2;
    Previous kind = Previous::other;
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
        kind = Previous::cubic;
        break;
      case 'S':
        c1 = reflected(Previous::cubic);
        if (!point(rel, c2) || !point(rel, p)) return false;
        curve_to(c1, c2, p);
        kind = Previous::cubic;
        break;
      case 'Q':
        if (!point(rel, c1) || !point(rel, p)) return false;
        quadratic_to(c1, p);
        kind = Previous::quadratic;
        break;
      case 'T':
        c1 = reflected(Previous::quadratic);
        if (!point(rel, p)) return false;
        quadratic_to(c1, p);
        kind = Previous::quadratic;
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
    previous_ = kind;
    return true;
  }

  // An elliptical arc by its end point, as cubic pieces of at most a
  // quarter turn each.
  bool arc(bool rel) {
    const auto rx_in = number(), ry_in = rx_in ? number() : std::nullopt, rotation = ry_in ? number() : std::nullopt;
    const auto large = rotation ? flag() : std::nullopt, sweep = large ? flag() : std::nullopt;
    Point to;
    if (!sweep || !point(rel, to)) return false;
    const Point from = current_;
    // An arc that ends where it starts is left out.
    if (from.x == to.x && from.y == to.y) return true;
    double rx = std::abs(*rx_in), ry = std::abs(*ry_in);
    if (rx == 0 || ry == 0) {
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
  Previous previous_ = Previous::other;
  bool first_operand_ = true;
};

}  // namespace

std::vector<OutlineFigure> read_svg_path(std::string_view data) { return SvgPathReader(data).read(); }

}  // namespace orv_spec
