// Decisions: "case", "coalesce", "match" and the comparisons.

#include <fmt/format.h>

#include <cmath>

#include "evaluator.hpp"
#include "orv/piece_map/expression/collator.hpp"

namespace orv_piece_map::expression {

namespace {

// Folding a character for the collator (a case mapping, for any non-ASCII
// one) costs about as much as sixteen of the steps the work bound counts
// elsewhere: charged per byte at this weight, the bound holds in time too.
constexpr std::size_t kFoldWeight = 16;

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

ValueRef Evaluator::node(const Expr&, const node::Case& n, ExprValue& out) {
  for (const auto& [condition, output] : n.branches) {
    ORV_EVAL(c, *condition);
    if (is_truthy(c)) return eval(*output, out);
  }
  return eval(*n.otherwise, out);
}

ValueRef Evaluator::node(const Expr& e, const node::Coalesce& n, ExprValue& out) {
  std::optional<std::string> unavailable;
  bool last_is_image = false;
  for (const auto& arg : n.args) {
    ExprValue storage;
    auto v = eval(*arg, storage);
    if (!v) return v;
    const ExprValue& value = **v;
    last_is_image = value.as_image() != nullptr;
    if (const ResolvedImage* image = value.as_image(); image && !image->available) {
      if (!unavailable) unavailable = image->name;
      continue;
    }
    if (!value.is_null()) {
      if (*v != &storage) return v;
      out = std::move(storage);
      return &out;
    }
  }
  if (last_is_image && unavailable) return build(e, out, std::move(*unavailable));
  return null();
}

ValueRef Evaluator::node(const Expr&, const node::Match& n, ExprValue& out) {
  // The input is only read to choose the output, so it may use `out` too.
  const ExprValue* in_place = nullptr;
  if (n.input_key) {
    in_place = ctx_.feature ? ctx_.feature->properties.find(*n.input_key) : nullptr;
    if (!in_place) in_place = null();
  } else {
    auto v = eval(*n.input, out);
    if (!v) return v;
    in_place = *v;
  }
  const ExprValue& input = *in_place;
  const bool numbers = n.label_type.is(ExprType::Kind::Number);
  std::optional<std::size_t> hit;
  if (const double* x = input.as_number(); x && numbers) {
    // NaN is no label; an ordered map, to which it compares equal to every
    // key, would take it for one.
    if (std::isnan(*x)) return eval(*n.otherwise, out);
    if (auto it = n.number_cases.find(*x); it != n.number_cases.end()) hit = it->second;
  } else if (const std::string* s = input.as_string(); s && !numbers) {
    hit = n.string_cases.find(*s);
  }
  if (!hit) return eval(*n.otherwise, out);
  if (!n.literal_outputs.empty()) return &n.literal_outputs[*hit];
  return eval(*n.outputs[*hit], out);
}

ValueRef Evaluator::node(const Expr& e, const node::Comparison& n, ExprValue& out) {
  ORV_EVAL(lhs, *n.lhs);
  ORV_EVAL(rhs, *n.rhs);
  const bool ordering = n.op != ComparisonOp::Equal && n.op != ComparisonOp::NotEqual;
  if (ordering && n.runtime_check) {
    using K = ExprValue::Kind;
    const K a = lhs.kind(), b = rhs.kind();
    if (a != b || (a != K::Number && a != K::String))
      return fail(e, fmt::format("Expected arguments for \"{}\" to be (string, string) or (number, number), but "
                                 "found ({}, {}) instead.",
                                 op_text(n.op), lhs.type_of().to_string(), rhs.type_of().to_string()));
  }
  if (n.collator && lhs.as_string() && rhs.as_string()) {
    ORV_EVAL(collator, *n.collator);
    if (const CollatorValue* c = collator.as_collator()) {
      // Both texts are folded character by character.
      if (!charge_work(kFoldWeight * (lhs.as_string()->size() + rhs.as_string()->size()))) return too_complex(e);
      const int order =
          collator_compare(*lhs.as_string(), *rhs.as_string(), c->case_sensitive, c->diacritic_sensitive);
      return put(out, ordering_holds(n.op, order));
    }
  }
  return put(out, ExprValue::compare(lhs, n.op, rhs));
}

}  // namespace orv_piece_map::expression
