#pragma once
// The expression parser: JSON in, a typed and constant-folded `Expr` tree
// out, or errors filed in the context. Most callers want `parse_expression`
// (property_expression.hpp), which makes the context and renders the errors.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/piece_map/expression/expr.hpp"

namespace orv_piece_map::expression {

// What a parse files once an expression, or the document it belongs to, has
// spent its budget.
inline constexpr std::string_view kTooComplex = "Expression is too complex.";

// The parse steps all the expressions of one document may take together.
// Each expression's own budget widens with its size, so without this a large
// document of large expressions could build trees of any size in total.
// While one is alive, every `ParsingContext` made on the same thread spends
// from it as well; one made inside another's lifetime shadows it until it ends.
class DocumentParseBudget {
 public:
  // Far more than real styles take (about one step per value of their
  // expressions' JSON), few enough that the nodes stay within some hundreds
  // of megabytes.
  static constexpr std::size_t kDefaultSteps = 2'000'000;

  explicit DocumentParseBudget(std::size_t steps = kDefaultSteps);
  ~DocumentParseBudget();
  DocumentParseBudget(const DocumentParseBudget&) = delete;
  DocumentParseBudget& operator=(const DocumentParseBudget&) = delete;

  // The innermost live budget of this thread, or null.
  static DocumentParseBudget* current();

  // False once more than the budget's steps have been spent. The count
  // saturates, so a charge past any budget cannot wrap it back within.
  bool spend(std::size_t steps) {
    spent_ = steps > SIZE_MAX - spent_ ? SIZE_MAX : spent_ + steps;
    return spent_ <= steps_;
  }

 private:
  std::size_t steps_;
  std::size_t spent_ = 0;
  DocumentParseBudget* enclosing_;
};

// How a node is adapted to the type its place expects.
enum class TypeAnnotation { Assert, Coerce, Omit };

class ParsingContext {
 public:
  // Files an error at the current path followed by `extra` indices.
  void error(std::string message, std::initializer_list<std::size_t> extra = {});
  void unsupported(std::string message);

  void push_index(std::size_t i);
  void pop_index();
  // "[2][1]" for the path 2, 1; "" at the root.
  const std::string& key() const { return key_; }

  const std::vector<ExprError>& errors() const { return errors_; }
  std::vector<ExprError>& errors() { return errors_; }

  // Let-bindings in scope, innermost last.
  std::vector<std::pair<std::string, ExprPtr>>& scope() { return scope_; }

  std::size_t depth = 0;  // nesting of parse_node calls, bounded against hostile input
  std::size_t nodes = 0;  // parse steps so far (see `spend`)
  // An even-count "let" parses its last argument twice, so nested ones
  // double the work per level; past this many parse steps the expression is
  // refused. A small expression stays far below the default; `parse_budget`
  // widens it for large ones.
  static constexpr std::size_t kDefaultNodeBudget = 100000;
  std::size_t node_budget = kDefaultNodeBudget;
  // Counts `steps` against the budget: one per parse_node call, and the
  // values a label list or literal copies, which one call may hold many of.
  // False, with the error filed, once the budget is spent.
  bool spend(std::size_t steps) {
    nodes += steps;
    const bool document_allows = !document_budget || document_budget->spend(steps);
    if (nodes <= node_budget && document_allows) return true;
    error(std::string(kTooComplex));
    return false;
  }
  DocumentParseBudget* document_budget = DocumentParseBudget::current();  // null: no document bound
  std::size_t folded_bytes = 0;  // size of the values folded into literals so far
  std::size_t fold_work = 0;     // work the folding evaluations have done so far

 private:
  std::string key_;                   // the path as text, kept in step with it
  std::vector<std::size_t> key_ends_;  // key_'s length before each level
  std::vector<std::pair<std::string, ExprPtr>> scope_;
  std::vector<ExprError> errors_;
};

// Parses one JSON value at the context's current path. `expected` may be
// null. On failure returns null with at least one error filed.
ExprPtr parse_node(ParsingContext& ctx, const orv_json::Value& json, const ExprType* expected,
                   TypeAnnotation annotation = TypeAnnotation::Assert);

// "[i]"-path-wise parse of element `index` of an expression array.
ExprPtr parse_argument(ParsingContext& ctx, std::size_t index, const orv_json::Value& json,
                       const ExprType* expected, TypeAnnotation annotation = TypeAnnotation::Assert);

// The steps parsing or copying `json` once takes: one per value, and one per
// 64 bytes of its strings and member names.
std::size_t parse_cost(const orv_json::Value& json);
// The parse steps allowed for `json`: the default budget plus a few times its
// `parse_cost`. Input of any size parsed once fits; work that repeats
// itself, as nested even-count lets do, still runs out of it.
std::size_t parse_budget(const orv_json::Value& json);

// A JSON value as a literal value: every number becomes a double.
ExprValue json_to_value(const orv_json::Value& json);

}  // namespace orv_piece_map::expression
