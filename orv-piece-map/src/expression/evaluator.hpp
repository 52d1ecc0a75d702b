#pragma once
// The evaluator's per-call state, shared by the files that evaluate the
// different operator families.

#include <utility>
#include <vector>

#include "orv/piece_map/expression/evaluate.hpp"

namespace orv_piece_map::expression {

class Evaluator {
 public:
  explicit Evaluator(const EvaluationContext& ctx) : ctx_(ctx) {}

  EvalResult eval(const Expr& e);
  const EvaluationContext& context() const { return ctx_; }

  static std::unexpected<ExprError> fail(const Expr& e, std::string message) {
    return std::unexpected(ExprError{e.key, std::move(message), false});
  }

  // Families, one per file.
  EvalResult compound(const Expr& e, const node::Compound& n);
  EvalResult coercion(const Expr& e, const node::Coercion& n);

 private:
  // Where a ramp's input falls: the output to take as it is, or (between)
  // the lower stop of the interval to blend.
  struct RampPlace {
    std::size_t index;
    bool between;
    double input;
  };
  std::expected<RampPlace, ExprError> place_on_ramp(const Expr& e, const std::vector<double>& stops,
                                                    const Expr& input);

  EvalResult dispatch(const Expr& e);
  EvalResult var(const node::Var& n);

  const EvaluationContext& ctx_;
  // Values of let-bindings already computed in this call. A binding reads
  // the same context every time, so its first result is its only result;
  // keeping it makes shared bindings cost one evaluation, not one per use.
  std::vector<std::pair<const Expr*, EvalResult>> bindings_;
  std::size_t depth_ = 0;
};

}  // namespace orv_piece_map::expression
