// The evaluator core: dispatch over node kinds, assertions, bindings,
// decisions, comparisons, array and text lookups, ramps and the builders of
// formatted text, images, number texts and collators.

#include "orv/piece_map/expression/evaluate.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "evaluator.hpp"
#include "orv/base/scope_guard.hpp"
#include "orv/piece_map/expression/collator.hpp"
#include "orv/piece_map/expression/list_ops.hpp"
#include "orv/piece_map/expression/number_format.hpp"
#include "orv/piece_map/expression/number_text.hpp"
#include "orv/piece_map/expression/ramp.hpp"
#include "unicode.hpp"

namespace orv_piece_map::expression {

namespace {

using K = ExprValue::Kind;

// Trees are bounded by the parser, but a guard here keeps a hand-built tree
// from exhausting a thread's stack.
constexpr std::size_t kMaxDepth = 2048;

std::string type_text(const ExprValue& v) { return v.type_of().to_string(); }

// A double index read as the language does: NaN counts as 0, the rest is
// truncated toward zero.
double truncated(double x) { return std::isnan(x) ? 0 : std::trunc(x); }

// The needle of "in" and "index-of" must be a scalar.
std::optional<std::string> needle_error(const ExprValue& needle) {
  const K k = needle.kind();
  if (k == K::Null || k == K::Boolean || k == K::Number || k == K::String) return std::nullopt;
  return fmt::format("Expected first argument to be of type boolean, string, number or null, but found {} instead.",
                     type_text(needle));
}

std::string haystack_error(const ExprValue& haystack) {
  return fmt::format("Expected second argument to be of type array or string, but found {} instead.",
                     type_text(haystack));
}

// An index into a text or array of `length` items, clamped to 0..length in
// double arithmetic first so the cast to an integer stays defined for any
// value a feature can carry; negative ones may count from the end.
std::size_t clamp_index(double x, std::size_t length, bool negative_from_end) {
  double i = truncated(x);
  if (i < 0 && negative_from_end) i += static_cast<double>(length);
  if (i < 0) return 0;
  if (i > static_cast<double>(length)) return length;
  return static_cast<std::size_t>(i);
}

}  // namespace

bool is_truthy(const ExprValue& v) {
  switch (v.kind()) {
    case K::Null: return false;
    case K::Boolean: return *v.as_boolean();
    case K::Number: {
      const double n = *v.as_number();
      return n != 0 && !std::isnan(n);
    }
    case K::String: return !v.as_string()->empty();
    default: return true;
  }
}

EvalResult evaluate(const Expr& e, const EvaluationContext& ctx) {
  Evaluator evaluator(ctx);
  return evaluator.eval(e);
}

EvalResult Evaluator::eval(const Expr& e) {
  if (depth_ >= kMaxDepth) return fail(e, "Expression nesting is too deep.");
  orv::DepthGuard guard(depth_);
  return dispatch(e);
}

EvalResult Evaluator::var(const node::Var& n) {
  const Expr* bound = n.bound.get();
  for (const auto& [expr, result] : bindings_)
    if (expr == bound) return result;
  EvalResult result = eval(*bound);
  bindings_.emplace_back(bound, result);
  return result;
}

namespace {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

bool ordering_holds(ComparisonOp op, int order) {
  switch (op) {
    case ComparisonOp::Equal: return order == 0;
    case ComparisonOp::NotEqual: return order != 0;
    case ComparisonOp::Less: return order < 0;
    case ComparisonOp::Greater: return order > 0;
    case ComparisonOp::LessEqual: return order <= 0;
    case ComparisonOp::GreaterEqual: return order >= 0;
  }
  return false;
}

std::string_view op_text(ComparisonOp op) {
  constexpr std::string_view texts[] = {"==", "!=", "<", ">", "<=", ">="};
  return texts[static_cast<int>(op)];
}

}  // namespace

std::expected<Evaluator::RampPlace, ExprError> Evaluator::place_on_ramp(const Expr& e,
                                                                      const std::vector<double>& stops,
                                                                      const Expr& input) {
  // One stop: its output, without reading the input.
  if (stops.size() == 1) return RampPlace{0, false, 0};
  auto v = eval(input);
  if (!v) return std::unexpected(std::move(v.error()));
  const double x = v->as_number_or_nan();
  if (x <= stops.front()) return RampPlace{0, false, x};
  if (x >= stops.back()) return RampPlace{stops.size() - 1, false, x};
  const auto i = find_stop_index(stops, x);
  if (!i) return fail(e, "Input is not a number.");
  return RampPlace{*i, true, x};
}

EvalResult Evaluator::dispatch(const Expr& e) {
  const EvaluationContext& ctx = ctx_;
  return std::visit(
      Overloaded{
          [&](const node::Literal& n) -> EvalResult { return n.value; },
          [&](const node::Assertion& n) -> EvalResult {
            if (n.args.empty()) return fail(e, "Expected a value.");
            ExprType found;
            for (const auto& arg : n.args) {
              auto v = eval(*arg);
              if (!v) return v;
              found = v->type_of();
              if (!check_subtype(e.ty, found)) return v;
            }
            return fail(e, fmt::format("Expected value to be of type {}, but found {} instead.",
                                       e.ty.to_string(), found.to_string()));
          },
          [&](const node::Coercion& n) { return coercion(e, n); },
          [&](const node::Compound& n) { return compound(e, n); },
          [&](const node::Let& n) { return eval(*n.result); },
          [&](const node::Var& n) { return var(n); },
          [&](const node::At& n) -> EvalResult {
            auto index = eval(*n.index);
            if (!index) return index;
            auto array = eval(*n.array);
            if (!array) return array;
            const ExprValue::Array* items = array->as_array();
            if (!items)
              return fail(e, fmt::format("Expected value to be of type array, but found {} instead.",
                                         type_text(*array)));
            const double i = index->as_number_or_nan();
            if (i < 0) return fail(e, fmt::format("Array index out of bounds: {} < 0.", number_to_string(i)));
            if (i >= static_cast<double>(items->size()))
              return fail(e, fmt::format("Array index out of bounds: {} > {}.", number_to_string(i),
                                         static_cast<long long>(items->size()) - 1));
            if (std::trunc(i) != i)
              return fail(e, fmt::format("Array index must be an integer, but found {} instead.",
                                         number_to_string(i)));
            return (*items)[static_cast<std::size_t>(i)];
          },
          [&](const node::In& n) -> EvalResult {
            auto needle = eval(*n.needle);
            if (!needle) return needle;
            auto haystack = eval(*n.haystack);
            if (!haystack) return haystack;
            if (!is_truthy(*haystack)) return ExprValue(false);
            if (auto message = needle_error(*needle)) return fail(e, std::move(*message));
            if (const std::string* s = haystack->as_string())
              return ExprValue(s->find(needle->to_text_or_null()) != std::string::npos);
            if (const auto* items = haystack->as_array()) return ExprValue(array_contains(*items, *needle));
            return fail(e, haystack_error(*haystack));
          },
          [&](const node::IndexOf& n) -> EvalResult {
            auto needle = eval(*n.needle);
            if (!needle) return needle;
            auto haystack = eval(*n.haystack);
            if (!haystack) return haystack;
            if (auto message = needle_error(*needle)) return fail(e, std::move(*message));
            double from = 0;
            if (n.start) {
              auto start = eval(*n.start);
              if (!start) return start;
              from = truncated(start->as_number_or_nan());
            }
            if (const auto* items = haystack->as_array()) {
              const auto found = array_index_of(*items, *needle, clamp_index(from, items->size(), true));
              return ExprValue(found ? static_cast<double>(*found) : -1.0);
            }
            if (const std::string* s = haystack->as_string()) {
              const std::u32string text = unicode::code_points(*s);
              const std::u32string search = unicode::code_points(needle->to_text_or_null());
              const std::size_t first = clamp_index(from, text.size(), false);
              const auto found = chars_index_of(text, search, first, text.size());
              return ExprValue(found ? static_cast<double>(*found) : -1.0);
            }
            return fail(e, haystack_error(*haystack));
          },
          [&](const node::Slice& n) -> EvalResult {
            auto input = eval(*n.input);
            if (!input) return input;
            auto start = eval(*n.start);
            if (!start) return start;
            std::optional<double> end;
            if (n.end) {
              auto v = eval(*n.end);
              if (!v) return v;
              end = v->as_number_or_nan();
            }
            const auto range = [&](std::size_t length) {
              const std::size_t b = clamp_index(start->as_number_or_nan(), length, true);
              const std::size_t f = end ? clamp_index(*end, length, true) : length;
              return std::pair(b, std::max(b, f));
            };
            if (const std::string* s = input->as_string()) {
              const std::u32string text = unicode::code_points(*s);
              const auto [b, f] = range(text.size());
              return ExprValue(unicode::from_code_points(std::u32string_view(text).substr(b, f - b)));
            }
            if (const auto* items = input->as_array()) {
              const auto [b, f] = range(items->size());
              return ExprValue(ExprValue::Array(items->begin() + static_cast<std::ptrdiff_t>(b),
                                                items->begin() + static_cast<std::ptrdiff_t>(f)));
            }
            return fail(e, fmt::format("Expected first argument to be of type array or string, but found {} "
                                       "instead.",
                                       type_text(*input)));
          },
          [&](const node::Length& n) -> EvalResult {
            auto input = eval(*n.input);
            if (!input) return input;
            if (const std::string* s = input->as_string()) return ExprValue(static_cast<double>(char_count(*s)));
            if (const auto* items = input->as_array()) return ExprValue(static_cast<double>(items->size()));
            return fail(e, fmt::format("Expected value to be of type string or array, but found {} instead.",
                                       type_text(*input)));
          },
          [&](const node::Case& n) -> EvalResult {
            for (const auto& [condition, output] : n.branches) {
              auto c = eval(*condition);
              if (!c) return c;
              if (is_truthy(*c)) return eval(*output);
            }
            return eval(*n.otherwise);
          },
          [&](const node::Coalesce& n) -> EvalResult {
            std::optional<std::string> unavailable;
            ExprValue last;
            for (const auto& arg : n.args) {
              auto v = eval(*arg);
              if (!v) return v;
              if (const ResolvedImage* image = v->as_image(); image && !image->available) {
                if (!unavailable) unavailable = image->name;
                last = std::move(*v);
                continue;
              }
              if (!v->is_null()) return v;
              last = std::move(*v);
            }
            if (last.as_image() && unavailable) return ExprValue(std::move(*unavailable));
            return ExprValue(Null{});
          },
          [&](const node::Match& n) -> EvalResult {
            auto input = eval(*n.input);
            if (!input) return input;
            const bool numbers = n.label_type.is(ExprType::Kind::Number);
            if (const double* x = input->as_number(); x && numbers) {
              if (auto it = n.number_cases.find(*x); it != n.number_cases.end()) return eval(*n.outputs[it->second]);
            } else if (const std::string* s = input->as_string(); s && !numbers) {
              if (auto it = n.string_cases.find(*s); it != n.string_cases.end()) return eval(*n.outputs[it->second]);
            }
            return eval(*n.otherwise);
          },
          [&](const node::Step& n) -> EvalResult {
            auto place = place_on_ramp(e, n.stops, *n.input);
            if (!place) return std::unexpected(std::move(place.error()));
            return eval(*n.outputs[place->index]);
          },
          [&](const node::Interpolate& n) -> EvalResult {
            auto place = place_on_ramp(e, n.stops, *n.input);
            if (!place) return std::unexpected(std::move(place.error()));
            if (!place->between) return eval(*n.outputs[place->index]);
            const double x = place->input;
            const std::size_t i = place->index;
            const double t = interpolation_factor(n.interpolation, x, n.stops[i], n.stops[i + 1]);
            auto lower = eval(*n.outputs[i]);
            if (!lower) return lower;
            auto upper = eval(*n.outputs[i + 1]);
            if (!upper) return upper;
            if (const double* a = lower->as_number()) {
              if (const double* b = upper->as_number()) return ExprValue(*a + t * (*b - *a));
            } else if (const Color* a = lower->as_color()) {
              if (const Color* b = upper->as_color()) return ExprValue(interpolate_color(*a, *b, t, n.space));
            } else if (const auto* a = lower->as_array()) {
              if (const auto* b = upper->as_array()) return ExprValue(interpolate_number_arrays(*a, *b, t));
            }
            return lower;
          },
          [&](const node::Comparison& n) -> EvalResult {
            auto lhs = eval(*n.lhs);
            if (!lhs) return lhs;
            auto rhs = eval(*n.rhs);
            if (!rhs) return rhs;
            const bool ordering = n.op != ComparisonOp::Equal && n.op != ComparisonOp::NotEqual;
            if (ordering && n.runtime_check) {
              const K a = lhs->kind(), b = rhs->kind();
              if (a != b || (a != K::Number && a != K::String))
                return fail(e, fmt::format("Expected arguments for \"{}\" to be (string, string) or (number, "
                                           "number), but found ({}, {}) instead.",
                                           op_text(n.op), type_text(*lhs), type_text(*rhs)));
            }
            if (n.collator && lhs->as_string() && rhs->as_string()) {
              auto collator = eval(*n.collator);
              if (!collator) return collator;
              if (const CollatorValue* c = collator->as_collator()) {
                const int order = collator_compare(*lhs->as_string(), *rhs->as_string(), c->case_sensitive,
                                                   c->diacritic_sensitive);
                return ExprValue(ordering_holds(n.op, order));
              }
            }
            return ExprValue(ExprValue::compare(*lhs, n.op, *rhs));
          },
          [&](const node::Collator& n) -> EvalResult {
            CollatorValue c;
            auto cs = eval(*n.case_sensitive);
            if (!cs) return cs;
            auto ds = eval(*n.diacritic_sensitive);
            if (!ds) return ds;
            c.case_sensitive = is_truthy(*cs);
            c.diacritic_sensitive = is_truthy(*ds);
            if (n.locale) {
              auto locale = eval(*n.locale);
              if (!locale) return locale;
              c.locale = locale->to_string();
            }
            return ExprValue(std::move(c));
          },
          [&](const node::NumberFormat& n) -> EvalResult {
            auto number = eval(*n.number);
            if (!number) return number;
            std::optional<std::string> currency, unit;
            std::optional<double> min_digits, max_digits;
            for (auto [expr, out] : {std::pair{&n.currency, &currency}, std::pair{&n.unit, &unit}}) {
              if (!*expr) continue;
              auto v = eval(**expr);
              if (!v) return v;
              *out = v->to_string();
            }
            for (auto [expr, out] : {std::pair{&n.min_fraction_digits, &min_digits},
                                     std::pair{&n.max_fraction_digits, &max_digits}}) {
              if (!*expr) continue;
              auto v = eval(**expr);
              if (!v) return v;
              *out = v->as_number_or_nan();
            }
            return ExprValue(format_number(number->as_number_or_nan(), currency, unit, min_digits, max_digits));
          },
          [&](const node::Format& n) -> EvalResult {
            ExprValue::Formatted sections;
            for (const auto& s : n.sections) {
              FormattedSection out;
              if (s.vertical_align) {
                auto v = eval(*s.vertical_align);
                if (!v) return v;
                out.vertical_align = v->to_string();
              }
              auto content = eval(*s.content);
              if (!content) return content;
              if (const ResolvedImage* image = content->as_image()) {
                out.image = image->name;
                sections.push_back(std::move(out));
                continue;
              }
              if (s.font_scale) {
                auto v = eval(*s.font_scale);
                if (!v) return v;
                out.scale = v->as_number_or_nan();
              }
              if (s.text_font) {
                auto v = eval(*s.text_font);
                if (!v) return v;
                std::vector<std::string> fonts;
                if (const auto* items = v->as_array()) {
                  for (const auto& item : *items) fonts.push_back(item.to_string());
                } else {
                  fonts.push_back(v->to_string());
                }
                out.font_stack = std::move(fonts);
              }
              if (s.text_color) {
                auto v = eval(*s.text_color);
                if (!v) return v;
                if (const Color* c = v->as_color()) out.text_color = *c;
              }
              out.text = content->to_string();
              sections.push_back(std::move(out));
            }
            return ExprValue(std::move(sections));
          },
          [&](const node::Image& n) -> EvalResult {
            auto name = eval(*n.name);
            if (!name) return name;
            std::string text = name->to_string();
            if (text.empty()) return ExprValue(Null{});
            bool available = false;
            if (ctx.available_images) {
              for (const auto& image : *ctx.available_images) available = available || image == text;
            }
            return ExprValue(ResolvedImage{std::move(text), available});
          },
          [&](const node::GlobalState& n) -> EvalResult {
            if (!ctx.global_state) return ExprValue(Null{});
            const auto it = ctx.global_state->find(n.name);
            return it == ctx.global_state->end() ? ExprValue(Null{}) : it->second;
          },
          [&](const node::SemiliteralArray& n) -> EvalResult {
            ExprValue::Array items;
            items.reserve(n.items.size());
            for (const auto& item : n.items) {
              auto v = eval(*item);
              if (!v) return v;
              items.push_back(std::move(*v));
            }
            return ExprValue(std::move(items));
          },
      },
      e.kind);
}

}  // namespace orv_piece_map::expression
