/*
 * Converts filters in the legacy array syntax, such as ["==", "class", "park"], into expressions
 * and parses them as booleans. classify_filter decides the syntax, and convert leaves whatever is
 * not Legacy untouched, so the two must agree on which shapes are legacy. Comparisons record the
 * JSON type of their value per key in a TypeRecorder; convert_any turns the records of each branch
 * into typeof checks, so that a type mismatch makes only that branch false.
 */
#include "orv/piece_map/style/legacy_filter.hpp"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "json_support.hpp"
#include "orv/piece_map/expression/number_text.hpp"

namespace orv_piece_map::style {

namespace {

using orv_json::Array;
using orv_json::Value;

bool is_legacy_key(const Value& v) {
  const orv_json::String* s = v.as_string();
  return s && (*s == "$type" || *s == "$id");
}

bool is_comparison(std::string_view op) {
  return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

Value legacy_getter(const std::string& key) {
  if (key == "$id") return Array{"id"};
  if (key == "$type") return Array{"geometry-type"};
  return Array{"get", key};
}

// An ExpectedTypes list with the position of each key in it: searching the
// list for every comparison's key made an "all" of many keys quadratic.
class TypeRecorder {
 public:
  // Takes over entries already in the caller's list. The list must outlive the recorder and change
  // only through it, or the stored positions go stale.
  explicit TypeRecorder(ExpectedTypes& types) : types_(types) {
    for (std::size_t i = 0; i < types_.size(); ++i) at_.try_emplace(types_[i].first, i);
  }

  void record(const std::string& key, std::string_view type) {
    // types_.size() is the index a new entry is about to get. A key seen before keeps its place
    // and takes the latest type.
    const auto [it, added] = at_.try_emplace(key, types_.size());
    if (added) {
      types_.emplace_back(key, type);
    } else {
      types_[it->second].second = type;
    }
  }

 private:
  ExpectedTypes& types_;
  std::unordered_map<std::string, std::size_t> at_;
};

Value convert_comparison(const std::string& key, const Value& value, std::string_view op, TypeRecorder& types) {
  if (key == "$type") return Array{op, Array{"geometry-type"}, value};
  Value getter = legacy_getter(key);
  if (value.is_null()) {
    // A feature without the property never equals null.
    if (key != "$id" && op == "==") return Array{"all", Array{"has", key}, Array{"==", getter, nullptr}};
    if (key != "$id" && op == "!=") {
      return Array{"any", Array{"!", Array{"has", key}}, Array{"!=", getter, nullptr}};
    }
    return Array{op, getter, nullptr};
  }
  // Comparisons on $type or with null have returned by now and record no type.
  types.record(key, json_type_name(value));
  return Array{op, getter, value};
}

// The text a "match" label is looked up by.
std::string label_text(const Value& v) {
  if (const orv_json::String* s = v.as_string()) return *s;
  return expression::number_to_string(*v.as_double());
}

// ["in", "class", "b", "a", "b"] becomes ["match", ["get", "class"], ["a", "b"], true, false];
// "!in" swaps the two results. Without values, "in" is false and "!in" is true.
Value convert_in(const std::string& key, std::span<const Value> values, bool negate) {
  if (values.empty()) return negate;
  Value getter = legacy_getter(key);
  if (are_match_labels(values)) {
    std::vector<std::pair<std::string, const Value*>> sorted;
    for (const Value& v : values) sorted.emplace_back(label_text(v), &v);
    // Sorting brings equal texts together for the loop below, and its stability makes the label
    // that is kept the one written first in the filter.
    std::ranges::stable_sort(sorted, {}, &decltype(sorted)::value_type::first);
    // Labels with one text are one label (1 and 1.0, 0 and -0.0): keep the first.
    Array labels;
    const std::string* previous = nullptr;
    for (const auto& [text, value] : sorted) {
      if (previous && *previous == text) continue;
      labels.push_back(*value);
      previous = &text;
    }
    return Array{"match", getter, std::move(labels), !negate, negate};
  }
  // A test per value, each with the getter: past the document's budget the
  // parse that follows is refused, so nothing is built for it.
  if (!charge_copies(values.size(), getter)) return false;
  Array chain{negate ? "all" : "any"};
  for (const Value& v : values) chain.emplace_back(Array{negate ? "!=" : "==", getter, v});
  return chain;
}

Value convert_has(const std::string& key) {
  if (key == "$type") return true;
  if (key == "$id") return Array{"!=", Array{"id"}, nullptr};
  return Array{"has", key};
}

// Gives plain true when there is nothing to check, which convert_any tests for, a bare check for
// one key, and "all" over several.
Value runtime_type_checks(const ExpectedTypes& types) {
  Array checks;
  for (const auto& [key, type] : types) {
    Value getter = key == "$id" ? Value(Array{"id"}) : Value(Array{"get", key});
    checks.emplace_back(Array{"==", Array{"typeof", std::move(getter)}, type});
  }
  if (checks.empty()) return true;
  if (checks.size() == 1) return std::move(checks.front());
  checks.insert(checks.begin(), "all");
  return checks;
}

// The syntax of "any" or "all" over `branches`.
FilterSyntax classify_branches(std::span<const Value> branches) {
  // One expression branch makes the whole filter an expression, even after legacy ones. An empty
  // list, or one of only Either branches, stays Either.
  bool legacy = false;
  for (const Value& branch : branches) {
    switch (classify_filter(branch)) {
      case FilterSyntax::Expression: return FilterSyntax::Expression;
      case FilterSyntax::Legacy: legacy = true; break;
      case FilterSyntax::Either: break;
    }
  }
  return legacy ? FilterSyntax::Legacy : FilterSyntax::Either;
}

}  // namespace

// Either means that the filter needs no conversion, as with ["has", "a"]. Values that are neither
// booleans nor arrays, null included, count as Legacy, and convert turns them into true.
FilterSyntax classify_filter(const Value& filter) {
  if (filter.is_bool()) return FilterSyntax::Either;
  const Array* f = filter.as_array();
  if (!f || f->empty()) return FilterSyntax::Legacy;
  const orv_json::String* op = f->front().as_string();
  if (!op) return FilterSyntax::Expression;
  const std::size_t n = f->size();
  if (is_comparison(*op)) {
    // ["==", "a", 1] is legacy, ["==", ["get", "a"], 1] an expression. Requiring exactly three
    // elements also lets convert read index 2 without a check.
    const bool legacy = n == 3 && !(*f)[1].is_array() && !(*f)[2].is_array();
    return legacy ? FilterSyntax::Legacy : FilterSyntax::Expression;
  }
  if (*op == "in") {
    // ["in", "a", "x", "y"] is legacy; ["in", "a", ["literal", ["x"]]] is an expression because
    // its third element is an array.
    const bool legacy = n <= 2 || ((*f)[1].is_string() && !(*f)[2].is_array());
    return legacy ? FilterSyntax::Legacy : FilterSyntax::Expression;
  }
  if (*op == "has") {
    if (n == 1 || is_legacy_key((*f)[1])) return FilterSyntax::Legacy;
    return n == 2 ? FilterSyntax::Either : FilterSyntax::Expression;
  }
  if (*op == "!in" || *op == "!has" || *op == "none") return FilterSyntax::Legacy;
  if (*op == "any" || *op == "all") return classify_branches(std::span(*f).subspan(1));
  return FilterSyntax::Expression;
}

namespace {

Value convert(const Value& filter, TypeRecorder& types);

// A legacy "any": each branch with the types of its own comparisons checked
// before it.
Value convert_any(std::span<const Value> branches) {
  // The branch [">", "rank", 5] becomes ["case", ["==", ["typeof", ["get", "rank"]], "number"],
  // [">", ["get", "rank"], 5], false].
  Array out{"any"};
  for (const Value& branch : branches) {
    // A fresh list per branch keeps the types of one branch from being required of another, and
    // out of the caller's list.
    ExpectedTypes branch_types;
    TypeRecorder branch_recorder(branch_types);
    Value converted = convert(branch, branch_recorder);
    Value checks = runtime_type_checks(branch_types);
    if (checks == Value(true)) {
      out.push_back(std::move(converted));
    } else {
      out.emplace_back(Array{"case", std::move(checks), std::move(converted), false});
    }
  }
  return out;
}

Value convert(const Value& filter, TypeRecorder& types) {
  // Also ends the recursion at Either branches, such as true or ["has", "a"], which pass through
  // as they are.
  if (classify_filter(filter) != FilterSyntax::Legacy) return filter;
  const Array* f = filter.as_array();
  if (!f || f->empty() || !f->front().is_string()) return true;
  const orv_json::String& op = *f->front().as_string();
  // From here on index 1 exists. A bare ["in"], ["has"] or ["none"] matches everything.
  if (f->size() == 1) return true;
  const std::string key = (*f)[1].is_string() ? std::string(*(*f)[1].as_string()) : std::string();
  const auto rest = std::span(*f).subspan(1);

  if (is_comparison(op)) return convert_comparison(key, (*f)[2], op, types);
  if (op == "in" || op == "!in") return convert_in(key, rest.subspan(1), op == "!in");
  if (op == "has") return convert_has(key);
  if (op == "!has") return Array{"!", convert_has(key)};
  if (op == "any") return convert_any(rest);
  if (op == "all") {
    Array parts{"all"};
    // The elements share the caller's recorder, so inside an enclosing "any" their types together
    // guard the whole branch.
    for (const Value& element : rest) parts.push_back(convert(element, types));
    if (parts.size() == 2) return std::move(parts[1]);
    return parts;
  }
  if (op == "none") {
    // "any" over the same branches, negated. Its branches are converted
    // where they are: an "any" copied from them at every level would hold a
    // deep chain of "none" once per level, hundreds of times its size.
    if (classify_branches(rest) == FilterSyntax::Legacy) return Array{"!", convert_any(rest)};
    Array any{"any"};
    any.insert(any.end(), rest.begin(), rest.end());
    return Array{"!", std::move(any)};
  }
  return true;
}

}  // namespace

// types receives what comparisons outside any "any" or "none" expect. Entries already there stay,
// except that the type of a key met again is overwritten.
Value convert_filter(const Value& filter, ExpectedTypes& types) {
  TypeRecorder recorder(types);
  return convert(filter, recorder);
}

std::expected<expression::PropertyExpression, MapError> parse_filter(const Value& filter) {
  Value expression_json;
  if (filter.is_null()) {
    expression_json = true;
  } else if (classify_filter(filter) == FilterSyntax::Legacy) {
    ExpectedTypes types;
    expression_json = convert_filter(filter, types);
  } else {
    expression_json = filter;
  }
  auto parsed = expression::parse_expression(expression_json, expression::ExprType(expression::ExprType::Kind::Boolean));
  // An evaluation that falls back to the default then counts as no match.
  if (parsed) parsed->default_value = expression::ExprValue(false);
  return parsed;
}

}  // namespace orv_piece_map::style
