// Random well-typed expressions evaluated against random features, compared
// with a small evaluator written plainly from the language's rules: the
// parser's automatic assertions, constant folding, truthiness, strict
// equality, NaN flowing through arithmetic, the ramps and the coercions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "expr_support.hpp"
#include "orv/piece_map/expression/number_text.hpp"
#include "orv/piece_map/expression/parser.hpp"
#include "orv/piece_map/expression/property_expression.hpp"
#include "orv/testing/model_seeds.hpp"

namespace expression_model {
namespace {

using namespace orv_piece_map::expression;
using orv_piece_map::expression::testing::json;

using Props = std::map<std::string, ExprValue>;

// Static types: 'N' number, 'S' string, 'B' boolean, 'V' value, '0' none
// expected.
struct Node {
  // What eval dispatches on. It can differ from the name in `json`: a "number" assertion is stored
  // as "assert", and a bare constant as "literal".
  std::string op;
  // Path of argument indices from the root, where the root itself is "". The first argument of the
  // root's second argument has the key "[2][1]".
  std::string key;
  char type = 'V';
  // Operands in the order eval expects, which for "match" is not the order in the JSON.
  std::vector<Node> kids;
  ExprValue lit;
  std::string name;              // property key, operator name
  // Strictly ascending. stops[i] belongs to the output in kids[i + 1], because kids[0] is the
  // input.
  std::vector<double> stops;     // step/interpolate stop inputs
  double base = 1;               // exponential base
  bool runtime_check = false;    // ordering of two value operands
  std::vector<std::vector<ExprValue>> labels;  // match: labels per output
  // The source text given to the real parser. It is built along with the tree, so both describe
  // the same expression.
  std::string json;
};

// Outcome of one evaluation: `value` has meaning only when `ok` is true, `error` only when it is
// false.
struct Result {
  bool ok = true;
  ExprValue value;
  std::string error;  // "expression{key}: {message}"
};

// Builds the same text that the library's error gives through to_string(), since the test compares
// errors as whole strings.
Result fail(const std::string& key, const std::string& message) { return {false, {}, "expression" + key + ": " + message}; }

// Kind names as they appear in error messages and as "typeof" results. Generated expressions and
// features hold only the four named kinds.
std::string type_name(const ExprValue& v) {
  switch (v.kind()) {
    case ExprValue::Kind::Null: return "null";
    case ExprValue::Kind::Boolean: return "boolean";
    case ExprValue::Kind::Number: return "number";
    case ExprValue::Kind::String: return "string";
    default: return "other";
  }
}

std::string type_name(char t) {
  return t == 'N' ? "number" : t == 'S' ? "string" : t == 'B' ? "boolean" : "value";
}

// Null, false, 0, -0, NaN and "" are false. Any other text is true, including "0" and "false".
bool truthy(const ExprValue& v) {
  if (v.is_null()) return false;
  if (const bool* b = v.as_boolean()) return *b;
  if (const double* n = v.as_number()) return *n != 0 && !std::isnan(*n);
  if (const std::string* s = v.as_string()) return !s->empty();
  return true;
}

// A value that is not a number becomes NaN, so the arithmetic below needs no failure path of its
// own.
double num(const ExprValue& v) { return v.as_number() ? *v.as_number() : NAN; }

// Text form used by "to-string" and "concat": null adds nothing, so joining "a", null and 1 gives
// "a1". Numbers go through the library's number_to_string, so both sides format them alike. The
// last line requires a string, the one kind left in this model.
std::string text(const ExprValue& v) {
  if (v.is_null()) return "";
  if (const bool* b = v.as_boolean()) return *b ? "true" : "false";
  if (const double* n = v.as_number()) return number_to_string(*n);
  return *v.as_string();
}

// Form used in the "to-number" message. JSON has no NaN or infinity, so a NaN that cannot be
// converted is reported as null. Texts are not escaped, which holds because none in kTexts
// contains a quote or a backslash.
std::string json_text(const ExprValue& v) {
  if (const double* n = v.as_number()) return std::isfinite(*n) ? number_to_string(*n) : "null";
  if (const std::string* s = v.as_string()) return "\"" + *s + "\"";
  return v.is_null() ? "null" : text(v);
}

// Converts a text under the language's rules, with NaN meaning "not a number". The whole trimmed
// text must match: " 2 " gives 2 and "1e3" gives 1000, but "a1b" and "inf" give NaN. The grammar
// is checked by hand because strtod alone would accept "inf" and would stop quietly at trailing
// letters.
double text_to_number(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  // A blank text converts to 0 rather than failing. Returning here also means that s[i] below has
  // a character to read.
  if (s.empty()) return 0;
  if (s == "Infinity" || s == "+Infinity") return INFINITY;
  if (s == "-Infinity") return -INFINITY;
  // Hexadecimal takes no sign and needs at least one digit: "0x1A" is 1 * 16 + 10 = 26. A bare
  // "0x" goes on to the decimal check, which stops at the x and gives NaN.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    double v = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
      const char c = s[i];
      const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                    : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                : -1;
      if (d < 0) return NAN;
      v = v * 16 + d;
    }
    return v;
  }
  // A decimal number: sign, digits with an optional fraction, exponent.
  std::size_t i = 0, digits = 0;
  // The sign is consumed but not counted as a digit, so a lone "-" is rejected below.
  if (s[i] == '+' || s[i] == '-') ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  // Digits may stand on either side of the point, so "1." and ".5" pass while "." does not.
  if (digits == 0) return NAN;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
    // An exponent mark needs digits after it: "1e" is not a number.
    if (exp == 0) return NAN;
  }
  if (i != s.size()) return NAN;
  return std::strtod(s.c_str(), nullptr);
}

// Equality for judging the test, stricter than the language's own: NaN matches NaN, and 0 differs
// from -0. Plain == would fail on each correct NaN and would miss a lost sign on zero.
bool same(const ExprValue& a, const ExprValue& b) {
  if (a.kind() != b.kind()) return false;
  if (const double* x = a.as_number()) {
    const double y = *b.as_number();
    return (std::isnan(*x) && std::isnan(y)) || (*x == y && std::signbit(*x) == std::signbit(y));
  }
  return a == b;
}

// The language's equality, used by "==", "!=" and "match". Different kinds are never equal, so 1
// is not "1"; NaN equals nothing, and 0 equals -0.
bool strictly_equal(const ExprValue& a, const ExprValue& b) {
  if (a.kind() != b.kind()) return false;
  if (const double* x = a.as_number()) return *x == *b.as_number();
  return a == b;
}

// IEEE division, answered without dividing by zero (which the
// undefined-behaviour checks report).
double quotient(double a, double b) {
  // A NaN divisor takes the ordinary path, where it simply carries through.
  if (b != 0 || std::isnan(b)) return a / b;
  if (a == 0 || std::isnan(a)) return NAN;
  // The divisor is 0 or -0 here and its sign counts: 1 / -0 is -Infinity, and -1 / -0 is Infinity.
  return std::signbit(a) == std::signbit(b) ? INFINITY : -INFINITY;
}

// What an expression may read. Null `props` means there is no feature: "get" then gives null and
// "has" gives false.
struct Ctx {
  double zoom = 0;
  const Props* props = nullptr;
};

// Declared early because eval and eval_assert call each other.
Result eval(const Node& n, const Ctx& c);

// Returns the first candidate of the wanted type. A candidate that fails ends the search at once,
// even if a later one would fit. When none fits, the message names the type of the last one: a
// number assertion over "x" and true reports that it found boolean.
Result eval_assert(const Node& n, const Ctx& c) {
  ExprValue last;
  for (const Node& k : n.kids) {
    Result r = eval(k, c);
    if (!r.ok) return r;
    const char want = n.type;
    const ExprValue::Kind kind = r.value.kind();
    if ((want == 'N' && kind == ExprValue::Kind::Number) || (want == 'S' && kind == ExprValue::Kind::String) ||
        (want == 'B' && kind == ExprValue::Kind::Boolean))
      return r;
    last = r.value;
  }
  return fail(n.key, "Expected value to be of type " + type_name(n.type) + ", but found " + type_name(last) +
                         " instead.");
}

// Evaluates a tree depth first with arguments from left to right. An argument's error is returned
// unchanged, so it keeps the key of the node that failed. The order in which arguments are
// evaluated and checked is part of the result, because it decides which of several errors is
// reported.
Result eval(const Node& n, const Ctx& c) {
  const std::string& op = n.op;
  auto arg = [&](std::size_t i) { return eval(n.kids[i], c); };
  if (op == "literal") return {true, n.lit, ""};
  if (op == "assert") return eval_assert(n, c);
  if (op == "get" || op == "has") {
    const ExprValue* v = nullptr;
    if (c.props) {
      auto it = c.props->find(n.name);
      if (it != c.props->end()) v = &it->second;
    }
    // Presence is what counts: a property that exists with a null value gives true here, although
    // "get" returns null for it just as for a missing one.
    if (op == "has") return {true, ExprValue(v != nullptr), ""};
    return {true, v ? *v : ExprValue(), ""};
  }
  if (op == "zoom") return {true, ExprValue(c.zoom), ""};
  // Number lists.
  if (op == "+" || op == "*" || op == "min" || op == "max" || op == "-" || op == "/" || op == "%" || op == "^") {
    std::vector<double> xs;
    for (std::size_t i = 0; i < n.kids.size(); ++i) {
      Result r = arg(i);
      if (!r.ok) return r;
      xs.push_back(num(r.value));
    }
    double v = 0;
    if (op == "+") {
      // The sum starts from -0.0 because 0.0 + -0.0 is 0, which would lose the sign of a lone -0,
      // and same() tells the two apart. A sum of no arguments is therefore -0.
      v = -0.0;
      for (double x : xs) v += x;
    } else if (op == "*") {
      v = 1;
      for (double x : xs) v *= x;
    } else if (op == "min" || op == "max") {
      // With no usable argument, "min" gives Infinity and "max" gives -Infinity. NaN arguments are
      // skipped, unlike in "+" and "*", so the minimum of NaN and 2 is 2.
      v = op == "min" ? INFINITY : -INFINITY;
      for (double x : xs)
        if (!std::isnan(x)) v = op == "min" ? std::min(v, x) : std::max(v, x);
    } else if (op == "-") {
      // With a single argument the operator negates.
      v = xs.size() == 1 ? -xs[0] : xs[0] - xs[1];
    } else if (op == "/") {
      v = quotient(xs[0], xs[1]);
    } else if (op == "%") {
      v = std::fmod(xs[0], xs[1]);
    } else {
      v = std::pow(xs[0], xs[1]);
    }
    return {true, ExprValue(v), ""};
  }
  if (op == "abs" || op == "round" || op == "floor" || op == "ceil" || op == "sqrt" || op == "ln") {
    Result r = arg(0);
    if (!r.ok) return r;
    const double x = num(r.value);
    // std::round moves halves away from zero, so -2.5 becomes -3. Inputs outside a function's
    // domain are not errors: the square root of -1 is NaN and "ln" of 0 is -Infinity.
    const double v = op == "abs"     ? std::fabs(x)
                     : op == "round" ? std::round(x)
                     : op == "floor" ? std::floor(x)
                     : op == "ceil"  ? std::ceil(x)
                     : op == "sqrt"  ? std::sqrt(x)
                                     : std::log(x);
    return {true, ExprValue(v), ""};
  }
  if (op == "to-number") {
    ExprValue last;
    // Takes the first candidate that converts: "x" then "2.5" gives 2.5. Null converts to 0 and so
    // ends the search instead of being passed over. A numeric NaN counts as unconverted, like a
    // text that is no number.
    for (std::size_t i = 0; i < n.kids.size(); ++i) {
      Result r = arg(i);
      if (!r.ok) return r;
      const ExprValue& v = r.value;
      if (v.is_null()) return {true, ExprValue(0.0), ""};
      if (const bool* b = v.as_boolean()) return {true, ExprValue(*b ? 1.0 : 0.0), ""};
      const double x = v.as_number() ? *v.as_number() : text_to_number(*v.as_string());
      if (!std::isnan(x)) return {true, ExprValue(x), ""};
      last = v;
    }
    return fail(n.key, "Could not convert " + json_text(last) + " to number.");
  }
  if (op == "to-string" || op == "to-boolean" || op == "typeof" || op == "!" || op == "upcase" ||
      op == "downcase") {
    // These operators share one shape: a single argument that cannot make them fail once it has
    // been evaluated.
    Result r = arg(0);
    if (!r.ok) return r;
    if (op == "to-boolean") return {true, ExprValue(truthy(r.value)), ""};
    if (op == "!") return {true, ExprValue(!truthy(r.value)), ""};
    if (op == "typeof") return {true, ExprValue(type_name(r.value)), ""};
    std::string s = text(r.value);
    if (op == "upcase")
      for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (op == "downcase")
      for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return {true, ExprValue(s), ""};
  }
  if (op == "concat") {
    std::string s;
    for (std::size_t i = 0; i < n.kids.size(); ++i) {
      Result r = arg(i);
      if (!r.ok) return r;
      s += text(r.value);
    }
    return {true, ExprValue(s), ""};
  }
  if (op == "all" || op == "any") {
    const bool any = op == "any";
    for (std::size_t i = 0; i < n.kids.size(); ++i) {
      Result r = arg(i);
      if (!r.ok) return r;
      // Stops at the first argument that settles the answer, so errors in later ones stay unseen.
      // If none does, the result is the opposite value: an empty "all" is true and an empty "any"
      // is false.
      if (truthy(r.value) == any) return {true, ExprValue(any), ""};
    }
    return {true, ExprValue(!any), ""};
  }
  if (op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=") {
    Result l = arg(0);
    if (!l.ok) return l;
    // Both sides are evaluated before any type check, so an error inside an operand comes ahead of
    // a complaint about the operand types.
    Result r = arg(1);
    if (!r.ok) return r;
    const ExprValue &a = l.value, &b = r.value;
    if (op == "==") return {true, ExprValue(strictly_equal(a, b)), ""};
    if (op == "!=") return {true, ExprValue(!strictly_equal(a, b)), ""};
    const bool nums = a.as_number() && b.as_number(), strs = a.as_string() && b.as_string();
    // Needed only when neither operand had a static type at parse time. In the other orderings the
    // types already agree or an assertion has been added.
    if (n.runtime_check && !nums && !strs)
      return fail(n.key, "Expected arguments for \"" + op + "\" to be (string, string) or (number, number), but found (" +
                             type_name(a) + ", " + type_name(b) + ") instead.");
    int cmp = 0;  // -1, 0, 1; 2 when unordered
    if (nums) {
      const double x = *a.as_number(), y = *b.as_number();
      // NaN is unordered, so all four orderings are false for it, even NaN <= NaN.
      cmp = x < y ? -1 : x > y ? 1 : x == y ? 0 : 2;
    } else if (strs) {
      const int k = a.as_string()->compare(*b.as_string());
      cmp = k < 0 ? -1 : k > 0 ? 1 : 0;
    } else {
      cmp = 2;
    }
    const bool v = cmp != 2 && (op == "<" ? cmp < 0 : op == ">" ? cmp > 0 : op == "<=" ? cmp <= 0 : cmp >= 0);
    return {true, ExprValue(v), ""};
  }
  if (op == "case") {
    // Conditions and outputs alternate, and the fallback comes last. With five kids, conditions
    // are at 0 and 2, and i = 4 ends the loop, leaving kid 4 as the fallback. Outputs that are not
    // chosen are not evaluated.
    for (std::size_t i = 0; i + 1 < n.kids.size(); i += 2) {
      Result r = arg(i);
      if (!r.ok) return r;
      if (truthy(r.value)) return arg(i + 1);
    }
    return arg(n.kids.size() - 1);
  }
  if (op == "coalesce") {
    for (std::size_t i = 0; i < n.kids.size(); ++i) {
      Result r = arg(i);
      // Only null moves on to the next candidate. An error is returned at once, not treated as a
      // missing value.
      if (!r.ok || !r.value.is_null()) return r;
    }
    return {true, ExprValue(), ""};
  }
  if (op == "match") {
    // kids: outputs..., input, otherwise
    const std::size_t outputs = n.labels.size();
    // The input follows the outputs, so its index equals their number. An input of another kind
    // than the labels matches none of them and leads to the fallback without an error.
    Result in = arg(outputs);
    if (!in.ok) return in;
    for (std::size_t b = 0; b < outputs; ++b)
      for (const ExprValue& label : n.labels[b])
        if (strictly_equal(label, in.value)) return arg(b);
    return arg(outputs + 1);
  }
  if (op == "step" || op == "interpolate") {
    // kids: input, outputs...
    const std::size_t count = n.stops.size();
    // With a single stop the output does not depend on the input, which is left unevaluated. A NaN
    // or a failing input therefore goes unnoticed.
    if (count == 1) return arg(1);
    Result in = arg(0);
    if (!in.ok) return in;
    const double x = num(in.value);
    // Beyond either end the nearest output is used, with no extrapolation. Infinite inputs end
    // here too.
    if (x <= n.stops.front()) return arg(1);
    if (x >= n.stops.back()) return arg(count);
    // NaN fails both comparisons above and arrives here. Without this check the search below would
    // stay at 0 and return the first output.
    if (std::isnan(x)) return fail(n.key, "Input is not a number.");
    // Finds the last stop not above x. The end checks guarantee that a stop above x exists, so i +
    // 1 stays in range: with stops -3, -2 and 1.5, x = 0 gives i = 1.
    std::size_t i = 0;
    while (i + 1 < count && n.stops[i + 1] <= x) ++i;
    if (op == "step") return arg(1 + i);
    const double l = n.stops[i], u = n.stops[i + 1], d = u - l, p = x - l;
    double t = d == 0 ? 0 : p / d;
    // An exponential base bends the position between the stops. From 0 to 6 with x = 3, the linear
    // share is 0.5, while base 2 gives (8 - 1) / (64 - 1), about 0.11. Base 1 must stay linear, as
    // the formula would divide 0 by 0.
    if (n.base != 1 && d != 0) t = (std::pow(n.base, p) - 1) / (std::pow(n.base, d) - 1);
    Result lo = arg(1 + i);
    if (!lo.ok) return lo;
    // Both neighbours are evaluated before mixing, so an error in the upper output surfaces even
    // when x is close to the lower stop.
    Result hi = arg(2 + i);
    if (!hi.ok) return hi;
    if (lo.value.as_number() && hi.value.as_number())
      return {true, ExprValue(num(lo.value) + t * (num(hi.value) - num(lo.value))), ""};
    return lo;
  }
  if (op == "in" || op == "index-of") {
    Result needle = arg(0);
    if (!needle.ok) return needle;
    Result hay = arg(1);
    if (!hay.ok) return hay;
    // "in" answers false for any falsy haystack before looking at types, so null or 0 is no error
    // there, and even "" is not found in "". "index-of" has no such shortcut.
    if (op == "in" && !truthy(hay.value)) return {true, ExprValue(false), ""};
    const ExprValue& v = needle.value;
    if (!v.is_null() && !v.as_boolean() && !v.as_number() && !v.as_string())
      return fail(n.key, "Expected first argument to be of type boolean, string, number or null, but found " +
                             type_name(v) + " instead.");
    // A null needle searches for the word "null", whereas text() would make it empty and so match
    // everywhere.
    const std::string search = v.is_null() ? "null" : text(v);
    double from = 0;
    // The start position is evaluated before the haystack's type is judged, so its error takes
    // precedence.
    if (n.kids.size() == 3) {
      Result f = arg(2);
      if (!f.ok) return f;
      from = std::isnan(num(f.value)) ? 0 : std::trunc(num(f.value));
    }
    const std::string* h = hay.value.as_string();
    if (!h)
      return fail(n.key, "Expected second argument to be of type array or string, but found " + type_name(hay.value) +
                             " instead.");
    if (op == "in") return {true, ExprValue(h->find(search) != std::string::npos), ""};
    // Clamped while still a double, because converting a negative or infinite value to size_t is
    // undefined. A start past the end becomes the length, where only an empty needle is found.
    const double start = std::clamp(from, 0.0, static_cast<double>(h->size()));
    const std::size_t at = h->find(search, static_cast<std::size_t>(start));
    return {true, ExprValue(at == std::string::npos ? -1.0 : static_cast<double>(at)), ""};
  }
  if (op == "slice") {
    Result in = arg(0);
    if (!in.ok) return in;
    // Bounds are evaluated before the input's type is checked, so a failing bound hides a wrong
    // input type.
    std::vector<double> bounds;
    for (std::size_t i = 1; i < n.kids.size(); ++i) {
      Result r = arg(i);
      if (!r.ok) return r;
      bounds.push_back(num(r.value));
    }
    const std::string* s = in.value.as_string();
    if (!s)
      return fail(n.key, "Expected first argument to be of type array or string, but found " + type_name(in.value) +
                             " instead.");
    const double length = static_cast<double>(s->size());
    // Turns a bound into an offset from 0 to the length. Negative bounds count from the end: for
    // "abc", -1 becomes 2, -5 becomes 0 and 10 becomes 3. Fractions are cut off and NaN counts as
    // 0.
    auto place = [&](double x) {
      x = std::isnan(x) ? 0 : std::trunc(x);
      if (x < 0) x = std::max(x + length, 0.0);
      return std::min(x, length);
    };
    // A missing end means the end of the text. If the end lies before the start, the max below
    // makes the count 0, so the slice is empty instead of wrapping to a huge size.
    const double start = place(bounds[0]), end = bounds.size() > 1 ? place(bounds[1]) : length;
    return {true,
            ExprValue(s->substr(static_cast<std::size_t>(start),
                                static_cast<std::size_t>(std::max(start, end) - start))),
            ""};
  }
  if (op == "length") {
    Result in = arg(0);
    if (!in.ok) return in;
    // Counts bytes, which equals characters here because the generated texts are plain ASCII.
    if (const std::string* s = in.value.as_string()) return {true, ExprValue(static_cast<double>(s->size())), ""};
    return fail(n.key, "Expected value to be of type string or array, but found " + type_name(in.value) +
                           " instead.");
  }
  // An operator added to the generator but not here fails the test by name instead of passing for
  // a null result.
  ADD_FAILURE() << "model lacks " << op;
  return {};
}

// ---- Generation -------------------------------------------------------

const std::vector<std::string> kKeys = {"a", "b", "c", "d"};
// Texts that take different paths through text_to_number, as well as plain words. Keep quotes and
// backslashes out: quote() and json_text() do not escape.
const std::vector<std::string> kTexts = {"", "1", "x", "abc", "true", "0x1A", " 2 ", "1e3", "-0", "inf", "2.5",
                                         "B", "Infinity", "a1b"};
// Finite values only, since these are written as JSON numbers. NaN and infinities come in through
// operators such as division, or through feature properties.
const std::vector<double> kNumbers = {0, 1, 2, -1, 0.5, 2.5, -2.5, 3, 10, 100, 0.1, 7, -7};

std::string quote(const std::string& s) { return "\"" + s + "\""; }
std::string num_json(double x) { return number_to_string(x); }

// Builds a random well-typed tree together with its JSON text. The methods for operators call gen
// or gen_raw for their operands with a smaller depth, which ends the recursion. Each node must
// carry the key and static type that the real parser would give it, or errors and assertions will
// not line up.
class Gen {
 public:
  explicit Gen(unsigned seed) : rng_(seed) {}

  // Uniform from 0 to n - 1, so n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < percent; }

  // A node for a place expecting `expected` ('0' none), aiming at type `t`;
  // `raw` allows a bare "get" (type value) here.
  Node gen(const std::string& key, char expected, char t, int depth, bool omit = false, bool raw = true) {
    // gen_raw returns type `t` or value. adapt then adds the assertion that a typed place needs,
    // unless `omit` leaves that to the caller.
    Node n = gen_raw(key, expected, t, depth, raw);
    return adapt(std::move(n), expected, omit);
  }

  // The parser's assertion around a value-typed node in a typed place.
  static Node adapt(Node n, char expected, bool omit) {
    // Nodes that already have a static type, and places that accept any value, need no check at
    // run time.
    if (omit || n.type != 'V' || (expected != 'N' && expected != 'S' && expected != 'B')) return n;
    Node w;
    w.op = "assert";
    w.key = n.key;
    w.type = expected;
    // The text stays that of the inner node, because the parser adds this assertion without any
    // syntax for it. It must be copied before the node is moved away.
    w.json = n.json;
    w.kids.push_back(std::move(n));
    return w;
  }

  // A literal of type `t`, where anything other than 'N' or 'S' gives a boolean.
  Node leaf(const std::string& key, char t) {
    Node n;
    n.op = "literal";
    n.key = key;
    n.type = t;
    if (t == 'N') {
      const double x = kNumbers[pick(static_cast<int>(kNumbers.size()))];
      n.lit = ExprValue(x);
      n.json = num_json(x);
    } else if (t == 'S') {
      const std::string& s = kTexts[pick(static_cast<int>(kTexts.size()))];
      n.lit = ExprValue(s);
      n.json = quote(s);
    } else {
      const bool b = chance(50);
      n.lit = ExprValue(b);
      n.json = b ? "true" : "false";
    }
    return n;
  }

  Node get(const std::string& key) {
    Node n;
    n.op = "get";
    n.key = key;
    // A property's type is unknown until a feature is read, so the node is value-typed whatever
    // type the caller aimed at.
    n.type = 'V';
    n.name = kKeys[pick(4)];
    n.json = "[\"get\", " + quote(n.name) + "]";
    return n;
  }

  static std::string sub(const std::string& key, std::size_t i) { return key + "[" + std::to_string(i) + "]"; }

  // Builds an operator node whose arguments sit at indices 1.. in order.
  Node call(const std::string& key, const std::string& op, char type, std::vector<Node> kids) {
    Node n;
    n.op = op;
    n.key = key;
    n.type = type;
    n.json = "[" + quote(op);
    // The operands' texts are joined before `kids` is moved into the node.
    for (const Node& k : kids) n.json += ", " + k.json;
    n.json += "]";
    n.kids = std::move(kids);
    return n;
  }

  char any_type() { return "NSB"[pick(3)]; }

  // Makes a node without adding an assertion around it. Besides the depth limit, one node in five
  // ends its branch early, so trees vary in size. `raw` rules out a bare "get" only at this level,
  // not further down.
  Node gen_raw(const std::string& key, char expected, char t, int depth, bool raw) {
    if (depth <= 0 || chance(20)) {
      if (raw && chance(40)) return get(key);
      return leaf(key, t);
    }
    switch (pick(6)) {
      case 0: return control(key, expected, t, depth);
      case 1:
        if (t == 'N' && chance(40)) return ramp(key, expected, depth);
        break;
      case 2: {
        // An explicit assertion over value candidates.
        const std::string op = t == 'N' ? "number" : t == 'S' ? "string" : "boolean";
        std::vector<Node> kids;
        const int count = 1 + pick(2);
        // Candidates may have any type, so the assertion can skip some of them or fail at run
        // time.
        for (int i = 0; i < count; ++i) kids.push_back(gen(sub(key, i + 1), 'V', any_type(), depth - 1));
        Node n = call(key, op, t, std::move(kids));
        // Changed only after call() has written the type name into the JSON; eval knows all
        // assertions by this one name.
        n.op = "assert";
        return n;
      }
      default: break;
    }
    if (t == 'N') return number_op(key, depth);
    if (t == 'S') return string_op(key, depth);
    return boolean_op(key, depth);
  }

  // Draws 4 to 7 have no branch of their own and fall through to the variadic operators, which
  // makes those the most common.
  Node number_op(const std::string& key, int depth) {
    const int which = pick(10);
    if (which == 0) return call(key, "zoom", 'N', {});
    // Built without an assertion, so a "get" may deliver something other than a text and reach the
    // error in eval.
    if (which == 8) return call(key, "length", 'N', {gen_raw(sub(key, 1), '0', 'S', depth - 1, true)});
    if (which == 9) {
      std::vector<Node> kids{gen(sub(key, 1), 'V', any_type(), depth - 1), haystack(sub(key, 2), depth)};
      if (chance(50)) kids.push_back(gen(sub(key, 3), 'N', 'N', depth - 1));
      return call(key, "index-of", 'N', std::move(kids));
    }
    if (which == 1) {
      std::vector<Node> kids;
      const int count = 1 + pick(2);
      for (int i = 0; i < count; ++i) kids.push_back(gen(sub(key, i + 1), 'V', any_type(), depth - 1));
      return call(key, "to-number", 'N', std::move(kids));
    }
    if (which == 2) {
      static const char* unary[] = {"abs", "round", "floor", "ceil", "sqrt", "ln", "-"};
      return call(key, unary[pick(7)], 'N', {gen(sub(key, 1), 'N', 'N', depth - 1)});
    }
    if (which == 3) {
      static const char* binary[] = {"-", "/", "%", "^"};
      const char* op = binary[pick(4)];
      // Braced lists are evaluated from left to right, so the first operand takes its random draws
      // before the second.
      return call(key, op, 'N', {gen(sub(key, 1), 'N', 'N', depth - 1), gen(sub(key, 2), 'N', 'N', depth - 1)});
    }
    static const char* variadic[] = {"+", "*", "min", "max"};
    const char* op = variadic[pick(4)];
    std::vector<Node> kids;
    // From 0 to 3 operands, which includes the empty forms with their fixed results, such as
    // Infinity for "min".
    const int count = pick(4);
    for (int i = 0; i < count; ++i) kids.push_back(gen(sub(key, i + 1), 'N', 'N', depth - 1));
    return call(key, op, 'N', std::move(kids));
  }

  Node string_op(const std::string& key, int depth) {
    const int which = pick(6);
    if (which == 4) {
      // The input gets no assertion, so a value-typed one stays unchecked until run time.
      std::vector<Node> kids{gen_raw(sub(key, 1), 'V', 'S', depth - 1, true), gen(sub(key, 2), 'N', 'N', depth - 1)};
      if (chance(50)) kids.push_back(gen(sub(key, 3), 'N', 'N', depth - 1));
      // Read before `kids` is moved. A value-typed slice is then wrapped by adapt when its place
      // needs a text.
      const char type = kids[0].type;  // a slice has its input's type
      return call(key, "slice", type, std::move(kids));
    }
    if (which == 0) return call(key, "to-string", 'S', {gen(sub(key, 1), 'V', any_type(), depth - 1)});
    if (which == 1) return call(key, "typeof", 'S', {gen(sub(key, 1), 'V', any_type(), depth - 1)});
    if (which == 2)
      return call(key, chance(50) ? "upcase" : "downcase", 'S', {gen(sub(key, 1), 'S', 'S', depth - 1)});
    std::vector<Node> kids;
    const int count = pick(4);
    for (int i = 0; i < count; ++i) kids.push_back(gen(sub(key, i + 1), 'V', any_type(), depth - 1));
    return call(key, "concat", 'S', std::move(kids));
  }

  Node boolean_op(const std::string& key, int depth) {
    const int which = pick(8);
    if (which == 6)
      return call(key, "in", 'B', {gen(sub(key, 1), 'V', any_type(), depth - 1), haystack(sub(key, 2), depth)});
    if (which == 0) return call(key, "to-boolean", 'B', {gen(sub(key, 1), 'V', any_type(), depth - 1)});
    if (which == 1) return call(key, "!", 'B', {gen(sub(key, 1), 'B', 'B', depth - 1)});
    if (which == 2) {
      // The property name is not an operand, so call() runs with no kids and the JSON is then
      // replaced with one that includes the name.
      Node n = call(key, "has", 'B', {});
      n.name = kKeys[pick(4)];
      n.json = "[\"has\", " + quote(n.name) + "]";
      return n;
    }
    if (which == 3) {
      std::vector<Node> kids;
      const int count = pick(4);
      for (int i = 0; i < count; ++i) kids.push_back(gen(sub(key, i + 1), 'B', 'B', depth - 1));
      return call(key, chance(50) ? "all" : "any", 'B', std::move(kids));
    }
    return comparison(key, depth);
  }

  // Mostly texts; sometimes a number or boolean, which fails at run time.
  Node haystack(const std::string& key, int depth) {
    // Callers pass their own depth, and it is lowered here.
    return gen(key, 'V', chance(80) ? 'S' : any_type(), depth - 1);
  }

  Node comparison(const std::string& key, int depth) {
    static const char* ops[] = {"==", "!=", "<", ">", "<=", ">="};
    const std::string op = ops[pick(6)];
    const bool ordering = op != "==" && op != "!=";
    // Operands are parsed with an expected value: no assertion is added by
    // the core, only the ordering rule below.
    const char t = ordering ? (chance(50) ? 'N' : 'S') : any_type();
    Node lhs = gen_raw(sub(key, 1), 'V', t, depth - 1, true);
    Node rhs = gen_raw(sub(key, 2), 'V', t, depth - 1, true);
    // Two operands with static types must share one; a literal of the left type replaces a right
    // operand that differs.
    if (lhs.type != 'V' && rhs.type != 'V' && lhs.type != rhs.type) rhs = leaf(sub(key, 2), lhs.type);
    // The operands are copied, not moved, because their static types are still read below.
    Node n = call(key, op, 'B', {lhs, rhs});
    // Exactly one side is value-typed. For ["<", ["get", "a"], 2] at the root, "a" is asserted to
    // be a number, and a text there is reported at "expression", not at "expression[1]". Equality
    // takes no assertion, since it accepts any pair of kinds.
    if (ordering && (lhs.type == 'V') != (rhs.type == 'V')) {
      // The value operand is asserted to the other's type, at the
      // comparison's own key.
      Node& v = lhs.type == 'V' ? n.kids[0] : n.kids[1];
      const char other = lhs.type == 'V' ? rhs.type : lhs.type;
      Node w = adapt(v, other, false);
      w.key = key;
      v = w;
    }
    // Read after the wrapping above, when a wrapped operand already has its asserted type. Only a
    // pair of unwrapped values still needs the check at run time.
    n.runtime_check = ordering && n.kids[0].type == 'V' && n.kids[1].type == 'V';
    return n;
  }

  // "case", "match", "coalesce" with output type inference.
  Node control(const std::string& key, char expected, char t, int depth) {
    const bool infer = expected == '0' || expected == 'V';
    // Zero means not settled yet. The first output generated then fixes the type for the later
    // ones, so the outputs must be generated in the parser's order.
    char out = infer ? 0 : expected;
    auto output = [&](const std::string& k, bool omit = false) {
      Node o = gen(k, out ? out : '0', t, depth - 1, omit);
      if (!out) out = o.type;
      return o;
    };
    const int which = pick(3);
    if (which == 0) {
      const int pairs = 1 + pick(2);
      std::vector<Node> kids;
      // Operator arguments count from 1: with two pairs, conditions have the keys [1] and [3],
      // outputs [2] and [4], and the fallback [5].
      for (int i = 0; i < pairs; ++i) {
        kids.push_back(gen(sub(key, 2 * i + 1), 'B', 'B', depth - 1));
        kids.push_back(output(sub(key, 2 * i + 2)));
      }
      kids.push_back(output(sub(key, 2 * pairs + 1)));
      return call(key, "case", out, std::move(kids));
    }
    if (which == 1) {
      std::vector<Node> kids;
      const int count = 1 + pick(3);
      // Candidates go without their own assertion, so that a null from "get" can pass on to the
      // next one instead of failing.
      for (int i = 0; i < count; ++i) kids.push_back(output(sub(key, i + 1), true));
      // With an expected type, a value-typed candidate makes the whole
      // node value-typed (and the caller asserts it).
      bool mixed = false;
      for (const Node& k : kids) mixed |= k.type != expected && expected != '0' && expected != 'V';
      return call(key, "coalesce", mixed ? 'V' : out, std::move(kids));
    }
    // "match": labels at even indices, outputs after them, then the input.
    const char label_type = chance(50) ? 'N' : 'S';
    Node n;
    n.op = "match";
    n.key = key;
    std::vector<std::string> parts;
    std::vector<ExprValue> used;
    const int branches = 1 + pick(3);
    std::vector<Node> outputs;
    std::vector<std::string> label_json;
    for (int b = 0; b < branches; ++b) {
      std::vector<ExprValue> labels;
      std::string lj;
      const int count = 1 + pick(2);
      for (int i = 0; i < count; ++i) {
        ExprValue label;
        // Looks for a label not yet used in any branch. After 20 repeats the label stays null and
        // is skipped below, so a branch may get fewer labels than planned.
        for (int tries = 0; tries < 20; ++tries) {
          label = label_type == 'N' ? ExprValue(static_cast<double>(pick(7) - 2))
                                    : ExprValue(kTexts[pick(static_cast<int>(kTexts.size()))]);
          bool dup = false;
          for (const ExprValue& u : used) dup |= u == label;
          if (!dup) break;
          label = ExprValue();
        }
        if (label.is_null()) continue;
        used.push_back(label);
        labels.push_back(label);
        if (!lj.empty()) lj += ", ";
        lj += label.as_number() ? num_json(*label.as_number()) : quote(*label.as_string());
      }
      // Ends with fewer branches when no fresh label was found. The first branch always gets one,
      // because nothing is used up yet, so a "match" has at least one output.
      if (labels.empty()) break;
      // A single label may be written bare or as a one-element array; the model treats both the
      // same.
      const bool as_array = labels.size() > 1 || chance(30);
      label_json.push_back(as_array ? "[" + lj + "]" : lj);
      n.labels.push_back(labels);
      // Each branch takes two positions after the input, so outputs have the keys [3], [5] and
      // [7]. With two branches the fallback follows at 2 * 2 + 2 = 6.
      outputs.push_back(output(sub(key, 2 * (outputs.size() + 1) + 1)));
    }
    // Aimed at the labels' type but not asserted to it, so a property of another kind can still
    // arrive and take the fallback.
    Node input = gen_raw(sub(key, 1), 'V', label_type, depth - 1, true);
    Node otherwise = output(sub(key, 2 * outputs.size() + 2));
    n.type = out;
    n.json = "[\"match\", " + input.json;
    // The text follows the language's order, with the input first, and must be complete before the
    // outputs are moved into `kids`.
    for (std::size_t b = 0; b < outputs.size(); ++b) n.json += ", " + label_json[b] + ", " + outputs[b].json;
    n.json += ", " + otherwise.json + "]";
    for (Node& o : outputs) n.kids.push_back(std::move(o));
    n.kids.push_back(std::move(input));
    n.kids.push_back(std::move(otherwise));
    return n;
  }

  // Builds a "step" or "interpolate" with one to three outputs, always aiming at numbers.
  Node ramp(const std::string& key, char expected, int depth) {
    const bool step = chance(50);
    Node n;
    n.op = step ? "step" : "interpolate";
    n.key = key;
    const bool exponential = !step && chance(40);
    if (exponential) n.base = chance(50) ? 2 : 0.5;
    // "interpolate" has its curve at index 1, which moves the input to 2.
    const int input_index = step ? 1 : 2;
    Node input = gen(sub(key, input_index), 'N', 'N', depth - 1);
    n.kids.push_back(input);
    n.json = step ? "[\"step\", " + input.json
                  : "[\"interpolate\", " + std::string(exponential ? "[\"exponential\", " + num_json(n.base) + "]"
                                                                    : "[\"linear\"]") +
                        ", " + input.json;
    const int count = 1 + pick(3);
    double stop = -3 + pick(4);
    const bool infer = expected == '0' || expected == 'V';
    char out = infer ? 0 : expected;
    for (int i = 0; i < count; ++i) {
      if (step && i == 0) {
        // The first output of a "step" has no stop in the JSON. A stop of -Infinity stands for it,
        // so stops and outputs stay paired and eval can search both ramps in the same way.
        n.stops.push_back(-INFINITY);
      } else {
        n.stops.push_back(stop);
        n.json += ", " + num_json(stop);
        // Grows by 1, 3.5 or 6, which keeps the stops strictly ascending as the search in eval
        // requires.
        stop += 1 + pick(3) * 2.5;
      }
      // Gives 2, 4, 6 for "step", where the first output directly follows the input, and 4, 6, 8
      // for "interpolate", where a stop precedes each output.
      const std::size_t index = step ? (i == 0 ? 2 : 2 * i + 2) : 2 * i + 4;
      // Interpolate outputs must be typed numbers; a bare "get" first would
      // make the type value, which does not interpolate.
      Node o = gen(sub(key, index), out ? out : '0', 'N', depth - 1, false, step || i > 0 || !infer);
      if (!step && o.type == 'V') o = leaf(sub(key, index), 'N');
      if (!out) out = o.type;
      n.json += ", " + o.json;
      n.kids.push_back(std::move(o));
    }
    if (step && count == 1) {
      // A "step" needs at least one stop pair besides the first output.
      n.stops.push_back(stop);
      Node o = gen(sub(key, 4), out, 'N', depth - 1);
      n.json += ", " + num_json(stop) + ", " + o.json;
      n.kids.push_back(std::move(o));
    }
    n.type = out;
    n.json += "]";
    return n;
  }

 private:
  // The single source of randomness for both the tree and the feature values. Adding or moving one
  // draw changes what every later draw of a seed produces.
  std::mt19937 rng_;
};

// Constant folding: a node reading neither the feature nor the zoom is
// evaluated while parsing; its error is a parse error at its own key.
bool reads_input(const Node& n) {
  if (n.op == "get" || n.op == "has" || n.op == "zoom") return true;
  for (const Node& k : n.kids)
    if (reads_input(k)) return true;
  return false;
}

// The errors folding files, in parse order: "expression{key}: {message}".
std::vector<std::string> fold_errors(const Node& n) {
  std::size_t first = 0;
  if (n.op == "in" || n.op == "index-of" || n.op == "slice") {
    // Their first two arguments are both parsed before either is judged.
    std::vector<std::string> errors = fold_errors(n.kids[0]);
    for (std::string& e : fold_errors(n.kids[1])) errors.push_back(std::move(e));
    if (!errors.empty()) return errors;
    // Arguments after the first two are visited only when those gave no error.
    first = 2;
  }
  // (A "match" keeps its outputs, then its input, then its otherwise.)
  for (std::size_t i = first; i < n.kids.size(); ++i)
    if (auto e = fold_errors(n.kids[i]); !e.empty()) return e;
  if (n.op == "literal" || reads_input(n)) return {};
  // An empty context is enough, because nothing in this subtree reads it.
  Result r = eval(n, Ctx{});
  // Keeps the message after the first ": " and puts this node's own key in front of it.
  if (!r.ok) return {"expression" + n.key + ": " + r.error.substr(r.error.find(": ") + 2)};
  return {};
}

// The full parse error text expected from the library, with several errors joined by "; ", or
// nullopt when the expression should parse.
std::optional<std::string> fold_error(const Node& n) {
  const std::vector<std::string> errors = fold_errors(n);
  if (errors.empty()) return std::nullopt;
  std::string text = "invalid: ";
  for (std::size_t i = 0; i < errors.size(); ++i) text += (i ? "; " : "") + errors[i];
  return text;
}

// Null, boolean, number and text are equally likely, so a property often has a type that the
// expression did not aim at.
ExprValue random_value(Gen& g) {
  switch (g.pick(4)) {
    case 0: return ExprValue();
    case 1: return ExprValue(g.chance(50));
    case 2: {
      // Includes NaN and Infinity, which a JSON literal cannot express; features are filled
      // directly, so they can carry them.
      static const double numbers[] = {0, -0.0, 1, 2.5, -3, NAN, INFINITY, 1e21, 7, 0.5};
      return ExprValue(numbers[g.pick(10)]);
    }
    default: return ExprValue(kTexts[g.pick(static_cast<int>(kTexts.size()))]);
  }
}

std::string show(const Result& r) { return r.ok ? "value " + r.value.to_json() + " (" + type_name(r.value) + ")" : r.error; }

TEST(ExpressionModelTest, RandomExpressionsAgreeWithPlainEvaluator) {
  // Counts the evaluations that agreed, at most six per seed.
  int compared = 0, parse_failures = 0;
  const std::uint64_t seeds = orv::testing::for_each_model_seed(1, 8000, [&](std::uint64_t seed) {
    Gen g(seed);
    const char t = g.any_type();
    // The root has the empty key and no expected type, matching the nullopt given to
    // parse_expression.
    Node root = g.gen("", '0', t, 4);
    auto parsed = parse_expression(json(root.json), std::nullopt);
    const std::optional<std::string> folded = fold_error(root);
    if (!parsed) {
      ++parse_failures;
      // A refused expression is acceptable only if folding predicts exactly this error. "(parses)"
      // appears in the failure message when the model expected no error at all.
      EXPECT_EQ(folded.value_or("(parses)"), parsed.error().to_string()) << "seed " << seed << ": " << root.json;
      return;
    }
    // The opposite case: the library accepted what folding should have refused. The assertion
    // leaves only this seed's lambda.
    ASSERT_FALSE(folded) << "seed " << seed << ": " << root.json << " should fail: " << *folded;
    // Each tree is evaluated six times, the first time without a feature. Properties are drawn
    // even then, but neither side is given them.
    for (int f = 0; f < 6; ++f) {
      Props props;
      for (const std::string& k : kKeys)
        if (g.chance(75)) props[k] = random_value(g);
      static const double zooms[] = {0, 0.5, 3, 5, 10, 12.3, 22};
      Ctx ctx{zooms[g.pick(7)], f == 0 ? nullptr : &props};
      orv_piece_map::mvt::TileFeature feature;
      // Both sides receive the same property values, and `feature` must outlive the evaluation
      // because `ec` only points to it.
      for (const auto& [k, v] : props) feature.properties.emplace(k, v);
      EvaluationContext ec;
      ec.zoom = ctx.zoom;
      ec.feature = f == 0 ? nullptr : &feature;
      const EvalResult got = evaluate(*parsed->expression, ec);
      const Result want = eval(root, ctx);
      // Brings the library's result into the model's shape, so that values can be compared with
      // same() and errors as complete texts.
      Result have = got ? Result{true, *got, ""} : Result{false, {}, got.error().to_string()};
      const bool agree = want.ok == have.ok && (want.ok ? same(want.value, have.value) : want.error == have.error);
      std::string feature_text;
      for (const auto& [k, v] : props) feature_text += k + "=" + v.to_json() + " ";
      EXPECT_TRUE(agree) << "seed " << seed << ": " << root.json << "\n  feature: " << (f == 0 ? "none" : feature_text)
                         << " zoom " << ctx.zoom << "\n  want " << show(want) << "\n  got  " << show(have);
      // One mismatch per seed is enough; further features would mostly repeat it.
      if (!agree) break;
      ++compared;
    }
  });
  // Guards against a generator whose output hardly tests anything. On average more than three of
  // the six evaluations per seed must be compared, and fewer than a quarter of the seeds may fail
  // to parse: for 8000 seeds, over 24000 and under 2000.
  if (orv::testing::seeds_tell_shares(seeds)) {
    EXPECT_GT(compared, static_cast<int>(seeds) * 3);
    EXPECT_LT(parse_failures, static_cast<int>(seeds / 4));
  }
}

}  // namespace
}  // namespace expression_model
