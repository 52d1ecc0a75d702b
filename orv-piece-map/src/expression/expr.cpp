/*
 * Answers questions about expression trees: what a node's operands are, and whether it reads the
 * zoom level or the feature. children() flattens the operands of the different node kinds into one
 * list, so the recursive search in any_below needs no knowledge of the kinds. expr_is_constant
 * joins these tests with rules of its own, and make_literal builds the plain literal node that
 * such a result can be stored in.
 */
#include "orv/piece_map/expression/expr.hpp"

namespace orv_piece_map::expression {

// A large style holds hundreds of thousands of nodes, nearly all of small
// kinds: a kind that outgrows the rest belongs out of line.
static_assert(sizeof(Expr) <= 192, "keep large node kinds in OutOfLine");

namespace {

// Merges several lambdas into one callable, so that overload resolution picks the one for the node
// type. children() gives it no catch-all, which means a node kind without a lambda there fails to
// compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// Absent optional operands are null and are skipped, so a position in the resulting list does not
// tell which operand it was.
void add(std::vector<const Expr*>& out, const ExprPtr& e) {
  if (e) out.push_back(e.get());
}

void add(std::vector<const Expr*>& out, const std::vector<ExprPtr>& list) {
  for (const auto& e : list) add(out, e);
}

}  // namespace

// The pointers do not own the nodes and stay valid only while this node keeps its operands. Var
// lists nothing: its bound value is a child of the Let that binds it, so a search that starts at
// the Var does not reach that value.
std::vector<const Expr*> Expr::children() const {
  std::vector<const Expr*> out;
  const Overloaded visitor{
      [](const node::Literal&) {},
      [&](const node::Assertion& n) { add(out, n.args); },
      [&](const node::Coercion& n) { add(out, n.args); },
      [&](const node::Compound& n) { add(out, n.args); },
      [&](const node::Let& n) {
        for (const auto& [name, value] : n.bindings) add(out, value);
        add(out, n.result);
      },
      [](const node::Var&) {},
      [&](const node::At& n) { add(out, n.index), add(out, n.array); },
      [&](const node::In& n) { add(out, n.needle), add(out, n.haystack); },
      [&](const node::IndexOf& n) {
        add(out, n.needle), add(out, n.haystack), add(out, n.start);
      },
      [&](const node::Slice& n) { add(out, n.input), add(out, n.start), add(out, n.end); },
      [&](const node::Length& n) { add(out, n.input); },
      [&](const node::Case& n) {
        for (const auto& [condition, output] : n.branches) add(out, condition), add(out, output);
        add(out, n.otherwise);
      },
      [&](const node::Coalesce& n) { add(out, n.args); },
      [&](const node::Match& n) {
        add(out, n.input), add(out, n.outputs), add(out, n.otherwise);
      },
      [&](const node::Step& n) { add(out, n.input), add(out, n.outputs); },
      [&](const node::Interpolate& n) { add(out, n.input), add(out, n.outputs); },
      [&](const node::Comparison& n) {
        add(out, n.lhs), add(out, n.rhs), add(out, n.collator);
      },
      [&](const node::Collator& n) {
        add(out, n.case_sensitive), add(out, n.diacritic_sensitive), add(out, n.locale);
      },
      [&](const node::NumberFormat& n) {
        add(out, n.number), add(out, n.currency), add(out, n.unit);
        add(out, n.min_fraction_digits), add(out, n.max_fraction_digits);
      },
      [&](const node::Format& n) {
        for (const auto& s : n.sections) {
          add(out, s.content), add(out, s.font_scale), add(out, s.text_font);
          add(out, s.text_color), add(out, s.vertical_align);
        }
      },
      [&](const node::Image& n) { add(out, n.name); },
      [](const node::GlobalState&) {},
      [&](const node::SemiliteralArray& n) { add(out, n.items); },
  };
  // The lambdas take plain node types, so unboxed has to come first for kinds that are kept out of
  // line.
  std::visit([&](const auto& n) { visitor(unboxed(n)); }, kind);
  return out;
}

bool is_zoom_node(const Expr& e) {
  const auto* c = e.as<node::Compound>();
  return c && c->op == op::Zoom;
}

// Get and Has count only with one argument, as in ["get", "name"]. With a second argument they
// read from that object, which is a child and is tested in its own right.
bool is_feature_node(const Expr& e) {
  const auto* c = e.as<node::Compound>();
  if (!c) return false;
  switch (c->op) {
    case op::Get:
    case op::Has: return c->args.size() == 1;
    case op::FeatureState:
    case op::Properties:
    case op::GeometryType:
    case op::Id: return true;
    default: return false;
  }
}

namespace {

// Depth-first search that tests the given nodes as well as their descendants and stops at the
// first hit. An empty list gives false.
template <typename Test>
bool any_below(const std::vector<const Expr*>& nodes, Test test) {
  for (const Expr* n : nodes) {
    if (test(*n) || any_below(n->children(), test)) return true;
  }
  return false;
}

}  // namespace

bool expr_uses_zoom(const std::vector<const Expr*>& nodes) { return any_below(nodes, is_zoom_node); }

bool expr_uses_feature(const std::vector<const Expr*>& nodes) {
  return any_below(nodes, is_feature_node);
}

// Follows variables to the bound expression first, since a Var has no children to judge by. An
// error call, a collator and a global state read are refused whatever their operands are.
bool expr_is_constant(const Expr& e) {
  const Expr* n = &e;
  while (const auto* var = n->as<node::Var>()) n = var->bound.get();
  if (const auto* c = n->as<node::Compound>(); c && c->op == op::Error) return false;
  if (n->as<node::Collator>() || n->as<node::GlobalState>()) return false;
  const auto children = n->children();
  // Assertions and coercions are looked through recursively; other nodes need operands that are
  // already literals. A coercion around ["+", 1, 2] therefore passes, while a sum holding that
  // same inner sum does not.
  const bool wrapper = n->as<node::Assertion>() || n->as<node::Coercion>();
  for (const Expr* child : children) {
    if (wrapper ? !expr_is_constant(*child) : !child->as<node::Literal>()) return false;
  }
  // The node itself must be tested too: ["get", "name"] has only a literal child, and zoom has no
  // operand that could fail the loop above.
  if (is_feature_node(*n) || expr_uses_feature(children)) return false;
  if (is_zoom_node(*n) || expr_uses_zoom(children)) return false;
  return true;
}

// The type is stored as given and is not compared with the value, so the two must agree on entry.
ExprPtr make_literal(ExprType ty, std::string key, ExprValue value) {
  // Built in place: a temporary Literal converted into the variant trips
  // GCC 12's uninitialised-use warning in optimised builds.
  auto e = std::make_shared<Expr>();
  e->ty = std::move(ty);
  e->kind.emplace<node::Literal>(std::move(value));
  e->key = std::move(key);
  return e;
}

}  // namespace orv_piece_map::expression
