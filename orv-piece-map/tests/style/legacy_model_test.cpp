// Random legacy filters and legacy functions, converted, parsed and
// evaluated against random features, compared with plain evaluators of the
// legacy rules; and the label language rewrite on random text fields,
// compared with the rewrite written out plainly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../expression/expr_support.hpp"
#include "orv/piece_map/expression/json_value.hpp"
#include "orv/piece_map/expression/number_text.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/style/label_language.hpp"
#include "orv/piece_map/style/legacy_filter.hpp"
#include "orv/piece_map/style/property_value.hpp"
#include "orv/testing/model_seeds.hpp"

namespace legacy_model {
namespace {

using namespace orv_piece_map;
using expression::EvaluationContext;
using expression::ExprValue;
using expression::json_to_value;
using expression::json_value_text;
using expression::testing::json;

// Source of all random choices in a case. A case follows entirely from its seed, so the seed in a
// failure message is enough to run it again. Adding, removing or reordering a draw changes
// everything drawn after it.
struct Gen {
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  // Gives 0 to n - 1, so n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  // chance(4) is true for the draws 0 to 3 out of 0 to 99, and chance(0) would never be true.
  bool chance(int percent) { return pick(100) < percent; }
  // Returns a reference into the list, which must not be empty and has to outlive the use. This is
  // why the lists of choices are static.
  template <class T>
  const T& of(const std::vector<T>& xs) { return xs[static_cast<std::size_t>(pick(static_cast<int>(xs.size())))]; }
};

// A JSON scalar as the model sees it.
struct Scalar {
  // Absent is a missing property or id, which "has" must tell apart from a null written in a
  // filter.
  enum Kind { Absent, Null, Bool, Number, String } kind = Absent;
  bool b = false;
  double n = 0;
  std::string s;
  std::string text;  // as written in JSON
};

// The value and its spelling are kept apart, so 1 and "1.0" can be the same number to the model
// while the parser reads different text.
Scalar number(double n, std::string text) { return {Scalar::Number, false, n, "", std::move(text)}; }
// The text is quoted without escaping, so the string must not contain quotes, backslashes or
// control characters.
Scalar string(std::string s) { return {Scalar::String, false, 0, s, "\"" + s + "\""}; }
Scalar boolean(bool b) { return {Scalar::Bool, b, 0, "", b ? "true" : "false"}; }
Scalar null() { return {Scalar::Null, false, 0, "", "null"}; }

// Equality without conversion: the number 1 is not the string "1". Numbers compare by value, so 0
// equals -0.0 and 1 equals 1.0. Absent equals nothing, not even another Absent, which the curve
// rules below rely on for their first stop.
bool strictly_equal(const Scalar& x, const Scalar& y) {
  if (x.kind != y.kind) return false;
  switch (x.kind) {
    case Scalar::Null: return true;
    case Scalar::Bool: return x.b == y.b;
    case Scalar::Number: return x.n == y.n;
    case Scalar::String: return x.s == y.s;
    default: return false;
  }
}

// Absent is reported as "null", because reading a missing property gives null.
std::string type_name(const Scalar& x) {
  switch (x.kind) {
    case Scalar::Bool: return "boolean";
    case Scalar::Number: return "number";
    case Scalar::String: return "string";
    case Scalar::Null: return "null";
    default: return "null";
  }
}

// Chosen for their edges: 0 with -0.0 and 1 with 1.0 are equal values in different spellings, 9
// and 10 would change order if compared as text, 1.5 is not whole, and 1e16 is whole but too large
// for a "match" label.
const std::vector<Scalar>& numbers() {
  static const std::vector<Scalar> xs{number(0, "0"),     number(-0.0, "-0.0"), number(1, "1"),
                                      number(1, "1.0"),   number(1.5, "1.5"),   number(2, "2"),
                                      number(10, "10"),   number(9, "9"),       number(-3, "-3"),
                                      number(1e16, "1e16")};
  return xs;
}
// "1" is there to catch a comparison that converts between strings and numbers.
const std::vector<Scalar>& strings() {
  static const std::vector<Scalar> xs{string("1"), string("x"), string("Point"), string(""), string("b")};
  return xs;
}

// Out of eight draws, one gives a boolean, one null, three a number and three a string.
Scalar any_scalar(Gen& g) {
  switch (g.pick(8)) {
    case 0: return boolean(g.chance(50));
    case 1: return null();
    case 2:
    case 3:
    case 4: return g.of(numbers());
    default: return g.of(strings());
  }
}

// One random feature: properties a and b, an id, a geometry type.
struct Feature {
  Scalar a, b, id;
  mvt::GeometryType type = mvt::GeometryType::Point;

  // A key other than "a" and "b", such as the empty one filters sometimes use, gives a shared
  // absent value. It is static because a reference is returned.
  const Scalar& prop(const std::string& key) const {
    static const Scalar absent;
    return key == "a" ? a : key == "b" ? b : absent;
  }
  // Reads as an expression would: a missing property or id becomes null. Since that loses the
  // difference between missing and null, has() looks at the stored kind instead.
  Scalar get(const std::string& key) const {
    if (key == "$id") return id.kind == Scalar::Absent ? null() : id;
    if (key == "$type") return string(std::string(mvt::geometry_type_name(type)));
    const Scalar& v = prop(key);
    return v.kind == Scalar::Absent ? null() : v;
  }
  // Knows just the real properties. For "$id" and "$type" it answers false, so eval_filter handles
  // those two before it calls this.
  bool has(const std::string& key) const { return prop(key).kind != Scalar::Absent; }

  std::string properties_json() const {
    std::string out = "{";
    if (a.kind != Scalar::Absent) out += "\"a\": " + a.text;
    // A size above 1 means "a" has been written after the opening brace and a comma is needed.
    // With "a" absent and "b" 2 the result is {"b": 2}.
    if (b.kind != Scalar::Absent) out += std::string(out.size() > 1 ? ", " : "") + "\"b\": " + b.text;
    return out + "}";
  }
};

// A drawn null is turned into an absent value, so about a third of the properties are missing: 25%
// at once and an eighth of the rest.
Scalar feature_value(Gen& g) {
  if (g.chance(25)) return {};
  Scalar v = any_scalar(g);
  return v.kind == Scalar::Null ? Scalar{} : v;  // tile properties are never null
}

Feature random_feature(Gen& g) {
  Feature f;
  f.a = feature_value(g);
  f.b = feature_value(g);
  // Ids are numbers when present, and four in ten features have none, which exercises null
  // comparisons with "$id".
  if (g.chance(60)) f.id = g.of(numbers());
  f.type = static_cast<mvt::GeometryType>(g.pick(4));
  return f;
}

// Builds the feature from JSON text, so that its values pass through the library's own JSON
// conversion, with spellings such as -0.0 and 1.0.
mvt::TileFeature tile_feature(const Feature& f) {
  mvt::TileFeature out;
  // Kept in a named variable because the loop walks through an object inside it. A temporary could
  // be gone before the first step.
  const orv_json::Value members = json(f.properties_json());
  for (const auto& [name, value] : *members.as_object()) out.properties.emplace(name, json_to_value(value));
  if (f.id.kind == Scalar::Number) out.id = ExprValue(f.id.n);
  out.type = f.type;
  return out;
}

// ---------------------------------------------------------------- filters

// The result of a legacy filter: passes, fails, or raises an error (which
// rejects the feature at the top but ends the evaluation of an enclosing
// "all", "any" or "!").
enum class Verdict { True, False, Error };

// Holds a filter twice, as a tree for the model and as JSON for the parser, and both must say the
// same. For the odd forms op is no operator but the expected outcome: "true", "false" or
// "refused".
struct Filter {
  std::string op;
  std::string key;
  std::vector<Scalar> values;
  std::vector<Filter> kids;
  std::string json;
};

bool is_ordering(const std::string& op) { return op == "<" || op == ">" || op == "<=" || op == ">="; }

// Builds the tree and its JSON side by side. Children are made first and their finished text is
// appended to the parent's.
Filter random_filter(Gen& g, int depth) {
  static const std::vector<std::string> comparisons{"==", "!=", "<", ">", "<=", ">="};
  // "a" and "b" are listed twice to be drawn more often. The empty key names a property no feature
  // has.
  static const std::vector<std::string> keys{"a", "b", "a", "b", "$id", "$type", ""};
  Filter f;
  if (g.chance(4)) {
    // Odd arities: what the two syntaxes make of them.
    static const std::vector<std::pair<std::string, std::string>> odd{
        {"true", R"(["has"])"},      {"true", R"(["!in"])"},         {"true", R"(["in"])"},
        {"true", R"(["!has"])"},     {"true", R"(["none"])"},        {"false", R"(["in", "a"])"},
        {"true", R"(["!in", "b"])"}, {"refused", R"(["=="])"},        {"refused", R"(["<", "a"])"},
        {"refused", R"(["==", "a", 1, 2])"}, {"refused", R"(["has", "a", "b"])"}};
    const auto& [verdict, text] = g.of(odd);
    f.op = verdict;
    f.json = text;
    return f;
  }
  // From depth 3 on just the three leaf forms can be drawn, which ends the recursion. Above that,
  // half of the draws are combinations.
  const int choice = depth > 2 ? g.pick(3) : g.pick(6);
  if (choice >= 3) {
    static const std::vector<std::string> combinations{"all", "any", "none"};
    f.op = g.of(combinations);
    f.json = "[\"" + f.op + "\"";
    // Zero to three children, so empty combinations are covered: "all" and "none" without children
    // pass and "any" fails.
    for (int i = g.pick(4); i > 0; --i) {
      f.kids.push_back(random_filter(g, depth + 1));
      f.json += ", " + f.kids.back().json;
    }
    f.json += "]";
    return f;
  }
  f.key = g.of(keys);
  // The geometry type is a string; comparing it with anything else is a
  // type error the parser reports, as is ordering a boolean or null.
  auto value = [&] {
    // Here 70% of the values are real geometry names, since arbitrary strings would seldom match.
    if (f.key == "$type") return g.chance(70) ? string(std::string(mvt::geometry_type_name(
                                                    static_cast<mvt::GeometryType>(g.pick(4)))))
                                              : g.of(strings());
    if (f.key == "$id" && g.chance(60)) return g.chance(20) ? null() : g.of(numbers());
    // Most orderings get a number or a string. The remaining tenth may draw a boolean or null,
    // which the parser must refuse.
    if (is_ordering(f.op) && g.chance(90)) return g.chance(60) ? g.of(numbers()) : g.of(strings());
    return any_scalar(g);
  };
  if (choice == 0) {
    f.op = g.of(comparisons);
    // value() looks at f.key and f.op, so both have to be set before it is called.
    f.values.push_back(value());
    f.json = "[\"" + f.op + "\", \"" + f.key + "\", " + f.values[0].text + "]";
  } else if (choice == 1) {
    f.op = g.chance(50) ? "in" : "!in";
    f.json = "[\"" + f.op + "\", \"" + f.key + "\"";
    // Zero to four values; with an empty list "in" is false and "!in" is true.
    for (int i = g.pick(5); i > 0; --i) {
      f.values.push_back(value());
      f.json += ", " + f.values.back().text;
    }
    f.json += "]";
  } else {
    f.op = g.chance(50) ? "has" : "!has";
    f.json = "[\"" + f.op + "\", \"" + f.key + "\"]";
  }
  return f;
}

// The key types the comparisons of `f` record, the later one of a key
// replacing the earlier; "all" records into its caller's list, "any" and
// "none" start their own.
void record_types(const Filter& f, std::vector<std::pair<std::string, std::string>>& types) {
  // "all" hands on the caller's list, so its comparisons count as part of the enclosing branch. A
  // nested "any" or "none" falls through to the return below and adds nothing.
  if (f.op == "all") {
    for (const Filter& k : f.kids) record_types(k, types);
    return;
  }
  const bool comparison = f.op == "==" || f.op == "!=" || f.op == "<" || f.op == ">" || f.op == "<=" || f.op == ">=";
  // The order of the tests matters: values[0] is read after the filter is known to be a
  // comparison, which has exactly one value. "has" has none, and an "in" list may be empty.
  if (!comparison || f.key == "$type" || f.values[0].kind == Scalar::Null) return;
  const std::string type = type_name(f.values[0]);
  // For ["all", ["==", "a", 1], ["==", "a", "x"]] the list ends with "a" as a string, so within an
  // "any" a feature whose "a" is 1 skips this branch.
  for (auto& [key, t] : types) {
    if (key == f.key) {
      t = type;
      return;
    }
  }
  types.emplace_back(f.key, type);
}

Verdict of(bool b) { return b ? Verdict::True : Verdict::False; }

Verdict eval_filter(const Filter& f, const Feature& x);

// The type check can change the outcome. On a feature without "a", ["!=", "a", 1] alone is true,
// as null is not 1. Inside "any" the branch expects a number, finds null and is skipped, so the
// result is false.
Verdict eval_any(const std::vector<Filter>& kids, const Feature& x) {
  for (const Filter& k : kids) {
    // Each branch first checks the types its comparisons expect.
    std::vector<std::pair<std::string, std::string>> types;
    record_types(k, types);
    bool typed = true;
    for (const auto& [key, type] : types) typed = typed && type_name(x.get(key)) == type;
    if (!typed) continue;
    const Verdict v = eval_filter(k, x);
    // Both a true branch and an error end the search; later branches are not looked at.
    if (v != Verdict::False) return v;
  }
  return Verdict::False;
}

// Decides a filter by the legacy rules, without using the converted expression. It is called just
// for filters that parses() accepts, so "refused" has no case here.
Verdict eval_filter(const Filter& f, const Feature& x) {
  if (f.op == "true" || f.op == "false") return of(f.op == "true");
  if (f.op == "all") {
    for (const Filter& k : f.kids) {
      const Verdict v = eval_filter(k, x);
      // The first child that is false or an error settles the result, so an error after a false
      // child is never reached.
      if (v != Verdict::True) return v;
    }
    return Verdict::True;
  }
  if (f.op == "any") return f.kids.empty() ? Verdict::False : eval_any(f.kids, x);
  if (f.op == "none") {
    const Verdict v = eval_any(f.kids, x);
    // An error is not negated. It passes through and rejects the feature at the top.
    return v == Verdict::Error ? v : of(v == Verdict::False);
  }
  if (f.op == "has" || f.op == "!has") {
    // Each feature has a geometry type, and the id is not among the properties, so neither can be
    // asked of x.has().
    const bool has = f.key == "$type" || (f.key == "$id" ? x.id.kind != Scalar::Absent : x.has(f.key));
    return of(has == (f.op == "has"));
  }
  const Scalar got = x.get(f.key);
  if (f.op == "in" || f.op == "!in") {
    bool found = false;
    // No type check and no special case for null: a missing property reads as null, so ["in", "a",
    // null] is true for it, while ["==", "a", null] is false.
    for (const Scalar& v : f.values) found = found || strictly_equal(got, v);
    return of(found == (f.op == "in"));
  }
  const Scalar& v = f.values[0];
  // "$id" is left out because a missing id does equal null: ["==", "$id", null] is true for a
  // feature without one. Tile properties are never null, so for the others "==" with null comes
  // out false and "!=" true.
  if (v.kind == Scalar::Null && f.key != "$id" && f.key != "$type") {
    // A feature without the property never equals null.
    if (f.op == "==") return of(x.has(f.key) && got.kind == Scalar::Null);
    if (f.op == "!=") return of(!x.has(f.key) || got.kind != Scalar::Null);
  }
  if (f.op == "==") return of(strictly_equal(got, v));
  if (f.op == "!=") return of(!strictly_equal(got, v));
  // An ordering asserts the property's type.
  if (got.kind != v.kind) return Verdict::Error;
  // Reduced to -1, 0 or 1 so that the four operators share one comparison. Both sides have the
  // same kind by now, and parses() has ruled out everything but numbers and strings.
  int order = 0;
  if (v.kind == Scalar::Number) {
    order = got.n < v.n ? -1 : got.n > v.n ? 1 : 0;
  } else {
    order = got.s < v.s ? -1 : got.s > v.s ? 1 : 0;
  }
  if (f.op == "<") return of(order < 0);
  if (f.op == ">") return of(order > 0);
  if (f.op == "<=") return of(order <= 0);
  return of(order >= 0);
}

// Orderings of null or booleans, and of an id with null, do not parse.
bool parses(const Filter& f) {
  // One refused child anywhere makes the whole filter unreadable, even in a branch that evaluation
  // would never reach.
  if (f.op == "refused") return false;
  for (const Filter& k : f.kids) {
    if (!parses(k)) return false;
  }
  if (!is_ordering(f.op)) return true;
  const Scalar::Kind kind = f.values[0].kind;
  return kind == Scalar::Number || kind == Scalar::String;
}

// Each seed gives one filter. If the model says it cannot be read, the parser must refuse it;
// otherwise both sides decide six random features.
TEST(LegacyFilterModel, ConvertedFiltersDecideAsTheLegacyRules) {
  int compared = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    Gen g(seed);
    const Filter f = random_filter(g, 0);
    auto parsed = style::parse_filter(json(f.json));
    if (!parses(f)) {
      EXPECT_FALSE(parsed) << "seed " << seed << ": " << f.json;
      // Leaves the lambda, so the run goes on with the next seed. A failed ASSERT likewise ends
      // just the current seed.
      return;
    }
    ASSERT_TRUE(parsed) << "seed " << seed << ": " << f.json << ": " << parsed.error().to_string();
    for (int i = 0; i < 6; ++i) {
      const Feature x = random_feature(g);
      // Must stay alive during the evaluation, as the context holds a pointer to it.
      const mvt::TileFeature tile = tile_feature(x);
      EvaluationContext ctx;
      ctx.feature = &tile;
      auto result = parsed->evaluate(ctx);
      ASSERT_TRUE(result) << f.json;
      // An error counts as a rejection here, and the parsed filter must return a plain false for
      // it, not an error.
      const bool expected = eval_filter(f, x) == Verdict::True;
      const bool* got = result->as_boolean();
      ASSERT_TRUE(got) << f.json;
      EXPECT_EQ(*got, expected) << "seed " << seed << ": " << f.json << "\n  properties " << x.properties_json()
                                << " id " << x.id.text << " type " << mvt::geometry_type_name(x.type);
      ++compared;
    }
  });
  // Over 10000 comparisons in 3000 seeds.
  if (orv::testing::seeds_tell_shares(ran)) {
    // Keeps the test from passing while comparing little, for example if most filters came out
    // refused. For 3000 seeds the bound is 3000 * 10 / 3 = 10,000 out of at most 18,000
    // comparisons.
    EXPECT_GT(compared, static_cast<int>(ran * 10 / 3));
  }
}


// ---------------------------------------------------------------- functions

// A legacy function for a number property ("line-width": default 1, read
// from features, interpolated) and what the legacy rules make of it.
struct Function {
  std::string json;
  bool zoom = true;         // input is the zoom, else the property "a"
  // Runs parallel to `stops`, with one zoom per stop, and stays empty for the other kinds of
  // function.
  std::vector<Scalar> zooms;  // zoom-and-property: the zoom of each stop
  std::string type;         // as written, "" when absent
  std::optional<double> base;
  std::optional<double> fallback;  // "default"
  std::vector<std::pair<Scalar, double>> stops;
};

// Writes the JSON and fills the model's fields from the same draws. Many results are meant to be
// invalid, with unknown types, inputs out of order or outputs of the wrong type, since refusals
// are compared too.
Function random_function(Gen& g) {
  // The empty type is listed twice, so a third of the functions leave "type" out.
  static const std::vector<std::string> types{"", "", "exponential", "interval", "categorical", "identity"};
  static const std::vector<double> bases{2, 0.5, 1, 1.5};
  Function f;
  f.zoom = g.chance(50);
  const bool zoom_and_property = !f.zoom && g.chance(40);
  static const std::vector<Scalar> zooms{number(0, "0"), number(5, "5"), number(5, "5.0"), number(10, "10"),
                                         number(2.5, "2.5")};
  f.type = g.of(types);
  std::string members;
  // Joins members with commas, so that optional ones can be left out without leaving a stray
  // separator.
  auto add = [&](const std::string& member) { members += (members.empty() ? "" : ", ") + member; };
  if (!f.zoom) add(R"("property": "a")");
  if (!f.type.empty()) add("\"type\": \"" + f.type + "\"");
  if (g.chance(40)) {
    f.base = g.of(bases);
    add("\"base\": " + expression::number_to_string(*f.base));
  }
  if (g.chance(40)) {
    f.fallback = g.pick(5) * 10;
    add("\"default\": " + expression::number_to_string(*f.fallback));
  }
  const bool booleans = f.type == "categorical" && g.chance(25);
  std::string stops;
  // Mostly ascending inputs, now and then out of order or repeated.
  double at = g.pick(3) - 1;
  for (int i = g.pick(5); i > 0; --i) {
    Scalar input;
    if (booleans) {
      input = boolean(g.chance(50));
    } else if (g.chance(5)) {
      input = g.chance(50) ? string("5") : string("x");  // no number
    } else if (g.chance(15)) {
      input = g.of(numbers());
    } else {
      // Of the usual steps 20% repeat the input, 24% add a half and the rest add 1 to 4. This
      // gives the duplicates and fractional labels that the rules treat specially.
      at += g.chance(20) ? 0 : g.chance(30) ? 0.5 : 1 + g.pick(4);
      // Just whole numbers may get the ".0" spelling; added to 2.5 it would give "2.5.0", which is
      // not JSON.
      const bool whole = std::trunc(at) == at;
      input = number(at, expression::number_to_string(at) + (whole && g.chance(20) ? ".0" : ""));
    }
    const double output = g.chance(4) ? NAN : g.pick(8) * 4;  // NaN stands for the text "x"
    f.stops.emplace_back(input, output);
    std::string in = input.text;
    // The current stop is already in f.stops, so size() - 1 is its index. The usual choice is that
    // zoom or the next, capped at index 3: the first stop gets 0 or 5, the second 5 or 5.0, the
    // third 5.0 or 10, the fourth 10.
    if (zoom_and_property) {
      // Zooms mostly ascend, and stops of one zoom need not be adjacent.
      f.zooms.push_back(g.chance(80) ? zooms[std::min<std::size_t>(f.stops.size() - 1 + g.pick(2), 3)]
                                     : g.of(zooms));
      in = R"({"zoom": )" + f.zooms.back().text + R"(, "value": )" + in + "}";
    }
    const std::string out = std::isnan(output) ? R"("x")" : expression::number_to_string(output);
    stops += std::string(stops.empty() ? "" : ", ") + "[" + in + ", " + out + "]";
  }
  add("\"stops\": [" + stops + "]");
  f.json = "{" + members + "}";
  return f;
}

// What the model expects: a refusal when the style is read, or per
// situation a number or an evaluation error.
struct Expected {
  // A refusal depends on the function alone, never on the zoom or the feature.
  bool refused = false;
  std::optional<double> value;  // empty: evaluation error
};

// Needs at least one stop, and inputs that ascend strictly. Outside the stops the end values hold,
// which also covers a single stop and keeps the search below from running past the end.
double ramp(const std::vector<std::pair<double, double>>& stops, double base, double x) {
  if (x <= stops.front().first) return stops.front().second;
  if (x >= stops.back().first) return stops.back().second;
  std::size_t i = 0;
  while (stops[i + 1].first <= x) ++i;
  const auto [lo, a] = stops[i];
  const auto [hi, b] = stops[i + 1];
  const double p = x - lo, d = hi - lo;
  // For stops 0 and 10 with outputs 1 and 5, base 2 at input 5 gives t = 31 / 1023, or about 0.03,
  // and a result near 1.12, where linear gives 3. Base 1 needs its own formula because the general
  // one would be 0 / 0.
  const double t = base == 1 ? p / d : (std::pow(base, p) - 1) / (std::pow(base, d) - 1);
  return a + t * (b - a);
}

// Equal neighbours fail as well as falling ones. A list of one or none passes.
bool ascending(const std::vector<std::pair<double, double>>& stops) {
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (!(stops[i - 1].first < stops[i].first)) return false;
  }
  return true;
}

Expected expect_single(const Function& f, double zoom, const Feature& x);

// A zoom-and-property function: one property function per zoom, in the
// order the zooms first appear, blended linearly over the zoom.
Expected expect(const Function& f, double zoom, const Feature& x) {
  if (f.zooms.empty()) return expect_single(f, zoom, x);
  std::vector<std::pair<double, Function>> groups;
  for (std::size_t i = 0; i < f.stops.size(); ++i) {
    // Compares the number and not its spelling, so 5 and 5.0 share a group, and a zoom that comes
    // back later joins its first group.
    auto group = std::ranges::find(groups, f.zooms[i].n, &std::pair<double, Function>::first);
    if (group == groups.end()) {
      // The inner function reads the property and takes over type and default. The base is left
      // out and the blend over the zoom below uses base 1, so a "base" has no effect on these
      // functions.
      Function inner{"", false, {}, f.type, std::nullopt, f.fallback, {}};
      group = groups.emplace(groups.end(), f.zooms[i].n, std::move(inner));
    }
    group->second.stops.push_back(f.stops[i]);
  }
  std::vector<std::pair<double, double>> outer;
  std::vector<Expected> values;
  for (const auto& [z, inner] : groups) {
    // Groups stay in the order they first appear and are not sorted, so zooms 5 then 0 are
    // refused.
    if (!outer.empty() && !(outer.back().first < z)) return {true, {}};
    const Expected value = expect_single(inner, zoom, x);
    if (value.refused) return value;
    values.push_back(value);
    // NaN keeps the place of a zoom whose function fails for this feature, so that `outer` and
    // `values` have the same indices. It is not blended, because both neighbours are checked
    // first.
    outer.emplace_back(z, value.value.value_or(NAN));
  }
  // At or beyond the ends one inner function decides alone, so an error at another zoom does not
  // matter there.
  if (values.size() == 1 || zoom <= outer.front().first) return values.front();
  if (zoom >= outer.back().first) return values.back();
  std::size_t i = 0;
  while (outer[i + 1].first <= zoom) ++i;
  // Between two zooms both outputs are needed, so an error in either is an error of the whole.
  if (!values[i].value || !values[i + 1].value) return {};
  return {false, ramp({outer[i], outer[i + 1]}, 1, zoom)};
}

Expected expect_single(const Function& f, double zoom, const Feature& x) {
  // A missing type means a ramp here because the modelled property can be interpolated.
  const std::string type = !f.type.empty() ? f.type : "exponential";
  const double base = f.base.value_or(1);
  // "identity" is refused in both forms, as the generated functions always write "stops".
  // "categorical" needs a property and is refused over the zoom.
  if (type != "exponential" && type != "interval" && (f.zoom || type != "categorical")) return {true, {}};
  const Scalar got = x.get("a");
  if (type == "categorical") {
    if (f.stops.empty()) return {true, {}};
    // The 1 is the default of "line-width", the property this model is written for.
    const double fallback = f.fallback.value_or(1);
    // Booleans, and numbers a "match" cannot take as labels, are tested
    // one by one.
    bool numbers_only = true, labels_only = true;
    for (const auto& [in, out] : f.stops) {
      numbers_only = numbers_only && in.kind == Scalar::Number;
      // 9007199254740991 is 2^53 - 1. So 1.5 and 1e16 are no labels, while -3 is. Inputs that are
      // not numbers have n = 0 and pass here, so this counts just together with numbers_only.
      labels_only = labels_only && std::trunc(in.n) == in.n && std::abs(in.n) <= 9007199254740991.0;
    }
    // The first stop alone decides whether the labels count as booleans. A boolean that comes
    // later in a list of other labels is refused in the "match" part.
    if (f.stops.front().first.kind == Scalar::Bool || (numbers_only && !labels_only)) {
      for (const auto& [in, out] : f.stops) {
        // A text output is refused even in a stop that would never be chosen, because the whole
        // expression is type-checked when it is read.
        if (std::isnan(out)) return {true, {}};
      }
      // Here repeated inputs are no error and the first one wins: [[true, 4], [true, 8]] gives 4
      // for true.
      for (const auto& [in, out] : f.stops) {
        if (strictly_equal(got, in)) return {false, out};
      }
      return {false, fallback};
    }
    // "match": a repeated label right after its twin is dropped; any other
    // repeat, labels of two kinds and texts where numbers belong are refused.
    std::vector<std::pair<Scalar, double>> labels;
    for (const auto& [in, out] : f.stops) {
      // Labels 1, 1, 2 lose the second 1, while 1, 2, 1 is refused by the loop below. The skip
      // comes before the other checks, so a text output in a dropped twin does no harm.
      if (!labels.empty() && strictly_equal(labels.back().first, in)) continue;
      for (const auto& [label, unused] : labels) {
        if (strictly_equal(label, in) || label.kind != in.kind) return {true, {}};
      }
      if (in.kind == Scalar::Bool || std::isnan(out)) return {true, {}};
      labels.emplace_back(in, out);
    }
    for (const auto& [label, out] : labels) {
      if (strictly_equal(got, label)) return {false, out};
    }
    return {false, fallback};
  }
  // A curve: a repeated input keeps its first output, except that the
  // first input of a step curve is never written and so never repeated.
  std::vector<std::pair<double, double>> curve;
  Scalar previous;
  for (std::size_t i = 0; i < f.stops.size(); ++i) {
    const auto& [in, out] = f.stops[i];
    // A step starts comparing at its third entry. Inputs 5, 5, 8 all stay in a step, since the
    // first 5 is not written, while a ramp drops the second 5.
    const bool compared = type == "interval" ? curve.size() >= 2 : !curve.empty();
    if (compared && strictly_equal(previous, in)) continue;
    // A text as the first input of a step is therefore accepted, but the same text in a later stop
    // or in a ramp is refused.
    const bool written = type != "interval" || !curve.empty();
    if ((written && in.kind != Scalar::Number) || std::isnan(out)) return {true, {}};
    curve.emplace_back(in.n, out);
    previous = in;
  }
  if (curve.empty()) return {true, {}};
  if (type == "interval" ? !ascending({curve.begin() + 1, curve.end()}) : !ascending(curve)) return {true, {}};
  // A feature whose property is no number takes the default, when there
  // is one; a ramp of one stop does not read its input.
  const bool numeric = f.zoom || got.kind == Scalar::Number;
  // Comes before the one-stop rule: with the single stop [0, 4] and default 20, a feature without
  // "a" gets 20. With no default it gets 4.
  if (!numeric && f.fallback) return {false, *f.fallback};
  if (type == "exponential" && curve.size() == 1) return {false, curve.front().second};
  if (!numeric) return {};  // the number assertion fails
  const double input = f.zoom ? zoom : got.n;
  if (type == "exponential") return {false, ramp(curve, base, input)};
  // The first output also holds below the first input, which a step ignores. With 4 at 0 and 8 at
  // 10, input -5 still gives 4.
  double value = curve.front().second;
  for (std::size_t i = 1; i < curve.size(); ++i) {
    // The inputs ascend from the second stop on, so the last one reached gives the value.
    if (input >= curve[i].first) value = curve[i].second;
  }
  return {false, value};
}

TEST(LegacyFunctionModel, ConvertedFunctionsGiveTheLegacyValues) {
  const style::PropertySpec spec = style::property_spec("line-width");
  int compared = 0, compared_over_zooms = 0;
  const auto ran = orv::testing::for_each_model_seed(1, 3000, [&](std::uint64_t seed) {
    Gen g(seed);
    const Function f = random_function(g);
    auto parsed = style::parse_property_value(json(f.json), spec, true, false);
    const Feature first = random_feature(g);
    // Zoom 0 and the first feature are arbitrary, as a refusal comes out the same for each
    // situation.
    if (expect(f, 0, first).refused) {
      EXPECT_FALSE(parsed) << "seed " << seed << ": " << f.json;
      return;
    }
    ASSERT_TRUE(parsed) << "seed " << seed << ": " << f.json << ": " << parsed.error().to_string();
    for (int i = 0; i < 6; ++i) {
      const Feature x = i == 0 ? first : random_feature(g);
      // Zooms run from -2 to 22.5 in halves, so they fall below, between, above and exactly on the
      // generated stops.
      const double zoom = g.pick(50) * 0.5 - 2;
      const mvt::TileFeature tile = tile_feature(x);
      EvaluationContext ctx;
      ctx.zoom = zoom;
      ctx.feature = &tile;
      // Evaluates the bare expression, so that a failed number assertion shows as an error that
      // can be compared with the model's empty value.
      auto result = expression::evaluate(*parsed->expression, ctx);
      const Expected want = expect(f, zoom, x);
      const std::string where = "seed " + std::to_string(seed) + ": " + f.json + " at zoom " +
                                expression::number_to_string(zoom) + " on " + x.properties_json();
      if (!want.value) {
        EXPECT_FALSE(result) << where;
        continue;
      }
      ASSERT_TRUE(result) << where << ": " << result.error().to_string();
      ASSERT_TRUE(result->as_number()) << where;
      // The tolerance grows with the value, as the two sides may round their interpolation
      // differently.
      EXPECT_NEAR(*result->as_number(), *want.value, 1e-9 * (1 + std::abs(*want.value))) << where;
      ++compared;
      // Counts functions with two or more zoomed stops, even where those share one zoom.
      if (f.zooms.size() > 1) ++compared_over_zooms;
    }
  });
  // Over 5000 comparisons in 3000 seeds, 500 of them over zooms.
  if (orv::testing::seeds_tell_shares(ran)) {
    EXPECT_GT(compared, static_cast<int>(ran * 5 / 3));
    // A separate lower bound, since zoom-and-property functions are a minority and could vanish
    // unnoticed in the total: 3000 / 6 = 500.
    EXPECT_GT(compared_over_zooms, static_cast<int>(ran / 6));
  }
}


TEST(LegacyFunctionModel, ColourZoomFunctionsBlendTheirStops) {
  static const std::vector<std::string> colours{"red", "#00ff00", "rgba(0, 0, 255, 0.5)", "transparent", "#fff"};
  // Each entry is JSON text as it stands, and empty means the member is left out. The 3 is no
  // string and must act like "rgb" instead of failing.
  static const std::vector<std::string> spaces{"", "\"rgb\"", "\"hcl\"", "\"lab\"", "3"};
  const style::PropertySpec spec = style::property_spec("fill-color");
  orv::testing::for_each_model_seed(1, 1500, [&](std::uint64_t seed) {
    Gen g(seed);
    const std::string space = g.of(spaces);
    const double base = g.chance(50) ? 1 : 1.5;
    std::vector<std::pair<double, expression::Color>> stops;
    std::string json_stops;
    for (int i = 1 + g.pick(3); i > 0; --i) {
      // Each stop lies 1 to 4 above the one before, so the inputs are valid and free of
      // duplicates. The first is at least 1, which leaves zoom 0 below the range.
      const double at = (stops.empty() ? 0 : stops.back().first) + 1 + g.pick(4);
      const std::string& colour = g.of(colours);
      stops.emplace_back(at, *expression::Color::parse(colour));
      json_stops += std::string(json_stops.empty() ? "" : ", ") + "[" + expression::number_to_string(at) + ", \"" +
                    colour + "\"]";
    }
    const std::string f = R"({"base": )" + expression::number_to_string(base) +
                          (space.empty() ? "" : R"(, "colorSpace": )" + space) + R"(, "stops": [)" + json_stops + "]}";
    auto parsed = style::parse_property_value(json(f), spec, true, false);
    ASSERT_TRUE(parsed) << f << ": " << parsed.error().to_string();
    // For "hcl" and "lab" the model does not redo the blend. Between stops it checks just that a
    // colour comes out, and at the ends that it is the stop's own colour.
    const bool plain = space != "\"hcl\"" && space != "\"lab\"";
    for (int i = 0; i < 6; ++i) {
      const double zoom = g.pick(40) * 0.5;
      EvaluationContext ctx;
      ctx.zoom = zoom;
      auto result = expression::evaluate(*parsed->expression, ctx);
      ASSERT_TRUE(result && result->as_color()) << f;
      const expression::Color got = *result->as_color();
      std::optional<expression::Color> want;
      if (zoom <= stops.front().first) want = stops.front().second;
      if (zoom >= stops.back().first) want = stops.back().second;
      if (!want && plain) {
        std::size_t k = 0;
        while (stops[k + 1].first <= zoom) ++k;
        // Takes a pointer to a member, so that the number ramp can be used for each colour channel
        // in turn. The two stops around the zoom are enough.
        auto channel = [&](double expression::Color::*c) {
          return ramp({{stops[k].first, stops[k].second.*c}, {stops[k + 1].first, stops[k + 1].second.*c}}, base,
                      zoom);
        };
        want = expression::Color{channel(&expression::Color::r), channel(&expression::Color::g),
                                 channel(&expression::Color::b), channel(&expression::Color::a)};
      }
      if (!want) continue;
      const std::string where = f + " at zoom " + expression::number_to_string(zoom);
      EXPECT_NEAR(got.r, want->r, 1e-9) << where;
      EXPECT_NEAR(got.g, want->g, 1e-9) << where;
      EXPECT_NEAR(got.b, want->b, 1e-9) << where;
      EXPECT_NEAR(got.a, want->a, 1e-9) << where;
    }
  });
}

// ---------------------------------------------------------- label language

using orv_json::Array;
using orv_json::Value;

// The template form written out plainly: text, then {token}, and so on.
Value plain_template(const std::string& text) {
  // "a{name}b" gives three pieces: the text "a", the getter for "name" and the text "b". One piece
  // is returned as it is, and more are joined by "concat".
  std::vector<Value> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string::npos ? open : text.find('}', open + 1);
    // Without a closing brace `at` stays where it is, so the rest, including the open brace,
    // becomes plain text: "a{b" remains one piece.
    if (close == std::string::npos) break;
    if (open > at) pieces.emplace_back(std::string_view(text).substr(at, open - at));
    // The token runs from the first open brace to the next closing one, so "{{x}" reads a property
    // named "{x" and "{}" one with an empty name.
    const std::string token = text.substr(open + 1, close - open - 1);
    pieces.emplace_back(Array{"to-string", Array{"coalesce", Array{"get", std::string_view(token)}, ""}});
    at = close + 1;
  }
  if (at < text.size()) pieces.emplace_back(std::string_view(text).substr(at));
  if (pieces.empty()) return "";
  if (pieces.size() == 1) return pieces.front();
  Array joined{"concat"};
  joined.insert(joined.end(), pieces.begin(), pieces.end());
  return joined;
}

std::string random_text(Gen& g) {
  // Loose braces are mixed with complete tokens, so that joined bits form nested, unclosed and
  // empty tokens. The two escaped bytes are one UTF-8 character, which must not be split.
  static const std::vector<std::string> bits{"{", "}", "name", "a", " ", "\xC3\xA9", "{name}", "{}", "x:y"};
  std::string out;
  for (int i = g.pick(6); i > 0; --i) out += g.of(bits);
  return out;
}

TEST(LabelLanguageModel, RewritesExactlyTheSymbolTextFields) {
  // Blanks here are Unicode white space: a no-break and an ideographic space.
  static const std::vector<std::pair<std::string, std::string>> languages{
      {"de", "de"}, {" de\t", "de"}, {"", ""}, {" \n ", ""}, {"\xC2\xA0" "fr\xE3\x80\x80", "fr"},
      {"x\"y", "x\"y"}, {"{a}", "{a}"}, {"zh-Hant", "zh-Hant"}, {"\xE3\x80\x80", ""}};
  orv::testing::for_each_model_seed(1, 2000, [&](std::uint64_t seed) {
    Gen g(seed);
    const auto& [language, trimmed] = g.of(languages);
    // Two lists grow side by side: the layers given to the rewrite, and the same layers as they
    // should look afterwards.
    Array layers, expected_layers;
    for (int i = g.pick(4); i > 0; --i) {
      // "Symbol" and 3 check that the type is compared exactly and that a type which is no string
      // is passed over.
      static const std::vector<Value> types{"symbol", "symbol", "line", "Symbol", 3};
      const Value type = g.of(types);
      Value field;
      switch (g.pick(6)) {
        case 0: field = Array{"get", "name"}; break;
        case 1: field = 7.0; break;
        case 2: field = orv_json::Object{}; break;
        default: field = std::string_view(random_text(g));
      }
      orv_json::Object layout;
      layout.emplace("text-size", 12.0);
      const bool has_field = g.chance(85);
      if (has_field) layout.emplace("text-field", field);
      orv_json::Object layer;
      if (g.chance(95)) layer.emplace("type", type);
      // 0 leaves the layout out, 1 makes it an array instead of an object, and the other eight
      // values use the real layout.
      const int layout_kind = g.pick(10);
      if (layout_kind > 1) layer.emplace("layout", layout);
      if (layout_kind == 1) layer.emplace("layout", Array{});
      // The input list gets the layer before the expected changes are made to it below; swapping
      // the two would feed the rewrite its own result.
      layers.emplace_back(layer);

      const orv_json::String* text = field.as_string();
      // Text without an open brace stays as it is, and so do numbers and objects, while an
      // expression array is rewritten whatever it contains. A blank language changes nothing.
      const bool rewritten = !trimmed.empty() && layer.find("type") != layer.end() && type == Value("symbol") &&
                             layout_kind > 1 && has_field &&
                             (field.is_array() || (text && text->find('{') != std::string::npos));
      if (rewritten) {
        // For "de", "{name}" becomes ["coalesce", ["get", "name:de"], ["to-string", ["coalesce",
        // ["get", "name"], ""]]], so a feature without a German name keeps its former label.
        Value base = field.is_array() ? field : plain_template(std::string(*text));
        layout.find("text-field")->second =
            Array{"coalesce", Array{"get", std::string_view("name:" + trimmed)}, std::move(base)};
        // The layer holds its own copy of the layout, so the changed one has to be put back.
        layer.find("layout")->second = layout;
      }
      expected_layers.emplace_back(std::move(layer));
    }
    orv_json::Object document, expected;
    document.emplace("version", 8.0);
    expected.emplace("version", 8.0);
    // Now and then the document has no "layers" at all and must come through unchanged.
    if (g.chance(95)) {
      document.emplace("layers", std::move(layers));
      expected.emplace("layers", std::move(expected_layers));
    }
    Value doc(std::move(document));
    style::localize_text_fields(doc, language);
    // Compares whole documents, so a change to a layer or member that should have been left alone
    // fails as well.
    EXPECT_EQ(json_value_text(doc), json_value_text(Value(std::move(expected)))) << "seed " << seed;
  });
}

}  // namespace
}  // namespace legacy_model
