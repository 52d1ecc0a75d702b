#pragma once
// The parsed form of a style expression: an immutable tree of typed nodes.
// Nodes are shared through `ExprPtr`; a tree never changes once built, so a
// "var" node can point at the very node its "let" bound instead of holding a
// copy (a chain of lets that reuse each other would otherwise grow
// exponentially).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "orv/piece_map/expression/label_table.hpp"
#include "orv/piece_map/expression/type.hpp"
#include "orv/piece_map/expression/value.hpp"

namespace orv_piece_map::expression {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

// One parse or evaluation error. `key` is the "[i]" path of the node it
// belongs to, empty at the root.
struct ExprError {
  std::string key;
  std::string message;
  bool unsupported = false;

  // "expression[1][2]: message".
  std::string to_string() const { return "expression" + key + ": " + message; }
  friend bool operator==(const ExprError&, const ExprError&) = default;
};

using ComparisonOp = CompareOp;

enum class ColorSpace { Rgb, Hcl, Lab };

struct LinearInterpolation {};
struct ExponentialInterpolation {
  double base = 1;
};
struct CubicBezierInterpolation {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};
using Interpolation = std::variant<LinearInterpolation, ExponentialInterpolation, CubicBezierInterpolation>;

// The node kinds, in the language's declaration order. Optional children are
// null pointers.
namespace node {

struct Literal {
  ExprValue value;
};
struct Assertion {
  std::vector<ExprPtr> args;  // candidates, tried in order
};
struct Coercion {
  std::vector<ExprPtr> args;
};
struct Compound {
  std::vector<ExprPtr> args;
  std::uint8_t op = 0;  // code in the compound definitions table
};
struct Let {
  std::vector<std::pair<std::string, ExprPtr>> bindings;
  ExprPtr result;
};
struct Var {
  ExprPtr bound;  // the binding's own node, shared
};
struct At {
  ExprPtr index, array;
};
struct In {
  ExprPtr needle, haystack;
};
struct IndexOf {
  ExprPtr needle, haystack, start;
};
struct Slice {
  ExprPtr input, start, end;
};
struct Length {
  ExprPtr input;
};
struct Case {
  std::vector<std::pair<ExprPtr, ExprPtr>> branches;  // condition, output
  ExprPtr otherwise;
};
struct Coalesce {
  std::vector<ExprPtr> args;
};
struct Match {
  ExprType label_type;
  std::map<std::string, std::size_t, std::less<>> cases;  // label text -> output index
  // The same table keyed by value for number labels: every label is an
  // integer below 2^53, whose text is unique, so this lookup agrees with
  // looking up the input's text and needs no formatting.
  std::map<double, std::size_t> number_cases;
  // And for string labels a hash table, which the evaluator consults instead
  // of the ordered table: one hash beats a chain of text comparisons.
  LabelTable string_cases;
  std::vector<ExprPtr> outputs;
  ExprPtr input;
  ExprPtr otherwise;
  // The key when the input is a "get" of a literal key from the feature, as
  // in most matches: the evaluator reads the property in place.
  std::optional<std::string> input_key;
  // The outputs' values side by side when every output is a literal, as in
  // most matches: a hit reads one small array instead of an output's node.
  std::vector<ExprValue> literal_outputs;
};
struct Step {
  std::vector<double> stops;  // the first is -infinity
  std::vector<ExprPtr> outputs;
  ExprPtr input;
};
struct Interpolate {
  Interpolation interpolation;
  std::vector<double> stops;  // ascending
  std::vector<ExprPtr> outputs;
  // The outputs as one flat array beside the stops when every one is a
  // number literal, as in nearly every zoom ramp: blending reads them in place.
  std::vector<double> number_outputs;
  // For an exponential curve, base^(upper - lower) - 1 of each interval: the
  // curve's divisor, which depends on the stops alone.
  std::vector<double> exponential_divisors;
  ExprPtr input;
  ColorSpace space = ColorSpace::Rgb;
};
struct Comparison {
  ExprPtr collator;
  ExprPtr lhs, rhs;
  ComparisonOp op = ComparisonOp::Equal;
  bool runtime_check = false;  // an operand is typed value
};
struct Collator {
  ExprPtr case_sensitive, diacritic_sensitive, locale;
};
struct NumberFormat {
  ExprPtr number, currency, unit, min_fraction_digits, max_fraction_digits;
};
struct FormatSection {
  ExprPtr content, font_scale, text_font, text_color, vertical_align;
};
struct Format {
  std::vector<FormatSection> sections;
};
struct Image {
  ExprPtr name;
};
struct GlobalState {
  std::string name;
};
struct SemiliteralArray {
  std::vector<ExprPtr> items;
};

}  // namespace node

// A node kind far larger than the rest, held on the heap: inline, every node
// of a tree would take its size, and a large tree is mostly small nodes.
template <typename Node>
struct OutOfLine {
  OutOfLine(Node n) : node(std::make_unique<const Node>(std::move(n))) {}  // NOLINT: implicit, as an inline kind
  std::unique_ptr<const Node> node;
};

template <typename Node>
const Node& unboxed(const Node& n) {
  return n;
}
template <typename Node>
const Node& unboxed(const OutOfLine<Node>& n) {
  return *n.node;
}

template <typename Node, typename... Kinds>
constexpr bool held_out_of_line(std::variant<Kinds...>*) {
  return (std::is_same_v<OutOfLine<Node>, Kinds> || ...);
}

using ExprKind =
    std::variant<node::Literal, node::Assertion, node::Coercion, node::Compound, node::Let, node::Var,
                 node::At, node::In, node::IndexOf, node::Slice, node::Length, node::Case,
                 node::Coalesce, OutOfLine<node::Match>, node::Step, OutOfLine<node::Interpolate>,
                 node::Comparison, node::Collator, OutOfLine<node::NumberFormat>, node::Format,
                 node::Image, node::GlobalState, node::SemiliteralArray>;

struct Expr {
  ExprType ty;
  ExprKind kind;
  std::string key;  // "[i]" path where the node was parsed; runtime errors carry it

  template <typename Node>
  const Node* as() const {
    if constexpr (held_out_of_line<Node>(static_cast<ExprKind*>(nullptr))) {
      const auto* box = std::get_if<OutOfLine<Node>>(&kind);
      return box ? box->node.get() : nullptr;
    } else {
      return std::get_if<Node>(&kind);
    }
  }
  // Direct sub-expressions in the language's order. A "var" has none: its
  // bound expression belongs to the "let".
  std::vector<const Expr*> children() const;
};

// Op codes of the compound operators the parser and the constancy tests name.
namespace op {
inline constexpr std::uint8_t Error = 0, Has = 5, Get = 6, FeatureState = 7, Properties = 8,
                              GeometryType = 9, Id = 10, Zoom = 11;
}

bool is_zoom_node(const Expr& e);
// "get"/"has" with one argument, "feature-state", "properties", "geometry-type", "id".
bool is_feature_node(const Expr& e);
// True when a listed node or one of its descendants is the zoom (feature) node.
bool expr_uses_zoom(const std::vector<const Expr*>& nodes);
bool expr_uses_feature(const std::vector<const Expr*>& nodes);
// The folding test: true when evaluating `e` needs nothing from a context.
bool expr_is_constant(const Expr& e);

ExprPtr make_literal(ExprType ty, std::string key, ExprValue value);

}  // namespace orv_piece_map::expression
