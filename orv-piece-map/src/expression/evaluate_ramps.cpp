// Ramps: "step" and the interpolate family.

#include <cmath>

#include "evaluator.hpp"
#include "orv/piece_map/expression/list_ops.hpp"
#include "orv/piece_map/expression/ramp.hpp"

namespace orv_piece_map::expression {

namespace {

// Where `x` lies between stops i and i + 1 on the ramp's curve, 0 to 1.
double factor(const node::Interpolate& n, std::size_t i, double x) {
  // Stop i + 1 must exist. Callers ensure this by asking for a factor only when the place is
  // between two stops.
  const double lower = n.stops[i], upper = n.stops[i + 1];
  // A divisor of 0 or an overflowed one takes the general form's care.
  if (const auto* curve = std::get_if<ExponentialInterpolation>(&n.interpolation);
      curve && curve->base != 1 && upper != lower && n.exponential_divisors[i] != 0 &&
      std::isfinite(n.exponential_divisors[i]))
    return (std::pow(curve->base, x - lower) - 1) / n.exponential_divisors[i];
  // Also used for curves other than exponential ones and for an exponential base of 1, where the
  // quotient above would be 0 / 0.
  return interpolation_factor(n.interpolation, x, lower, upper);
}

}  // namespace

std::unexpected<ExprError> Evaluator::not_a_number(const Expr& e) { return fail(e, "Input is not a number."); }

// Shared by "step" and "interpolate". The stops must not be empty, since both ends are read
// unchecked.
inline std::expected<Evaluator::RampPlace, ExprError> Evaluator::place_on_ramp(const Expr& e, const std::vector<double>& stops,
                                                                      const Expr& input) {
  // One stop: its output, without reading the input.
  if (stops.size() == 1) return RampPlace{0, false, 0};
  double x;
  if (const auto* c = input.as<node::Compound>(); c && c->op == op::Zoom) {
    x = ctx_.zoom;  // most ramps: read in place
  } else {
    auto v = number_input(input);
    if (!v) return std::unexpected(std::move(v.error()));
    x = *v;
  }
  // Inputs at or outside the ends take that end's output unblended. For stops 0, 10, 20 an input
  // of -5 gives index 0 and 25 gives index 2, while 12 goes on to the search.
  if (x <= stops.front()) return RampPlace{0, false, x};
  if (x >= stops.back()) return RampPlace{stops.size() - 1, false, x};
  // NaN is neither <= nor >= any stop, so it gets past both end tests and reaches this search. A
  // search without a result becomes the error.
  const auto i = find_stop_index(stops, x);
  if (!i) [[unlikely]]
    return not_a_number(e);
  return RampPlace{*i, true, x};
}

std::expected<double, ExprError> Evaluator::number_input(const Expr& input) {
  ORV_EVAL(v, input);
  return v.as_number_or_nan();
}

ValueRef Evaluator::node(const Expr& e, const node::Step& n, ExprValue& out) {
  auto place = place_on_ramp(e, n.stops, *n.input);
  if (!place) return std::unexpected(std::move(place.error()));
  // Only the chosen output is evaluated, so errors in the others do not surface. "step" ignores
  // between, as it never blends.
  return eval(*n.outputs[place->index], out);
}

ValueRef Evaluator::node(const Expr& e, const node::Interpolate& n, ExprValue& out) {
  auto place = place_on_ramp(e, n.stops, *n.input);
  if (!place) return std::unexpected(std::move(place.error()));
  const std::size_t i = place->index;
  // When the outputs are held as plain numbers, no output expression is evaluated: 2 and 6 at t
  // 0.25 give 2 + 0.25 * 4 = 3.
  if (!n.number_outputs.empty()) {
    const std::vector<double>& y = n.number_outputs;
    if (!place->between) return put(out, y[i]);
    const double t = factor(n, i, place->input);
    return put(out, y[i] + t * (y[i + 1] - y[i]));
  }
  // This must come before output i + 1 is read, because the last stop has no successor.
  if (!place->between) return eval(*n.outputs[i], out);
  const double t = factor(n, i, place->input);
  // The lower value gets storage of its own, as it has to stay intact while the upper one is
  // evaluated and blended.
  ExprValue lower_storage;
  auto lower_ref = eval(*n.outputs[i], lower_storage);
  if (!lower_ref) return lower_ref;
  ORV_EVAL(upper, *n.outputs[i + 1]);
  const ExprValue& lower = **lower_ref;
  if (const double* a = lower.as_number()) {
    // If the upper value is of another kind, control falls through to the lower output at the end.
    if (const double* b = upper.as_number()) return put(out, *a + t * (*b - *a));
  } else if (const Color* a = lower.as_color()) {
    if (const Color* b = upper.as_color()) return put(out, interpolate_color(*a, *b, t, n.space));
  } else if (const auto* a = lower.as_array()) {
    if (const auto* b = upper.as_array()) return build(e, out, interpolate_number_arrays(*a, *b, t));
  }
  // Outputs that do not blend give the lower one.
  if (*lower_ref != &lower_storage) return lower_ref;
  // The lower value sits in local storage here, so it is moved to the caller's before that storage
  // goes.
  out = std::move(lower_storage);
  return &out;
}

}  // namespace orv_piece_map::expression
