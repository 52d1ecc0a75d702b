// Parse rules of the operators that compute values: lookups, comparisons,
// format, collator, number-format, global-state and the compound table.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "orv/piece_map/expression/compound.hpp"
#include "orv/piece_map/expression/list_ops.hpp"
#include "parse_rules.hpp"

namespace orv_piece_map::expression::rules {

namespace {

using K = ExprType::Kind;

// The subtraction is unsigned, so the array must hold at least the operator name; parse_node
// refuses an empty array before any rule runs. For ["slice", "abc", 1] this gives 2.
std::size_t arg_count(const JsonArray& a) { return a.size() - 1; }

// Value passes as well as string and array, because the real kind of a value-typed operand is
// known only at evaluation.
bool is_string_or_array_like(const ExprType& ty) {
  return ty.is(K::String) || ty.is(K::Value) || ty.is(K::Array);
}

// parse_comparison uses this list for == and != too, so a type added here becomes legal both as a
// needle and as an operand of equality.
bool is_needle_type(const ExprType& ty) {
  return ty.is(K::Boolean) || ty.is(K::String) || ty.is(K::Number) || ty.is(K::Null) || ty.is(K::Value);
}

// An option counts as given unless it is null, false, zero or "".
const Json* present_option(const orv_json::Object& options, std::string_view key) {
  const auto it = options.find(key);
  if (it == options.end()) return nullptr;
  const Json& v = it->second;
  if (v.is_null()) return nullptr;
  // as_bool() holds nothing for a non-boolean, and nothing compares unequal to false, so numbers,
  // strings and arrays go on to the tests below.
  if (v.as_bool() == false) return nullptr;
  if (v.is_number() && *v.as_double() == 0) return nullptr;
  if (const orv_json::String* s = v.as_string(); s && s->empty()) return nullptr;
  // The tests look at the raw JSON, not at what it evaluates to: a literal 0 is dropped, but an
  // operator array such as ["-", 1, 1] is present and gets parsed.
  return &v;
}

// Parses a present option at key index 1. False on failure; `out` stays
// null when the option is absent.
bool parse_option(ParsingContext& ctx, const orv_json::Object& options, std::string_view key,
                  const ExprType& expected, ExprPtr& out) {
  const Json* v = present_option(options, key);
  // Success with out left null. Callers that treat an absent option differently must look at out,
  // since the return value tells them only whether an error was filed.
  if (!v) return true;
  out = parse_argument(ctx, 1, *v, &expected);
  return out != nullptr;
}

}  // namespace

ExprPtr parse_image(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 1) {
    ctx.error("Expected two arguments.");
    return nullptr;
  }
  const ExprType string = K::String;
  ExprPtr name = parse_argument(ctx, 1, a[1], &string);
  if (!name) {
    // parse_argument has already filed the cause under index [1]; this second error follows it
    // under the key of the image expression itself.
    ctx.error("No image name provided.");
    return nullptr;
  }
  // The ResolvedImage type also keeps parse_node from folding the node, so ["image", "dot"] stays
  // an Image node although its name is constant.
  return make_node(K::ResolvedImage, node::Image{std::move(name)}, ctx);
}

ExprPtr parse_length(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 1) {
    ctx.error(fmt::format("Expected 1 argument, but found {} instead.", arg_count(a)));
    return nullptr;
  }
  // No expected type is passed, since one type can't say "string or array". The operand keeps its
  // own type and is checked afterwards.
  ExprPtr input = parse_argument(ctx, 1, a[1], nullptr);
  if (!input) return nullptr;
  if (!is_string_or_array_like(input->ty)) {
    ctx.error(fmt::format("Expected argument of type string or array, but found {} instead.",
                          input->ty.to_string()));
    return nullptr;
  }
  return make_node(K::Number, node::Length{std::move(input)}, ctx);
}

ExprPtr parse_at(ParsingContext& ctx, const JsonArray& a, const ExprType* expected) {
  if (arg_count(a) != 2) {
    ctx.error(fmt::format("Expected 2 arguments, but found {} instead.", arg_count(a)));
    return nullptr;
  }
  const ExprType number = K::Number;
  // The type wanted from the lookup is pushed down as the item type: where a number is expected,
  // the second operand is parsed against array<number>. Without an expectation the items are
  // value-typed.
  const ExprType array = ExprType::array(expected ? *expected : ExprType());
  ExprPtr index = parse_argument(ctx, 1, a[1], &number);
  ExprPtr items = parse_argument(ctx, 2, a[2], &array);
  // Tested only after both operands are parsed, so one pass files the errors of both.
  if (!index || !items) return nullptr;
  // The node takes the item type of the array that was really parsed, not the expected one. If the
  // items have no known item type the result is a value, and parse_node's adapt then fits it to
  // what the caller wants.
  ExprType ty = items->ty.is(K::Array) && items->ty.item() ? *items->ty.item() : ExprType();
  return make_node(std::move(ty), node::At{std::move(index), std::move(items)}, ctx);
}

namespace {

// The needle and haystack of "in" and "index-of"; false after an error.
bool parse_needle_haystack(ParsingContext& ctx, const JsonArray& a, ExprPtr& needle, ExprPtr& haystack) {
  const ExprType value;
  needle = parse_argument(ctx, 1, a[1], &value);
  haystack = parse_argument(ctx, 2, a[2], &value);
  if (!needle || !haystack) return false;
  if (!is_needle_type(needle->ty)) {
    ctx.error(fmt::format("Expected first argument to be of type boolean, string, number or null, but "
                          "found {} instead",
                          needle->ty.to_string()));
    return false;
  }
  return true;
}

}  // namespace

ExprPtr parse_in(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 2) {
    ctx.error(fmt::format("Expected 2 arguments, but found {} instead.", arg_count(a)));
    return nullptr;
  }
  node::In n;
  if (!parse_needle_haystack(ctx, a, n.needle, n.haystack)) return nullptr;
  return make_node(K::Boolean, std::move(n), ctx);
}

ExprPtr parse_index_of(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 2 && arg_count(a) != 3) {
    ctx.error(fmt::format("Expected 2 or 3 arguments, but found {} instead.", arg_count(a)));
    return nullptr;
  }
  node::IndexOf n;
  if (!parse_needle_haystack(ctx, a, n.needle, n.haystack)) return nullptr;
  // With two arguments n.start stays null, which marks the start as omitted.
  if (arg_count(a) == 3) {
    const ExprType number = K::Number;
    n.start = parse_argument(ctx, 3, a[3], &number);
    if (!n.start) return nullptr;
  }
  return make_node(K::Number, std::move(n), ctx);
}

ExprPtr parse_slice(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 2 && arg_count(a) != 3) {
    ctx.error(fmt::format("Expected 2 or 3 arguments, but found {} instead.", arg_count(a)));
    return nullptr;
  }
  const ExprType value, number = K::Number;
  node::Slice n;
  n.input = parse_argument(ctx, 1, a[1], &value);
  n.start = parse_argument(ctx, 2, a[2], &number);
  if (!n.input || !n.start) return nullptr;
  // Checked before the optional end is parsed, so an input of the wrong type is reported without
  // further errors from the third argument.
  if (!is_string_or_array_like(n.input->ty)) {
    ctx.error(fmt::format("Expected first argument to be of type array or string, but found {} instead",
                          n.input->ty.to_string()));
    return nullptr;
  }
  if (arg_count(a) == 3) {
    n.end = parse_argument(ctx, 3, a[3], &number);
    if (!n.end) return nullptr;
  }
  // A slice has the type of its input: string for a string, value for a value. The type is copied
  // out first because n, which owns the input, is moved into the node in the next call.
  ExprType ty = n.input->ty;
  return make_node(std::move(ty), std::move(n), ctx);
}

// Parses both operands as values, then settles their types in order: each must suit the operator,
// the two must agree, and for orderings a lone value operand is wrapped in an assertion. Only then
// are runtime_check and the collator decided, as both depend on the operand types after wrapping.
ExprPtr parse_comparison(ParsingContext& ctx, const JsonArray& a, std::string_view name) {
  using Op = ComparisonOp;
  // Any name that matches none of the first five becomes GreaterEqual, so the caller must pass
  // only the six comparison operators, as dispatch does.
  const Op op = name == "==" ? Op::Equal
                : name == "!=" ? Op::NotEqual
                : name == "<" ? Op::Less
                : name == ">" ? Op::Greater
                : name == "<=" ? Op::LessEqual
                               : Op::GreaterEqual;
  const bool equality = op == Op::Equal || op == Op::NotEqual;
  if (arg_count(a) != 2 && arg_count(a) != 3) {
    ctx.error("Expected two or three arguments.");
    return nullptr;
  }
  // Equality also takes booleans and null; orderings are limited to numbers, strings and values.
  const auto allowed = [&](const ExprType& ty) {
    if (equality) return is_needle_type(ty);
    return ty.is(K::Number) || ty.is(K::String) || ty.is(K::Value);
  };
  const ExprType value;
  node::Comparison n;
  n.op = op;
  for (std::size_t i : {1, 2}) {
    ExprPtr operand = parse_argument(ctx, i, a[i], &value);
    if (!operand) return nullptr;
    if (!allowed(operand->ty)) {
      // parse_argument has already removed its index from the key, so the operand's position is
      // added back here to make the error point at the operand and not at the whole comparison.
      ctx.error(fmt::format("\"{}\" comparisons are not supported for type '{}'.", name,
                            operand->ty.to_string()),
                {i});
      return nullptr;
    }
    (i == 1 ? n.lhs : n.rhs) = std::move(operand);
  }
  const ExprType& lt = n.lhs->ty;
  const ExprType& rt = n.rhs->ty;
  // ["==", 1, "a"] stops here, because both kinds are known and differ. If either side is a value
  // the mismatch can't be seen yet, so the comparison is let through.
  if (!lt.same_kind(rt) && !lt.is(K::Value) && !rt.is(K::Value)) {
    ctx.error(fmt::format("Cannot compare types '{}' and '{}'.", lt.to_string(), rt.to_string()));
    return nullptr;
  }
  if (!equality && lt.is(K::Value) != rt.is(K::Value)) {
    // An ordering of a value-typed operand asserts it has the other's type.
    ExprPtr& loose = lt.is(K::Value) ? n.lhs : n.rhs;
    // Given ["<", v, 3] with v value-typed, the target is number and v is replaced by a number
    // assertion around it. Two value operands skip this block, as neither offers a type to assert.
    const ExprType target = lt.is(K::Value) ? rt : lt;
    loose = make_node(target, node::Assertion{{loose}}, ctx);
  }
  // The types are read through n again because lt and rt still refer to the operands as they were
  // before wrapping. A wrapped ordering therefore needs no runtime check, while an equality with
  // one value side, or any comparison of two values, does.
  n.runtime_check = n.lhs->ty.is(K::Value) || n.rhs->ty.is(K::Value);
  if (arg_count(a) == 3) {
    const auto stringish = [](const ExprType& t) { return t.is(K::String) || t.is(K::Value); };
    // One string or value side is enough, since the kinds were matched above. A value wrapped as a
    // number no longer counts, so ["<", v, 3, collator] is refused just like ["<", 1, 2,
    // collator].
    if (!stringish(n.lhs->ty) && !stringish(n.rhs->ty)) {
      ctx.error("Cannot use collator to compare non-string types.");
      return nullptr;
    }
    const ExprType collator = K::Collator;
    n.collator = parse_argument(ctx, 3, a[3], &collator);
    if (!n.collator) return nullptr;
  }
  return make_node(K::Boolean, std::move(n), ctx);
}

ExprPtr parse_format(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) < 1) {
    ctx.error("Expected at least one argument.");
    return nullptr;
  }
  if (a[1].is_object()) {
    ctx.error("First argument must be an image or text section.");
    return nullptr;
  }
  const ExprType value, number = K::Number, fonts = ExprType::array(ExprType(K::String)),
                        color = K::Color, string = K::String;
  node::Format n;
  // True only directly after a section was pushed. An object is read as options just in that
  // state, which guarantees that sections.back() exists. A second object in a row is parsed as
  // content instead, and parse_node refuses bare objects.
  bool after_content = false;
  for (std::size_t i = 1; i < a.size(); ++i) {
    const orv_json::Object* options = a[i].as_object();
    if (options && after_content) {
      auto& section = n.sections.back();
      if (!parse_option(ctx, *options, "font-scale", number, section.font_scale) ||
          !parse_option(ctx, *options, "text-font", fonts, section.text_font) ||
          !parse_option(ctx, *options, "text-color", color, section.text_color))
        return nullptr;
      if (const Json* align = options->contains("vertical-align") ? &options->at("vertical-align") : nullptr) {
        // Only a literal string can be checked against the three names; for an operator array s is
        // null and the check is skipped. It has to precede parse_option, which would treat "" as
        // absent, whereas here "" is an error.
        const orv_json::String* s = align->as_string();
        if (s && *s != "bottom" && *s != "center" && *s != "top") {
          ctx.error(fmt::format(
              "'vertical-align' must be one of: 'bottom', 'center', 'top' but found '{}' instead.", *s));
          return nullptr;
        }
      }
      if (!parse_option(ctx, *options, "vertical-align", string, section.vertical_align)) return nullptr;
      after_content = false;
      continue;
    }
    ExprPtr content = parse_argument(ctx, 1, a[i], &value);
    if (!content) return nullptr;
    const ExprType& t = content->ty;
    if (!t.is(K::Null) && !t.is(K::String) && !t.is(K::Value) && !t.is(K::ResolvedImage)) {
      ctx.error("Formatted text type must be 'string', 'value', 'image' or 'null'.");
      return nullptr;
    }
    // The option slots start null and stay so unless an options object follows. In ["format", "a",
    // {"font-scale": 2}, "b"], the first step pushes "a", the second sets its font_scale, and the
    // third pushes "b" without options.
    n.sections.push_back({std::move(content), nullptr, nullptr, nullptr, nullptr});
    after_content = true;
  }
  return make_node(K::Formatted, std::move(n), ctx);
}

ExprPtr parse_collator(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 1) {
    ctx.error("Expected one argument.");
    return nullptr;
  }
  const orv_json::Object* options = a[1].as_object();
  if (!options) {
    ctx.error("Collator options argument must be an object.");
    return nullptr;
  }
  const ExprType boolean = K::Boolean, string = K::String;
  // Stands in for a missing flag, so both sensitivity nodes are non-null in a finished collator;
  // only the locale may be null. It is parsed like written input and uses up one parse step.
  const Json no = false;
  const auto flag = [&](std::string_view key) {
    const auto it = options->find(key);
    return parse_argument(ctx, 1, it == options->end() ? no : it->second, &boolean);
  };
  node::Collator n;
  n.case_sensitive = flag("case-sensitive");
  if (!n.case_sensitive) return nullptr;
  n.diacritic_sensitive = flag("diacritic-sensitive");
  if (!n.diacritic_sensitive) return nullptr;
  if (!parse_option(ctx, *options, "locale", string, n.locale)) return nullptr;
  return make_node(K::Collator, std::move(n), ctx);
}

ExprPtr parse_number_format(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 2) {
    ctx.error("Expected two arguments.");
    return nullptr;
  }
  const ExprType number = K::Number, string = K::String;
  node::NumberFormat n;
  n.number = parse_argument(ctx, 1, a[1], &number);
  if (!n.number) return nullptr;
  // The options must be an object in the JSON itself; an operator array that would evaluate to an
  // object is refused.
  const orv_json::Object* options = a[2].as_object();
  if (!options) {
    ctx.error("NumberFormat options argument must be an object.");
    return nullptr;
  }
  ExprPtr locale;  // checked for errors, then dropped: formatting ignores the locale
  if (!parse_option(ctx, *options, "locale", string, locale) ||
      !parse_option(ctx, *options, "currency", string, n.currency) ||
      !parse_option(ctx, *options, "unit", string, n.unit))
    return nullptr;
  // Looks at the parsed nodes, not at the keys: {"currency": "", "unit": "meter"} passes, because
  // parse_option leaves currency null for an empty string.
  if (n.currency && n.unit) {
    ctx.error("NumberFormat options `currency` and `unit` are mutually exclusive");
    return nullptr;
  }
  if (!parse_option(ctx, *options, "min-fraction-digits", number, n.min_fraction_digits) ||
      !parse_option(ctx, *options, "max-fraction-digits", number, n.max_fraction_digits))
    return nullptr;
  return make_node(K::String, std::move(n), ctx);
}

ExprPtr parse_global_state(ParsingContext& ctx, const JsonArray& a) {
  if (arg_count(a) != 1) {
    ctx.error(fmt::format("Expected 1 argument, but found {} instead.", arg_count(a)));
    return nullptr;
  }
  // Null has its own message because json_kind_name would describe it as "object".
  if (a[1].is_null()) {
    ctx.error("Global state property must be defined.");
    return nullptr;
  }
  // The property name must be written as a plain string. An operator array is not evaluated to
  // find it and is reported as "object".
  const orv_json::String* name = a[1].as_string();
  if (!name) {
    ctx.error(fmt::format("Global state property must be string, but found {} instead.",
                          json_kind_name(a[1])));
    return nullptr;
  }
  // The property's type is unknown while parsing, hence Value; adapt wraps the node where the
  // caller expects something more definite.
  return make_node(K::Value, node::GlobalState{*name}, ctx);
}

// Tries the overloads whose arity fits, in table order, and returns the first that parses without
// a new error. Each attempt parses the operands afresh, because the expected parameter type can
// change the node that comes back, for instance by wrapping it in an assertion or a coercion.
ExprPtr parse_compound(ParsingContext& ctx, const JsonArray& a, std::string_view name) {
  const std::optional<CompoundDefinition> definition = compound_definition(name);
  if (!definition) {
    ctx.error(fmt::format("Unknown expression \"{}\". If you wanted a literal array, use "
                          "[\"literal\", [...]].",
                          name),
              {0});
    return nullptr;
  }
  const std::size_t n = arg_count(a);
  // The arity is passed with the operator name counted, unlike n: for ["+", 1, 2] it is 3 while n
  // is 2.
  const std::vector<const CompoundOverload*> candidates = select_signatures_by_arity(definition->overloads, a.size());

  auto& errors = ctx.errors();
  std::vector<ExprError> kept;
  for (const CompoundOverload* candidate : candidates) {
    // Marks where this attempt's errors begin. Everything filed past this mark belongs to the
    // candidate, so an unchanged size means success and a failed attempt can be cut off without
    // touching earlier errors.
    const std::size_t noted = errors.size();
    std::vector<ExprPtr> args;
    for (std::size_t i = 1; i <= n; ++i) {
      ExprPtr arg = parse_argument(ctx, i, a[i], &candidate->params.type_at(i - 1));
      // Leaves args shorter than n, which skips the type checks below; the error filed by
      // parse_argument makes the attempt count as failed.
      if (!arg) break;
      args.push_back(std::move(arg));
    }
    if (args.size() == n) {
      for (std::size_t i = 0; i < n; ++i) {
        if (auto message = check_subtype(candidate->params.type_at(i), args[i]->ty))
          ctx.error(std::move(*message), {i + 1});
      }
    }
    if (errors.size() == noted) {
      return make_node(definition->result, node::Compound{std::move(args), candidate->op}, ctx);
    }
    // The errors are moved out before the list is cut back to the mark. Only those of the latest
    // failed candidate survive, which suffices because they are used only when there was a single
    // candidate.
    kept.assign(std::make_move_iterator(errors.begin() + static_cast<std::ptrdiff_t>(noted)),
                std::make_move_iterator(errors.end()));
    errors.resize(noted);
  }
  // With one possible signature its own errors say exactly which operand is wrong, so they are
  // restored in place of the general message below.
  if (candidates.size() == 1) {
    errors.insert(errors.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    return nullptr;
  }
  std::vector<std::string> listed;
  // No overload takes this many arguments, so the message lists all of them; otherwise it lists
  // only those that were tried.
  if (candidates.empty()) {
    for (const auto& overload : definition->overloads) listed.push_back(overload.params.params_text());
  } else {
    for (const CompoundOverload* c : candidates) listed.push_back(c->params.params_text());
  }
  std::vector<std::string> found;
  for (std::size_t i = 1; i <= n; ++i) {
    // Parsed once more without an expected type, to name the types the operands have by
    // themselves. If an operand is invalid on its own, its error is the one reported and the
    // signature message is dropped.
    ExprPtr arg = parse_argument(ctx, i, a[i], nullptr);
    if (!arg) return nullptr;
    found.push_back(arg->ty.to_string());
  }
  ctx.error(fmt::format("Expected arguments of type {}, but found ({}) instead.", fmt::join(listed, " | "),
                        fmt::join(found, ", ")));
  return nullptr;
}

}  // namespace orv_piece_map::expression::rules
