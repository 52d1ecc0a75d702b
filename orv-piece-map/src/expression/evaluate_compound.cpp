// The compound operators, by op code: feature and state reads, arithmetic,
// logic, texts and colour constructors.

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "evaluator.hpp"
#include "orv/base/quotient.hpp"
#include "orv/piece_map/expression/list_ops.hpp"
#include "unicode.hpp"

namespace orv_piece_map::expression {

namespace {

// Evaluates the operators that share one node type and are told apart by a numeric op code. A
// single switch picks the operator; small helpers ahead of it read arguments as numbers or texts
// and pass on the first error. Small results are stored with put, while texts, arrays and objects
// go through build so that their size is counted. Reads of feature data can instead return a
// pointer to the value where it already lives, so the evaluation context has to outlive the
// result.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Returns a pointer into the map, or nullptr for a missing key. A key stored with a null value
// still gives a pointer, which is how "has" can tell the two apart.
const ExprValue* lookup(const PropertyMap& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// The operators index args without checking its size, so the node must already carry as many
// arguments as its op code reads.
ValueRef Evaluator::node(const Expr& e, const node::Compound& n, ExprValue& out) {
  const auto& args = n.args;
  // The number reading of argument i.
  double x[2] = {0, 0};
  // Fills x from the first count arguments, in order. The result is reversed from the usual:
  // nullopt means success and a value is the error to return. count may be at most 2, the size of
  // x. Each storage lasts for one turn of the loop, which is enough because only a double is kept.
  const auto numbers = [&](std::size_t count) -> std::optional<std::unexpected<ExprError>> {
    for (std::size_t i = 0; i < count; ++i) {
      ExprValue storage;
      auto v = eval(*args[i], storage);
      if (!v) return std::unexpected(std::move(v.error()));
      x[i] = (*v)->as_number_or_nan();
    }
    return std::nullopt;
  };
  const auto unary = [&](auto f) -> ValueRef {
    if (auto err = numbers(1)) return *err;
    return put(out, static_cast<double>(f(x[0])));
  };
  const auto binary = [&](auto f) -> ValueRef {
    if (auto err = numbers(2)) return *err;
    return put(out, static_cast<double>(f(x[0], x[1])));
  };
  // Returns an owned copy, because the value may sit in the local storage that ends with this
  // call. Values that are not strings are converted with to_string.
  const auto text_of = [&](std::size_t i) -> std::expected<std::string, ExprError> {
    ExprValue storage;
    auto v = eval(*args[i], storage);
    if (!v) return std::unexpected(std::move(v.error()));
    if (const std::string* s = (*v)->as_string()) return *s;
    return (*v)->to_string();
  };
  const EvaluationContext& ctx = context();

  switch (n.op) {
    case 0: {  // error
      // If the message itself fails to evaluate, that error is returned in place of the one being
      // raised.
      auto message = text_of(0);
      if (!message) return std::unexpected(std::move(message.error()));
      return fail(e, std::move(*message));
    }
    case 1: {  // typeof
      ORV_EVAL(v, *args[0]);
      // The type of an array depends on its items, so the walk over them is counted as work first.
      if (!charge_items(v)) return too_complex(e);
      return build(e, out, v.type_of().to_string());
    }
    case 2: {  // to-rgba
      ORV_EVAL(v, *args[0]);
      // A value that is not a colour is read as a default Color. Channels are scaled from 0..1 to
      // 0..255, so 0.5 becomes 127.5, while alpha keeps its 0..1 scale.
      const Color c = v.as_color() ? *v.as_color() : Color{};
      return build(e, out, ExprValue::Array{c.r * 255, c.g * 255, c.b * 255, c.a});
    }
    case 3:
    case 4: {  // rgb, rgba
      // The preset 1 is the alpha for rgb, whose three arguments leave the fourth place untouched.
      // The array limits both operators to four arguments.
      double c[4] = {0, 0, 0, 1};
      for (std::size_t i = 0; i < args.size(); ++i) {
        ORV_EVAL(v, *args[i]);
        c[i] = v.as_number_or_nan();
      }
      // The range check sees the channels as written, before they are divided by 255 for storage.
      if (auto message = validate_rgba(c[0], c[1], c[2], c[3])) return fail(e, std::move(*message));
      return put(out, Color{c[0] / 255, c[1] / 255, c[2] / 255, c[3]});
    }
    case 5:
    case 6: {  // has, get
      // Keys are nearly always literal strings: read them in place.
      std::optional<std::expected<std::string, ExprError>> computed;
      const std::string* key = nullptr;
      // A literal key is borrowed from the expression tree without a copy. Any other key,
      // including a literal that is not a string, is turned into text held by computed, which must
      // live as long as key is used.
      if (const auto* literal = args[0]->as<node::Literal>()) key = literal->value.as_string();
      if (!key) {
        computed = text_of(0);
        if (!*computed) return std::unexpected(std::move(computed->error()));
        key = &**computed;
      }
      const ExprValue* found = nullptr;
      ExprValue object_storage;
      const ExprValue* object = nullptr;
      // With two arguments the second is the object to search, and the feature is not consulted.
      // If that value is not an object, found stays null, so "has" gives false and "get" gives
      // null.
      if (args.size() == 2) {
        auto v = eval(*args[1], object_storage);
        if (!v) return v;
        object = *v;
        if (const auto* members = object->as_object()) found = lookup(*members, *key);
      } else if (ctx.feature) {
        found = ctx.feature->properties.find(*key);
      }
      if (n.op == 5) return put(out, found != nullptr);
      if (!found) return null();
      // A member of an object built here is copied out before its storage goes.
      if (object == &object_storage) return build(e, out, *found);
      return found;
    }
    case 7: {  // feature-state
      auto key = text_of(0);
      if (!key) return std::unexpected(std::move(key.error()));
      // A missing state map and a missing key both give null, not an error.
      const ExprValue* found = ctx.feature_state ? lookup(*ctx.feature_state, *key) : nullptr;
      return found ? found : null();
    }
    case 8:  // properties
    {
      ExprValue::Object members;
      // All properties are copied into a new object; without a feature the object is empty.
      if (ctx.feature)
        for (const auto& [key, value] : ctx.feature->properties) members.emplace(key, value);
      return build(e, out, std::move(members));
    }
    case 9:  // geometry-type
      if (!ctx.feature) return null();
      return build(e, out, std::string(mvt::geometry_type_name(ctx.feature->type)));
    case 10:  // id
      if (!ctx.feature || !ctx.feature->id) return null();
      // Points at the id inside the feature, so nothing is copied.
      return &*ctx.feature->id;
    case 11: return put(out, ctx.zoom);
    case 12:
    case 13:
    case 31:
    case 32: {  // +, *, min, max
      // The sum starts at -0.0 because that changes no addend: -0.0 + -0.0 stays -0.0, while a
      // start of 0.0 would give 0.0. The infinities are the neutral starts for min and max, and
      // are the result when no argument is a number.
      double acc = n.op == 12 ? -0.0 : n.op == 13 ? 1.0 : n.op == 31 ? kInf : -kInf;
      for (const auto& arg : args) {
        ORV_EVAL(v, *arg);
        const double y = v.as_number_or_nan();
        // NaN carries through sums and products, but min and max skip it: min of 3, NaN and 5 is
        // 3.
        if (n.op == 12) acc += y;
        else if (n.op == 13) acc *= y;
        else if (!std::isnan(y)) acc = n.op == 31 ? std::min(acc, y) : std::max(acc, y);
      }
      return put(out, acc);
    }
    case 14:  // -
      // One argument means negation, two mean subtraction.
      if (args.size() == 1) return unary([](double a) { return -a; });
      return binary([](double a, double b) { return a - b; });
    case 15: return binary(orv::number::quotient);
    // The result takes the sign of the dividend, so -5 and 3 give -2; a divisor of 0 gives NaN.
    case 16: return binary([](double a, double b) { return std::fmod(a, b); });
    case 17: return put(out, 0.6931471805599453);
    case 18: return put(out, 3.141592653589793);
    case 19: return put(out, 2.718281828459045);
    case 20: return binary([](double a, double b) { return std::pow(a, b); });
    case 21: return unary([](double a) { return std::sqrt(a); });
    // The language defines log10 and log2 through ln, and their results
    // differ from std::log10 (log10(1000) is 2.9999999999999996).
    case 22: return unary([](double a) { return std::log(a) / 2.302585092994046; });
    case 23: return unary([](double a) { return std::log(a); });
    case 24: return unary([](double a) { return std::log(a) / 0.6931471805599453; });
    case 25: return unary([](double a) { return std::sin(a); });
    case 26: return unary([](double a) { return std::cos(a); });
    case 27: return unary([](double a) { return std::tan(a); });
    case 28: return unary([](double a) { return std::asin(a); });
    case 29: return unary([](double a) { return std::acos(a); });
    case 30: return unary([](double a) { return std::atan(a); });
    case 33: return unary([](double a) { return std::fabs(a); });
    case 34: return unary([](double a) { return std::round(a); });  // halves away from zero
    case 35: return unary([](double a) { return std::floor(a); });
    case 36: return unary([](double a) { return std::ceil(a); });
    case 37:
    case 38: {  // all, any
      // want is the truth value that settles the answer early: false for "all", true for "any".
      // Later arguments are then not evaluated, so their errors do not appear. With no arguments
      // "all" is true and "any" is false.
      const bool want = n.op == 38;
      for (const auto& arg : args) {
        ORV_EVAL(v, *arg);
        if (is_truthy(v) == want) return put(out, want);
      }
      return put(out, !want);
    }
    case 39: {  // !
      ORV_EVAL(v, *args[0]);
      return put(out, !is_truthy(v));
    }
    case 40:
    case 41: {  // upcase, downcase
      auto text = text_of(0);
      if (!text) return std::unexpected(std::move(text.error()));
      return build(e, out, n.op == 40 ? unicode::to_upper(*text) : unicode::to_lower(*text));
    }
    case 42: {  // concat
      std::string text;
      for (const auto& arg : args) {
        ORV_EVAL(v, *arg);
        // Counted before appending, so a text doubled at each level stops
        // at the bound instead of after it.
        if (const std::string* s = v.as_string()) {
          // The running sum in charge covers the whole evaluation, so nested concats add up
          // against the same bound.
          if (!charge(s->size())) return too_complex(e);
          text += *s;
        } else {
          std::string piece = v.to_string();
          if (!charge(piece.size())) return too_complex(e);
          text += piece;
        }
      }
      return build(e, out, std::move(text));
    }
    case 43: {  // split
      auto text = text_of(0);
      if (!text) return std::unexpected(std::move(text.error()));
      auto separator = text_of(1);
      if (!separator) return std::unexpected(std::move(separator.error()));
      // Counted before splitting as if every byte became an item of its own, since each item costs
      // a whole ExprValue however short its text is.
      if (!charge(text->size() * sizeof(ExprValue))) return too_complex(e);
      return build(e, out, separator->empty() ? split_characters(*text) : split_pieces(*text, *separator));
    }
    case 44: {  // join
      ORV_EVAL(v, *args[0]);
      auto separator = text_of(1);
      if (!separator) return std::unexpected(std::move(separator.error()));
      std::string text;
      // A first argument that is not an array gives an empty text.
      if (const auto* items = v.as_array()) {
        const std::vector<std::string> texts = join_item_texts(*items);
        for (std::size_t i = 0; i < texts.size(); ++i) {
          // The separator is charged for every item although the first gets none: "a" and "b"
          // joined with ", " charge 6 bytes and write 4.
          if (!charge(texts[i].size() + separator->size())) return too_complex(e);
          if (i) text += *separator;
          text += texts[i];
        }
      }
      return build(e, out, std::move(text));
    }
    default: return fail(e, fmt::format("Unknown operator code {}.", n.op));
  }
}

}  // namespace orv_piece_map::expression
