// The evaluator core: dispatch over node kinds, literals, bindings, global
// state and the bound on what one evaluation builds. The operator families
// live in evaluate_*.cpp.

#include "orv/piece_map/expression/evaluate.hpp"

#include <cmath>

#include "evaluator.hpp"
#include "orv/base/scope_guard.hpp"

namespace orv_piece_map::expression {

namespace {

// Trees are bounded by the parser, but a "var" evaluates its binding where it
// is used, so nested lets stack their depths, and a hand-built tree has no
// bound at all. The limit is the parser's, which a tile thread's default
// stack (1 MiB on Windows) holds with room for the widest operator frames.
constexpr std::size_t kMaxDepth = 512;

}  // namespace

bool is_truthy(const ExprValue& v) {
  using K = ExprValue::Kind;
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

std::size_t value_size(const ExprValue& v) {
  constexpr std::size_t kSlot = sizeof(ExprValue);
  if (const std::string* s = v.as_string()) return kSlot + s->size();
  if (const auto* items = v.as_array()) {
    std::size_t n = kSlot;
    for (const auto& item : *items) n += value_size(item);
    return n;
  }
  if (const auto* members = v.as_object()) {
    std::size_t n = kSlot;
    for (const auto& [key, member] : *members) n += key.size() + value_size(member);
    return n;
  }
  if (const auto* sections = v.as_formatted()) {
    std::size_t n = kSlot;
    for (const auto& s : *sections) n += sizeof(FormattedSection) + s.text.size() + (s.image ? s.image->size() : 0);
    return n;
  }
  if (const ResolvedImage* image = v.as_image()) return kSlot + image->name.size();
  return kSlot;
}

EvalResult evaluate(const Expr& e, const EvaluationContext& ctx) { return Evaluator(ctx).result_of(e); }

EvalResult Evaluator::result_of(const Expr& e) {
  ExprValue out;
  auto v = eval(e, out);
  if (!v) return std::unexpected(std::move(v.error()));
  if (const double* number = (*v)->as_number()) return EvalResult(std::in_place, *number);  // most results
  if (*v == &out) return EvalResult(std::in_place, std::move(out));
  return EvalResult(std::in_place, **v);
}

ValueRef Evaluator::eval_node(const Expr& e, ExprValue& out) {
  if (depth_ >= kMaxDepth) [[unlikely]]
    return too_deep(e);
  orv::DepthGuard guard(depth_);
  return std::visit([&](const auto& n) { return node(e, unboxed(n), out); }, e.kind);
}

std::unexpected<ExprError> Evaluator::too_deep(const Expr& e) { return fail(e, "Expression nesting is too deep."); }

ValueRef Evaluator::build(const Expr& e, ExprValue& out, ExprValue value) {
  if (!charge(value_size(value))) return too_complex(e);
  out = std::move(value);
  return &out;
}

ValueRef Evaluator::node(const Expr&, const node::Literal& n, ExprValue&) { return &n.value; }

ValueRef Evaluator::node(const Expr&, const node::Let& n, ExprValue& out) { return eval(*n.result, out); }

ValueRef Evaluator::node(const Expr&, const node::Var& n, ExprValue&) {
  const Expr* bound = n.bound.get();
  for (const auto& b : bindings_)
    if (b->expr == bound) return b->value;
  auto b = std::make_unique<Bound>();
  b->expr = bound;
  b->value = eval(*bound, b->storage);
  bindings_.push_back(std::move(b));
  return bindings_.back()->value;
}

ValueRef Evaluator::node(const Expr&, const node::GlobalState& n, ExprValue&) {
  if (!ctx_.global_state) return null();
  const auto it = ctx_.global_state->find(n.name);
  return it == ctx_.global_state->end() ? null() : &it->second;
}

}  // namespace orv_piece_map::expression
