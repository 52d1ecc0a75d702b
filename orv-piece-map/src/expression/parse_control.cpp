// Parse rules of the operators that choose between sub-expressions or bind
// names: case, match, coalesce, step, the interpolate family, let, var and
// semiliteral.

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "orv/piece_map/expression/number_text.hpp"
#include "orv/base/scope_guard.hpp"
#include "parse_rules.hpp"

namespace orv_piece_map::expression::rules {

namespace {

using K = ExprType::Kind;

// The type shared by the outputs of a branching node: fixed by the expected
// type when there is a useful one, else by the first output parsed.
class OutputType {
 public:
  // An expected type of Value says nothing about the outputs, so it is treated like none and the
  // first output decides.
  explicit OutputType(const ExprType* expected) {
    if (expected && !expected->is(K::Value)) type_ = *expected;
  }
  // Later outputs are parsed against the type fixed so far. With no expected type and outputs 1
  // and "a", the first sets Number and the second is then parsed with Number expected. A failed
  // parse leaves the type as it was.
  ExprPtr parse(ParsingContext& ctx, std::size_t index, const Json& json,
                TypeAnnotation annotation = TypeAnnotation::Assert) {
    ExprPtr e = parse_argument(ctx, index, json, type_ ? &*type_ : nullptr, annotation);
    if (e && !type_) type_ = e->ty;
    return e;
  }
  void set(ExprType ty) { type_ = std::move(ty); }
  ExprType get() const { return type_ ? *type_ : ExprType(); }

 private:
  std::optional<ExprType> type_;
};

// The array includes the operator name, so a size of 5 means four arguments. The callers rely on
// the even count to be sure that a[i + 1] exists for each pair they read.
bool check_even_count(ParsingContext& ctx, const JsonArray& a) {
  if (a.size() < 5) {
    ctx.error(fmt::format("Expected at least 4 arguments, but found only {}.", a.size() - 1));
    return false;
  }
  if ((a.size() - 1) % 2 != 0) {
    ctx.error("Expected an even number of arguments.");
    return false;
  }
  return true;
}

// Reads pairs from index first on and appends to both lists together, so stops[k] belongs to
// outputs[k]. On failure the lists may be partly filled, and the callers drop the whole node.
bool parse_stop_pairs(ParsingContext& ctx, std::string_view name, const JsonArray& a, std::size_t first,
                      OutputType& output, std::vector<double>& stops, std::vector<ExprPtr>& outputs) {
  for (std::size_t i = first; i < a.size(); i += 2) {
    double stop;
    // In a step, slot 1 holds the input and slot 2 the output used below the first real stop.
    // Pairing that output with minus infinity keeps both lists equally long: ["step", x, 10, 5,
    // 20] gives the stops -infinity and 5 with the outputs 10 and 20.
    if (name == "step" && i == 1) {
      stop = -std::numeric_limits<double>::infinity();
    } else {
      const std::optional<double> n = a[i].as_double();
      if (!n) {
        ctx.error(fmt::format("Input/output pairs for \"{}\" expressions must be defined using literal "
                              "numeric values (not computed expressions) for the input values.",
                              name),
                  {i});
        return false;
      }
      stop = *n;
    }
    // Equal stops are refused as well, so neighbouring stops have a gap greater than zero.
    if (!stops.empty() && stops.back() >= stop) {
      ctx.error(fmt::format("Input/output pairs for \"{}\" expressions must be arranged with input "
                            "values in strictly ascending order.",
                            name),
                {i});
      return false;
    }
    ExprPtr out = output.parse(ctx, i + 1, a[i + 1]);
    if (!out) return false;
    stops.push_back(stop);
    outputs.push_back(std::move(out));
  }
  return true;
}

}  // namespace

ExprPtr parse_case(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (a.size() < 4) {
    ctx.error(fmt::format("Expected at least 3 arguments, but found only {}.", a.size() - 1));
    return nullptr;
  }
  // Condition and output pairs plus one fallback make an odd count. With four elements the loop
  // below reads slots 1 and 2 and leaves slot 3 as the fallback.
  if ((a.size() - 1) % 2 == 0) {
    ctx.error("Expected an odd number of arguments.");
    return nullptr;
  }
  OutputType output(expected);
  node::Case n;
  const ExprType boolean = K::Boolean;
  for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
    ExprPtr condition = parse_argument(ctx, i, a[i], &boolean);
    if (!condition) return nullptr;
    ExprPtr out = output.parse(ctx, i + 1, a[i + 1]);
    if (!out) return nullptr;
    n.branches.emplace_back(std::move(condition), std::move(out));
  }
  // The fallback is parsed last, so it follows the type that the branches settled and does not set
  // it.
  n.otherwise = output.parse(ctx, a.size() - 1, a.back());
  if (!n.otherwise) return nullptr;
  return make_node(output.get(), std::move(n), ctx);
}

// Slot 1 is the input, then come label and output pairs, then the fallback. The labels are read
// before the input because they fix the type that the input is checked against at the end.
ExprPtr parse_match(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (!check_even_count(ctx, a)) return nullptr;
  OutputType output(expected);
  node::Match n;
  std::optional<ExprType> label_type;
  for (std::size_t e = 2; e + 1 < a.size(); e += 2) {
    // Wraps a lone label in an array so that one loop serves both forms, 1 and [1, 2].
    const JsonArray single{a[e]};
    const JsonArray* labels = a[e].as_array() ? a[e].as_array() : &single;
    if (labels->empty()) {
      ctx.error("Expected at least one branch label.", {e});
      return nullptr;
    }
    // Labels are read as raw JSON and do not pass through parse_argument, so their cost is charged
    // here.
    if (!ctx.spend(parse_cost(a[e]))) return nullptr;
    for (const Json& label : *labels) {
      std::string text;
      ExprType ty;
      std::optional<double> number;
      if (const std::optional<double> x = label.as_double()) {
        // The size test is needed besides the one for whole numbers: 1e300 has no fraction and
        // would pass that one.
        if (std::fabs(*x) > 9007199254740991.0) {
          ctx.error("Branch labels must be integers no larger than 9007199254740991.", {e});
          return nullptr;
        }
        if (std::trunc(*x) != *x) {
          ctx.error("Numeric branch labels must be integer values.", {e});
          return nullptr;
        }
        ty = K::Number;
        text = number_to_string(*x);
        number = *x;
      } else if (const orv_json::String* s = label.as_string()) {
        ty = K::String;
        text = *s;
      } else {
        ctx.error("Branch labels must be numbers or strings.", {e});
        return nullptr;
      }
      // The first label of the whole expression sets the type, and labels in later branches must
      // agree with it. Numbers and strings therefore cannot be mixed, even across branches.
      if (!label_type) {
        label_type = ty;
      } else if (auto message = check_subtype(*label_type, ty)) {
        ctx.error(std::move(*message), {e});
        return nullptr;
      }
      // Uniqueness holds across all branches, not just within one list. Labels are compared by
      // text, and since 0 and -0 both print as "0", they count as duplicates.
      if (n.cases.contains(text)) {
        ctx.error("Branch labels must be unique.", {e});
        return nullptr;
      }
      // outputs.size() is the index that this branch's output will get, since it is appended only
      // after the labels; the labels of one list thus share one index. Negative zero is stored as
      // 0.0 to give zero a single key.
      if (number) n.number_cases.emplace(*number == 0 ? 0.0 : *number, n.outputs.size());
      else n.string_cases.insert(text, n.outputs.size());
      // Comes last because it moves the text that the string table above still reads.
      n.cases.emplace(std::move(text), n.outputs.size());
    }
    ExprPtr out = output.parse(ctx, e + 1, a[e + 1]);
    if (!out) return nullptr;
    n.outputs.push_back(std::move(out));
  }
  const ExprType value;
  n.input = parse_argument(ctx, 1, a[1], &value);
  if (!n.input) return nullptr;
  // Records the property name when the input is a plain one-argument get of a literal string:
  // ["get", "class"] stores "class". For other inputs input_key keeps its initial state.
  if (const auto* get = n.input->as<node::Compound>(); get && get->op == op::Get && get->args.size() == 1)
    if (const auto* key = get->args[0]->as<node::Literal>(); key && key->value.as_string())
      n.input_key = *key->value.as_string();
  // literal_outputs ends up either parallel to outputs or empty. One computed output clears it, so
  // a partial list never remains. The fallback is not part of it.
  for (const ExprPtr& out : n.outputs) {
    const auto* literal = out->as<node::Literal>();
    if (!literal) {
      n.literal_outputs.clear();
      break;
    }
    n.literal_outputs.push_back(literal->value);
  }
  n.otherwise = output.parse(ctx, a.size() - 1, a.back());
  if (!n.otherwise) return nullptr;
  // label_type is set by now: the count check guarantees at least one branch, and an empty label
  // list was refused.
  n.label_type = *label_type;
  // An input of type Value is known only at evaluation, so it is let through here. One with a
  // definite type must match the labels.
  if (!n.input->ty.is(K::Value)) {
    if (auto message = check_subtype(n.label_type, n.input->ty)) {
      ctx.error(std::move(*message), {1});
      return nullptr;
    }
  }
  return make_node(output.get(), std::move(n), ctx);
}

ExprPtr parse_coalesce(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (a.size() < 2) {
    ctx.error("Expected at least one argument.");
    return nullptr;
  }
  OutputType output(expected);
  node::Coalesce n;
  for (std::size_t i = 1; i < a.size(); ++i) {
    // Omit replaces the default Assert, because a null from one argument has to reach this node
    // for the next argument to get its turn.
    ExprPtr arg = output.parse(ctx, i, a[i], TypeAnnotation::Omit);
    if (!arg) return nullptr;
    n.args.push_back(std::move(arg));
  }
  ExprType ty = output.get();
  // If some argument does not fit the expected type, the node must not claim that type. It gets
  // the default ExprType, which leaves the mismatch visible to whoever parsed this node.
  if (expected) {
    for (const auto& arg : n.args) {
      if (check_subtype(*expected, arg->ty)) {
        ty = ExprType();
        break;
      }
    }
  }
  return make_node(std::move(ty), std::move(n), ctx);
}

ExprPtr parse_step(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (!check_even_count(ctx, a)) return nullptr;
  const ExprType number = K::Number;
  node::Step n;
  n.input = parse_argument(ctx, 1, a[1], &number);
  if (!n.input) return nullptr;
  OutputType output(expected);
  // Pairs start at slot 1, the input's own slot, to pick up the output for inputs below the first
  // stop.
  if (!parse_stop_pairs(ctx, "step", a, 1, output, n.stops, n.outputs)) return nullptr;
  return make_node(output.get(), std::move(n), ctx);
}

namespace {

// The type is read as plain JSON and not parsed as an expression, so the base and the control
// values must be literal numbers. Extra items after "linear" are ignored.
std::optional<Interpolation> parse_interpolation_type(ParsingContext& ctx, const JsonArray& a) {
  const JsonArray* spec = a.size() > 1 ? a[1].as_array() : nullptr;
  if (!spec || spec->empty()) {
    ctx.error("Expected an interpolation type expression.", {1});
    return std::nullopt;
  }
  const orv_json::String* kind = (*spec)[0].as_string();
  if (kind && *kind == "linear") return LinearInterpolation{};
  if (kind && *kind == "exponential") {
    const std::optional<double> base = spec->size() > 1 ? (*spec)[1].as_double() : std::nullopt;
    if (!base) {
      ctx.error("Exponential interpolation requires a numeric base.", {1, 1});
      return std::nullopt;
    }
    return ExponentialInterpolation{*base};
  }
  if (kind && *kind == "cubic-bezier") {
    std::array<double, 4> p{};
    // Needs the name and exactly four numbers. The first value that is missing, not a number or
    // outside 0 to 1 clears ok, which also ends the loop.
    bool ok = spec->size() == 5;
    for (std::size_t i = 0; ok && i < 4; ++i) {
      const std::optional<double> v = (*spec)[i + 1].as_double();
      ok = v && *v >= 0 && *v <= 1;
      if (ok) p[i] = *v;
    }
    if (!ok) {
      ctx.error("Cubic bezier interpolation requires four numeric arguments with values between 0 and 1.",
                {1});
      return std::nullopt;
    }
    return CubicBezierInterpolation{p[0], p[1], p[2], p[3]};
  }
  ctx.error(fmt::format("Unknown interpolation type {}", kind ? std::string(*kind) : std::string("undefined")), {1, 0});
  return std::nullopt;
}

// Lists of numbers blend item by item over the shorter of the two, so they
// need no fixed length: the number-list properties (offsets, dashes) have
// none, and their curves would otherwise refuse the whole style.
bool is_interpolatable(const ExprType& ty) {
  if (ty.is(K::Number) || ty.is(K::Color)) return true;
  return ty.is(K::Array) && ty.item() && ty.item()->is(K::Number);
}

}  // namespace

// Slot 1 is the curve, slot 2 the input, and the pairs start at slot 3. The curve is checked
// before the argument count, so a call without one is told about that first.
ExprPtr parse_interpolate(ParsingContext& ctx, const JsonArray& a, const ExprType* expected,
                          std::string_view name) {
  std::optional<Interpolation> interpolation = parse_interpolation_type(ctx, a);
  if (!interpolation) return nullptr;
  if (!check_even_count(ctx, a)) return nullptr;
  const ExprType number = K::Number;
  node::Interpolate n;
  n.interpolation = *interpolation;
  n.input = parse_argument(ctx, 2, a[2], &number);
  if (!n.input) return nullptr;
  OutputType output(expected);
  // Must run before the outputs are parsed. It replaces the expected type, so outputs in these two
  // color spaces are parsed as colors even where the caller expected something else.
  if (name == "interpolate-hcl" || name == "interpolate-lab") {
    output.set(K::Color);
    n.space = name == "interpolate-hcl" ? ColorSpace::Hcl : ColorSpace::Lab;
  }
  if (!parse_stop_pairs(ctx, "interpolate", a, 3, output, n.stops, n.outputs)) return nullptr;
  // As with the literal outputs of a match, number_outputs is either parallel to outputs or empty.
  for (const ExprPtr& out : n.outputs) {
    const auto* literal = out->as<node::Literal>();
    const double* number = literal ? literal->value.as_number() : nullptr;
    if (!number) {
      n.number_outputs.clear();
      break;
    }
    n.number_outputs.push_back(*number);
  }
  // Stores base^gap - 1 for each pair of neighbouring stops, so there is one entry fewer than
  // there are stops. Base 2 with the stops 5 and 7 gives 2^2 - 1 = 3.
  if (const auto* curve = std::get_if<ExponentialInterpolation>(&n.interpolation))
    for (std::size_t i = 0; i + 1 < n.stops.size(); ++i)
      n.exponential_divisors.push_back(std::pow(curve->base, n.stops[i + 1] - n.stops[i]) - 1);
  // The type can be checked only now, since without an expected type the first output decides it.
  ExprType ty = output.get();
  if (!is_interpolatable(ty)) {
    ctx.error(fmt::format("Type {} is not interpolatable.", ty.to_string()));
    return nullptr;
  }
  return make_node(std::move(ty), std::move(n), ctx);
}

ExprPtr parse_let(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (a.size() < 4) {
    ctx.error(fmt::format("Expected at least 3 arguments, but found {} instead.", a.size() - 1));
    return nullptr;
  }
  node::Let n;
  for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
    const orv_json::String* name = a[i].as_string();
    if (!name) {
      ctx.error(fmt::format("Expected string, but found {} instead.", json_kind_name(a[i])), {i});
      return nullptr;
    }
    for (char c : *name) {
      // isalnum is undefined for negative char values, hence the cast. The limit of 0x80 keeps out
      // letters that a locale might add.
      const auto u = static_cast<unsigned char>(c);
      if (!(std::isalnum(u) && u < 0x80) && c != '_') {
        ctx.error("Variable names must contain only alphanumeric characters or '_'.", {i});
        return nullptr;
      }
    }
    // Values are parsed before the new names enter the scope. A binding therefore cannot see the
    // others of the same let: in ["let", "a", 1, "b", ["var", "a"], ...] the "a" is looked up in
    // the enclosing lets only.
    ExprPtr value = parse_argument(ctx, i + 1, a[i + 1], nullptr);
    if (!value) return nullptr;
    n.bindings.emplace_back(*name, std::move(value));
  }
  auto& scope = ctx.scope();
  const std::size_t before = scope.size();
  scope.insert(scope.end(), n.bindings.begin(), n.bindings.end());
  n.result = parse_argument(ctx, a.size() - 1, a.back(), expected);
  // The scope is cut back before the result is tested, so that a failed parse does not leave these
  // names visible to later expressions.
  scope.resize(before);
  if (!n.result) return nullptr;
  ExprType ty = n.result->ty;
  return make_node(std::move(ty), std::move(n), ctx);
}

ExprPtr parse_var(ParsingContext& ctx, const JsonArray& a) {
  const orv_json::String* name = a.size() == 2 ? a[1].as_string() : nullptr;
  if (!name) {
    ctx.error("'var' expression requires exactly one string literal argument.");
    return nullptr;
  }
  const auto& scope = ctx.scope();
  // Searches from the newest binding back, so an inner let hides an outer one of the same name.
  // The node shares the bound expression instead of copying it and takes over its type.
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    if (it->first == *name) return make_node(it->second->ty, node::Var{it->second}, ctx);
  }
  ctx.error(fmt::format("Unknown variable \"{0}\". Make sure \"{0}\" has been bound in an enclosing "
                        "\"let\" expression before using it.",
                        *name),
            {1});
  return nullptr;
}

ExprPtr parse_semiliteral(ParsingContext& ctx, const JsonArray& a) {
  if (a.size() != 2) {
    ctx.error(fmt::format("'semiliteral' expression requires exactly one argument, but found {} instead.",
                          a.size() - 1));
    return nullptr;
  }
  const JsonArray* items = a[1].as_array();
  if (!items) {
    // A value that is not an array becomes a literal directly. That path skips parse_argument, so
    // the cost is charged by hand.
    if (!ctx.spend(parse_cost(a[1]))) return nullptr;
    ExprValue value = json_to_value(a[1]);
    ExprType ty = value.type_of();
    return make_literal(std::move(ty), ctx.key(), std::move(value));
  }
  node::SemiliteralArray n;
  const ExprType value;
  std::optional<ExprType> item;
  // Puts slot 1 on the path, so an error in an item is located inside the array and not among this
  // operator's arguments. Both ways out of the loop must pop it again.
  ctx.push_index(1);
  for (std::size_t j = 0; j < items->size(); ++j) {
    ExprPtr e = parse_argument(ctx, j, (*items)[j], &value);
    if (!e) {
      ctx.pop_index();
      return nullptr;
    }
    // The item type holds only while all items agree: 1 and 2 keep Number, while 1 and "a" fall
    // back to the default ExprType. Two array items fall back too, even with equal types, but a
    // single one keeps its type.
    if (!item) item = e->ty;
    else if (!(*item == e->ty) || e->ty.is(K::Array)) item = ExprType();
    n.items.push_back(std::move(e));
  }
  ctx.pop_index();
  const std::size_t count = n.items.size();
  // An empty list has no item type, so it becomes an array of the default ExprType with length 0.
  return make_node(ExprType::array(item ? *item : ExprType(), count), std::move(n), ctx);
}

}  // namespace orv_piece_map::expression::rules
