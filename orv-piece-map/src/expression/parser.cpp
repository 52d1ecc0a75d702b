/*
 * Turns JSON into typed expression trees and folds constant parts while building them. parse_node
 * is the recursive core: it checks depth and step budget, picks a rule by operator name, fits the
 * result to the expected type and finally replaces a constant node by its literal. The rules parse
 * their operands through parse_argument, which extends the error key by one index and comes back
 * to parse_node. Key, errors, depth and the step and fold counters are shared in the
 * ParsingContext, so a null result means that the reason was filed there.
 */
#include "orv/piece_map/expression/parser.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "orv/base/scope_guard.hpp"
#include "orv/piece_map/expression/evaluate.hpp"
#include "evaluator.hpp"
#include "parse_rules.hpp"

namespace orv_piece_map::expression {

namespace {

using K = ExprType::Kind;
using namespace rules;

// Deeper trees than this are refused: the JSON reader stops at 127 levels,
// but a tree built in memory has no such bound and the parser recurses.
constexpr std::size_t kMaxDepth = 512;

// Real expressions parse or copy each JSON value at most once (operator and
// binding names not at all), so twice the cost leaves headroom; hostile input
// gets no more than a few times what a single pass over it would cost.
constexpr std::size_t kParseStepsPerJsonValue = 2;
// Text is charged by length on top of the one step per value, so a string of 200 bytes costs 1 + 3
// steps. Folded constants are charged to the document budget at the same rate.
constexpr std::size_t kStringBytesPerStep = 64;

// dispatch looks here after the operators with rules of their own and before the compound table,
// so a name in this list is refused even if that table defines it.
constexpr std::array<std::string_view, 8> kUnsupported = {
    "within", "distance", "elevation", "accumulated", "line-progress", "heatmap-density",
    "resolved-locale", "is-supported-script"};

ExprPtr parse_literal(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (a.size() != 2) {
    ctx.error(fmt::format("'literal' expression requires exactly one argument, but found {} instead.",
                          a.size() - 1));
    return nullptr;
  }
  // The value itself is the parse step that reached here.
  if (!ctx.spend(parse_cost(a[1]) - 1)) return nullptr;
  // Converted only after the cost was paid, so an oversized value is refused before it is copied.
  // [1, 2, 3] costs 4 steps, one of which parse_node has already charged, leaving 3 for this rule.
  ExprValue value = json_to_value(a[1]);
  ExprType ty = value.type_of();
  // An empty array takes the expected array type when that type allows
  // zero items, so [] satisfies array<string>.
  if (expected && expected->is(K::Array) && value.as_array() && value.as_array()->empty() &&
      (!expected->length() || *expected->length() == 0)) {
    // An expected array<string> without a length turns [] into array<string>. If the expected
    // length is 2, the literal keeps its own type and adapt decides whether that is acceptable.
    ty = ExprType::array(expected->item() ? std::optional(*expected->item()) : std::nullopt,
                         expected->length());
  }
  return make_literal(std::move(ty), ctx.key(), std::move(value));
}

ExprPtr parse_assertion(ParsingContext& ctx, const JsonArray& a, std::string_view name) {
  if (a.size() < 2) {
    ctx.error("Expected at least one argument.");
    return nullptr;
  }
  ExprType ty;
  // Index of the first operand to check; "array" moves it past its optional type and length.
  // ["array", x] leaves it at 1, ["array", "number", x] sets 2, and ["array", "number", 2, x] sets
  // 3.
  std::size_t first = 1;
  if (name == "array") {
    std::optional<ExprType> item;
    std::optional<std::size_t> length;
    if (a.size() > 2) {
      const orv_json::String* s = a[1].as_string();
      if (s && *s == "string") item = K::String;
      else if (s && *s == "number") item = K::Number;
      else if (s && *s == "boolean") item = K::Boolean;
      else {
        ctx.error("The item type argument of \"array\" must be one of string, number, boolean", {1});
        return nullptr;
      }
      first = 2;
    }
    if (a.size() > 3) {
      // Null holds the length's place without setting one, which allows further operands after it
      // while the array may have any length.
      if (!a[2].is_null()) {
        const std::optional<double> n = a[2].as_double();
        if (!n || *n < 0 || std::trunc(*n) != *n) {
          ctx.error("The length argument to \"array\" must be a positive integer literal", {2});
          return nullptr;
        }
        // Saturate: a cast of a double beyond the range is undefined.
        length = *n >= 18446744073709551616.0 ? std::numeric_limits<std::size_t>::max()
                                              : static_cast<std::size_t>(*n);
      }
      first = 3;
    }
    ty = ExprType::array(std::move(item), length);
  } else {
    // Whatever is not number, string or boolean becomes Object, so this relies on dispatch passing
    // only the names it lists.
    ty = name == "number" ? K::Number : name == "string" ? K::String : name == "boolean" ? K::Boolean : K::Object;
  }
  node::Assertion n;
  // Operands are parsed as plain values, since the assertion node itself does the checking. They
  // are kept in the order written.
  const ExprType value;
  for (std::size_t i = first; i < a.size(); ++i) {
    ExprPtr arg = parse_argument(ctx, i, a[i], &value);
    if (!arg) return nullptr;
    n.args.push_back(std::move(arg));
  }
  return make_node(std::move(ty), std::move(n), ctx);
}

ExprPtr parse_coercion(ParsingContext& ctx, const JsonArray& a, std::string_view name) {
  if (a.size() < 2) {
    ctx.error("Expected at least one argument.");
    return nullptr;
  }
  // Only to-number and to-color take more than one operand.
  if ((name == "to-string" || name == "to-boolean") && a.size() > 2) {
    ctx.error("Expected one argument.");
    return nullptr;
  }
  const ExprType ty = name == "to-number" ? K::Number
                      : name == "to-color" ? K::Color
                      : name == "to-string" ? K::String
                                            : K::Boolean;
  node::Coercion n;
  const ExprType value;
  for (std::size_t i = 1; i < a.size(); ++i) {
    ExprPtr arg = parse_argument(ctx, i, a[i], &value);
    if (!arg) return nullptr;
    n.args.push_back(std::move(arg));
  }
  return make_node(ty, std::move(n), ctx);
}

// Needs a non-empty array, which parse_node ensures. Rules that receive expected use it to parse
// their operands or choose their type; for the others, parse_node fits the finished node through
// adapt afterwards. The operator name is read directly and costs no parse step.
ExprPtr dispatch(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  const orv_json::String* name_ptr = a[0].as_string();
  if (!name_ptr) {
    ctx.error(fmt::format("Expression name must be a string, but found {} instead. If you wanted a "
                          "literal array, use [\"literal\", [...]].",
                          json_kind_name(a[0])),
              {0});
    return nullptr;
  }
  const std::string_view name = *name_ptr;
  if (name == "literal") return parse_literal(ctx, a, expected);
  if (name == "semiliteral") return parse_semiliteral(ctx, a);
  if (name == "let") return parse_let(ctx, a, expected);
  if (name == "var") return parse_var(ctx, a);
  if (name == "case") return parse_case(ctx, a, expected);
  if (name == "match") return parse_match(ctx, a, expected);
  if (name == "coalesce") return parse_coalesce(ctx, a, expected);
  if (name == "step") return parse_step(ctx, a, expected);
  if (name == "interpolate" || name == "interpolate-hcl" || name == "interpolate-lab")
    return parse_interpolate(ctx, a, expected, name);
  if (name == "array" || name == "number" || name == "string" || name == "boolean" || name == "object")
    return parse_assertion(ctx, a, name);
  if (name == "to-number" || name == "to-color" || name == "to-string" || name == "to-boolean")
    return parse_coercion(ctx, a, name);
  if (name == "==" || name == "!=" || name == "<" || name == ">" || name == "<=" || name == ">=")
    return parse_comparison(ctx, a, name);
  if (name == "at") return parse_at(ctx, a, expected);
  if (name == "in") return parse_in(ctx, a);
  if (name == "index-of") return parse_index_of(ctx, a);
  if (name == "slice") return parse_slice(ctx, a);
  if (name == "length") return parse_length(ctx, a);
  if (name == "image") return parse_image(ctx, a);
  if (name == "format") return parse_format(ctx, a);
  if (name == "collator") return parse_collator(ctx, a);
  if (name == "number-format") return parse_number_format(ctx, a);
  if (name == "global-state") return parse_global_state(ctx, a);
  for (std::string_view refused : kUnsupported) {
    if (name == refused) {
      ctx.unsupported(std::string(name) + " expression");
      return nullptr;
    }
  }
  // Every other name ends up here, so a misspelt operator is reported by parse_compound as
  // unknown.
  return parse_compound(ctx, a, name);
}

ExprPtr wrap(const ExprType& ty, ExprPtr inner, bool coerce) {
  // Copied before inner is moved away below. The wrapper gets the key of the node it wraps, so
  // both stand for the same place in the input.
  std::string key = inner->key;
  std::vector<ExprPtr> args{std::move(inner)};
  ExprKind kind = coerce ? ExprKind(node::Coercion{std::move(args)}) : ExprKind(node::Assertion{std::move(args)});
  return std::make_shared<const Expr>(Expr{ty, std::move(kind), std::move(key)});
}

// Wraps, checks or keeps `e` for the expected type; null after filing an error.
ExprPtr adapt(ParsingContext& ctx, ExprPtr e, const ExprType& expected, TypeAnnotation annotation) {
  const bool value_typed = e->ty.is(K::Value);
  switch (expected.kind()) {
    case K::Number:
    case K::String:
    case K::Boolean:
    case K::Object:
    case K::Array:
    case K::Enum:
      // Only a value-typed node is wrapped for these kinds. One with a known type goes to the
      // subtype check, so a string where a number is expected is an error and is not converted.
      if (value_typed) {
        if (annotation == TypeAnnotation::Omit) return e;
        return wrap(expected, std::move(e), annotation == TypeAnnotation::Coerce);
      }
      break;
    case K::Color:
    case K::Formatted:
    case K::ResolvedImage:
      // Strings are converted here as well, and always by coercion, whichever of the wrapping
      // annotations was given. The literal "red" where a color is expected becomes a coercion
      // around a string, which parse_node can then fold into a color.
      if (value_typed || e->ty.is(K::String)) {
        if (annotation == TypeAnnotation::Omit) return e;
        return wrap(expected, std::move(e), true);
      }
      break;
    default: break;
  }
  // Reached when no wrapper applies: the node's own type must then already satisfy the expected
  // one.
  if (auto message = check_subtype(expected, e->ty)) {
    ctx.error(std::move(*message));
    return nullptr;
  }
  return e;
}

// Head of a chain of budgets, one chain per thread, linked through enclosing_. Parsing on one
// thread doesn't see a budget opened on another.
thread_local DocumentParseBudget* innermost_document_budget = nullptr;

}  // namespace

DocumentParseBudget::DocumentParseBudget(std::size_t steps)
    : steps_(steps), enclosing_(innermost_document_budget) {
  innermost_document_budget = this;
}

// Restores the budget that was active before, so budgets must be destroyed on the thread that
// created them and in reverse order of creation, as scoped locals are.
DocumentParseBudget::~DocumentParseBudget() { innermost_document_budget = enclosing_; }

DocumentParseBudget* DocumentParseBudget::current() { return innermost_document_budget; }

void ParsingContext::error(std::string message, std::initializer_list<std::size_t> extra) {
  // The extra indexes go onto a copy, leaving the context's key as it was. With key "[2]" and
  // extra {1}, the error is filed at "[2][1]".
  std::string k = key_;
  for (std::size_t i : extra) k += fmt::format("[{}]", i);
  errors_.push_back({std::move(k), std::move(message), false});
}

void ParsingContext::unsupported(std::string message) {
  // The flag separates an expression that is refused as unsupported from one that is malformed.
  errors_.push_back({key_, std::move(message), true});
}

void ParsingContext::push_index(std::size_t i) {
  // Stores the length before the index is appended, so pop_index can cut back exactly however many
  // digits were added. Pushing 10 onto "[2]" stores 3 and gives "[2][10]".
  key_ends_.push_back(key_.size());
  fmt::format_to(std::back_inserter(key_), "[{}]", i);
}

// Must pair with an earlier push_index, as it reads the last stored length without checking that
// there is one.
void ParsingContext::pop_index() {
  key_.resize(key_ends_.back());
  key_ends_.pop_back();
}

ExprValue json_to_value(const orv_json::Value& json) {
  switch (json.kind()) {
    case orv_json::Kind::Null: return Null{};
    case orv_json::Kind::Bool: return *json.as_bool();
    case orv_json::Kind::Number: return *json.as_double();
    case orv_json::Kind::String: return std::string(*json.as_string());
    case orv_json::Kind::Array: {
      ExprValue::Array items;
      items.reserve(json.as_array()->size());
      for (const auto& item : *json.as_array()) items.push_back(json_to_value(item));
      return items;
    }
    case orv_json::Kind::Object: {
      ExprValue::Object members;
      for (const auto& [name, member] : *json.as_object()) members.emplace(name, json_to_value(member));
      return members;
    }
  }
  return Null{};
}

std::size_t parse_cost(const orv_json::Value& json) {
  // Counted over a list of pending values, not by recursion: a tree built in
  // memory may be deeper than the stack allows.
  std::size_t values = 0, bytes = 0;
  std::vector<const orv_json::Value*> pending{&json};
  while (!pending.empty()) {
    const orv_json::Value& value = *pending.back();
    pending.pop_back();
    ++values;
    if (const orv_json::String* text = value.as_string()) {
      bytes += text->size();
    } else if (const JsonArray* items = value.as_array()) {
      for (const orv_json::Value& item : *items) pending.push_back(&item);
    } else if (const orv_json::Object* members = value.as_object()) {
      for (const auto& [name, member] : *members) {
        bytes += name.size();
        pending.push_back(&member);
      }
    }
  }
  // Bytes are summed before dividing, so many short strings still count: ten strings of 10 bytes
  // add 100 / 64 = 1 step. An array of those ten strings costs 11 values plus 1, which makes 12.
  return values + bytes / kStringBytesPerStep;
}

std::size_t parse_budget(const orv_json::Value& json) {
  // The fixed part lets small expressions through whatever their size; the rest grows with the
  // input. JSON of cost 100 adds 200 steps to the default.
  return ParsingContext::kDefaultNodeBudget + kParseStepsPerJsonValue * parse_cost(json);
}

ExprPtr parse_node(ParsingContext& ctx, const orv_json::Value& json, const ExprType* expected,
                   TypeAnnotation annotation) {
  if (ctx.depth >= kMaxDepth) {
    ctx.error("Expression nesting is too deep.");
    return nullptr;
  }
  // Charged per call, not per JSON value. parse_compound may parse an operand once for each
  // overload and again for its message, and nesting multiplies this, so the step count is what
  // keeps the total work bounded.
  if (!ctx.spend(1)) return nullptr;
  orv::DepthGuard guard(ctx.depth);
  ExprPtr e;
  if (json.is_object()) {
    ctx.error("Bare objects invalid. Use [\"literal\", {...}] instead.");
    return nullptr;
  }
  if (const JsonArray* a = json.as_array()) {
    if (a->empty()) {
      ctx.error("Expected an array with at least one element. If you wanted a literal array, use "
                "[\"literal\", []].");
      return nullptr;
    }
    e = dispatch(ctx, *a, expected);
  } else {
    // A bare scalar is handled as if it were written ["literal", x], so both spellings get the
    // same type and charges. A string of 640 bytes costs 11 steps, 10 of them inside
    // parse_literal.
    const JsonArray literal{orv_json::Value("literal"), json};
    e = parse_literal(ctx, literal, expected);
  }
  if (!e) return nullptr;
  // Done before folding, so that an assertion or coercion added here around a constant can be
  // folded along with it.
  if (expected) {
    e = adapt(ctx, std::move(e), *expected, annotation);
    if (!e) return nullptr;
  }
  // A variable of a constant binding folds to the binding's own literal,
  // shared: a copy per use would multiply a large constant by its uses.
  if (const auto* var = e->as<node::Var>(); var && var->bound->as<node::Literal>()) return var->bound;
  if (!e->as<node::Literal>() && !e->ty.is(K::ResolvedImage) && expr_is_constant(*e)) {
    // The folds of one expression share one bound on the work they do.
    const EvaluationContext nothing;
    // Starts from the work already done by earlier folds, and the new total is stored before the
    // result is examined, so a failed fold is counted too.
    Evaluator evaluator(nothing, ctx.fold_work);
    EvalResult folded = evaluator.result_of(*e);
    ctx.fold_work = evaluator.work();
    // A constant expression that can't be evaluated is thus reported as a parse error, before the
    // expression is ever used.
    if (!folded) {
      ctx.error(std::move(folded.error().message));
      return nullptr;
    }
    // Each fold is bounded as one evaluation; together they could still hold
    // a large constant once per use. A few steps of lets can double a
    // constant per level, so the document's budget holds what they fold too.
    const std::size_t bytes = value_size(*folded);
    ctx.folded_bytes += bytes;
    // Without a document budget only the limit per context applies. A fold of 640 bytes spends 10
    // document steps, and one under 64 bytes spends none, though folded_bytes still counts it.
    const bool document_allows = !ctx.document_budget || ctx.document_budget->spend(bytes / kStringBytesPerStep);
    if (ctx.folded_bytes > Evaluator::kMaxBuiltBytes || !document_allows) {
      ctx.error(std::string(kTooComplex));
      return nullptr;
    }
    // The literal keeps the type and key of the node it replaces, so the type settled by adapt is
    // not narrowed to that of the folded value.
    e = make_literal(e->ty, e->key, std::move(*folded));
  }
  return e;
}

ExprPtr parse_argument(ParsingContext& ctx, std::size_t index, const orv_json::Value& json,
                       const ExprType* expected, TypeAnnotation annotation) {
  ctx.push_index(index);
  ExprPtr e = parse_node(ctx, json, expected, annotation);
  // Reached on failure as well, since nothing returns between push and pop. After the call the key
  // is the caller's again, which lets rules file errors about the whole expression.
  ctx.pop_index();
  return e;
}

namespace rules {

// Takes the key as it stands at the call. Rules build their node after their operands are parsed
// and popped, so it carries the key of the operator expression and not that of an operand.
ExprPtr make_node(ExprType ty, ExprKind kind, const ParsingContext& ctx) {
  return std::make_shared<const Expr>(Expr{std::move(ty), std::move(kind), ctx.key()});
}

std::string_view json_kind_name(const Json& json) {
  if (json.is_number()) return "number";
  if (json.is_bool()) return "boolean";
  if (json.is_string()) return "string";
  return "object";
}

}  // namespace rules

}  // namespace orv_piece_map::expression
