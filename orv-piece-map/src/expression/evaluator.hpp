#pragma once
// The evaluator's per-call state, shared by the files that evaluate the
// different operator families.
//
// A node's value goes into storage its caller provides, or, when the value
// already lives somewhere for the whole call (a literal, a feature's property,
// a bound variable), the node answers with where it lives: reading a label or
// a ramp's outputs copies nothing.

#include <memory>
#include <utility>
#include <vector>

#include "orv/piece_map/expression/evaluate.hpp"

namespace orv_piece_map::expression {

// Deep size in bytes, as counted against what one evaluation may build.
std::size_t value_size(const ExprValue& v);

// The place of a node's value: the caller's storage or a value that outlives
// the evaluation.
using ValueRef = std::expected<const ExprValue*, ExprError>;

// Evaluates `expr` into a `const ExprValue&` named `name`, returning the
// error from the enclosing function.
#define ORV_EVAL(name, expr)                                                   \
  ExprValue name##_storage;                                                    \
  auto name##_ref = eval((expr), name##_storage);                              \
  if (!name##_ref) return std::unexpected(std::move(name##_ref.error()));      \
  const ExprValue& name = **name##_ref

class Evaluator {
 public:
  // What one evaluation may build and do: far above any real style, far
  // below what a hostile expression that doubles a text per nesting level
  // would otherwise take. The parser bounds what folding adds to one tree
  // by the same measure.
  static constexpr std::size_t kMaxBuiltBytes = std::size_t{4} << 20;

  // `work` is what earlier evaluations sharing one bound have done.
  explicit Evaluator(const EvaluationContext& ctx, std::size_t work = 0) : ctx_(ctx), work_(work) {}

  // The value of `e` as an owned result.
  EvalResult result_of(const Expr& e);
  std::size_t work() const { return work_; }

  // The value of `e`, in `out` or where it already lives.
  ValueRef eval(const Expr& e, ExprValue& out) {
    if (const auto* literal = e.as<node::Literal>()) return &literal->value;  // the most common node
    return eval_node(e, out);
  }
  const EvaluationContext& context() const { return ctx_; }

  static std::unexpected<ExprError> fail(const Expr& e, std::string message) {
    return std::unexpected(ExprError{e.key, std::move(message), false});
  }
  // A small value (number, boolean, colour, null) into `out`.
  static ValueRef put(ExprValue& out, ExprValue value) {
    out = std::move(value);
    return &out;
  }
  static const ExprValue* null() {
    // Never destroyed: tile decodes on pool threads may still evaluate while
    // exit destroys static objects.
    static const ExprValue* const value = new ExprValue;
    return value;
  }
  // A value that may be large (text, array, formatted text) into `out`,
  // counted against what one evaluation may build.
  ValueRef build(const Expr& e, ExprValue& out, ExprValue value);
  // Counts `bytes` about to be built, or `work` steps about to be done;
  // false past the bound of one evaluation.
  bool charge(std::size_t bytes) { return (built_ += bytes) <= kMaxBuiltBytes; }
  bool charge_work(std::size_t steps) { return (work_ += steps) <= kMaxWork; }
  // Counts a walk over the items of an array value (its type, a search);
  // other values are read at once.
  bool charge_items(const ExprValue& v) { return !v.as_array() || charge_work(value_size(v) / sizeof(ExprValue)); }
  static std::unexpected<ExprError> too_complex(const Expr& e) { return fail(e, "Expression is too complex."); }

  // Families, one per file.
  ValueRef node(const Expr& e, const node::Literal& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Let& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Var& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::GlobalState& n, ExprValue& out);
  // Types: assertions and coercions.
  ValueRef node(const Expr& e, const node::Assertion& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Coercion& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Compound& n, ExprValue& out);
  // Lookups in arrays and texts.
  ValueRef node(const Expr& e, const node::At& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::In& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::IndexOf& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Slice& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Length& n, ExprValue& out);
  // Decisions.
  ValueRef node(const Expr& e, const node::Case& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Coalesce& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Match& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Comparison& n, ExprValue& out);
  // Ramps.
  ValueRef node(const Expr& e, const node::Step& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Interpolate& n, ExprValue& out);
  // Builders of collators, number texts, formatted texts, images and arrays.
  ValueRef node(const Expr& e, const node::Collator& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::NumberFormat& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Format& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::Image& n, ExprValue& out);
  ValueRef node(const Expr& e, const node::SemiliteralArray& n, ExprValue& out);

 private:
  static constexpr std::size_t kMaxWork = std::size_t{64} << 20;

  ValueRef eval_node(const Expr& e, ExprValue& out);
  [[gnu::noinline]] static std::unexpected<ExprError> too_deep(const Expr& e);

  // Where a ramp's input falls: the output to take as it is, or (between)
  // the lower stop of the interval to blend.
  struct RampPlace {
    std::size_t index;
    bool between;
    double input;
  };
  // The ramp's input is read and placed inline (most ramps read the zoom);
  // anything else, and every failure, out of line.
  [[gnu::noinline]] std::expected<double, ExprError> number_input(const Expr& input);
  [[gnu::noinline]] static std::unexpected<ExprError> not_a_number(const Expr& e);
  std::expected<RampPlace, ExprError> place_on_ramp(const Expr& e, const std::vector<double>& stops,
                                                    const Expr& input);

  // A let-binding's value, computed once per call: a binding reads the same
  // context every time, so its first result is its only result, and shared
  // bindings cost one evaluation, not one per use. Held apart so the values
  // stay in place while more bindings are added.
  struct Bound {
    const Expr* expr = nullptr;
    ExprValue storage;
    ValueRef value;
  };

  const EvaluationContext& ctx_;
  std::vector<std::unique_ptr<Bound>> bindings_;
  std::size_t depth_ = 0;
  std::size_t built_ = 0;
  std::size_t work_;
};

}  // namespace orv_piece_map::expression
