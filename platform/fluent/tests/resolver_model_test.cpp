// Random messages and terms that refer to each other, to variables of each
// kind and to a function, with selects on plural categories, exact numbers
// and strings, formatted in each shipped language and compared with a plain
// model: a term sees only its own arguments, what cannot be resolved shows
// as its fallback text, a pattern met again while it is being formatted
// shows "{???}", and only variables and function results are isolated, and
// only in patterns of more than one element.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/testing/model_seeds.hpp"

namespace orv::fluent::resolver_model {
namespace {

// First strong isolate and pop directional isolate. Text between the pair gets a direction of its
// own, so right-to-left arguments do not reorder the words around them.
constexpr std::string_view kFsi = "\u2068";
constexpr std::string_view kPdi = "\u2069";

// The types are recursive: a pattern holds elements, an element holds variants, and a variant
// holds a pattern. A vector may name an incomplete type as long as the type is complete before its
// members are used, so the order of these declarations matters.
struct ModelElement;
using ModelPattern = std::vector<ModelElement>;

struct ModelVariant {
  // Numbers are kept as text too: a key that starts with a digit is compared as a number, any
  // other as text or as a plural category.
  std::string key;
  bool is_default = false;
  ModelPattern value;
};

// What name means depends on kind. A term's name has no dash here, while its entry id has one, so
// every lookup of a term has to put "-" in front.
struct ModelElement {
  enum class Kind { text, variable, message, term, function, select } kind;
  std::string name;                       // text, variable, message or term id, selector variable
  std::optional<std::string> attribute;   // of a message
  std::map<std::string, std::string> args;  // a term reference's string arguments
  // Filled for a select alone, with distinct keys and exactly one default.
  std::vector<ModelVariant> variants;
};

struct ModelEntry {
  std::string id;  // "m0", "-t1"
  ModelPattern value;
  std::optional<ModelPattern> attribute;  // ".attr"
};

using ArgValue = std::variant<std::string, double>;
using ModelArgs = std::map<std::string, ArgValue>;

// --- printing -------------------------------------------------------------------

std::string print(const ModelPattern& pattern);

// Writes the element as Fluent source. Text goes out unescaped, so a word with a brace in it would
// change the structure of the message.
std::string print(const ModelElement& e) {
  using Kind = ModelElement::Kind;
  switch (e.kind) {
    case Kind::text: return e.name;
    case Kind::variable: return "{ $" + e.name + " }";
    case Kind::message: return "{ " + e.name + (e.attribute ? "." + *e.attribute : "") + " }";
    case Kind::term: {
      std::string out = "{ -" + e.name;
      if (!e.args.empty()) {
        out += "(";
        // Each argument is followed by a comma, the last one too: { -t0(g: "a", ) }. The parser
        // has to accept that trailing comma.
        for (const auto& [name, value] : e.args) out += name + ": \"" + value + "\", ";
        out += ")";
      }
      return out + " }";
    }
    case Kind::function: return "{ FN($" + e.name + ") }";
    case Kind::select: {
      std::string out = "{ $" + e.name + " ->\n";
      // Each variant starts on a line of its own, and only the default has a star: a select on $n
      // with keys 0 and one gives "{ $n ->", "  [0] a", " *[one] b" and "}".
      for (const ModelVariant& v : e.variants) out += std::string(v.is_default ? " *[" : "  [") + v.key + "] " + print(v.value) + "\n";
      return out + "}";
    }
  }
  return {};
}

std::string print(const ModelPattern& pattern) {
  std::string out;
  for (const ModelElement& e : pattern) out += print(e);
  return out;
}

// --- the model ------------------------------------------------------------------

// Integers below a million and 1.5, as the shipped languages' plural rules
// put them.
std::string plural_category(const std::string& language, double n) {
  // Whether n is whole has to be known apart from i: 1.5 truncates to 1, and without this check
  // English would call it "one".
  const bool whole = n == static_cast<long long>(n);
  const long long i = static_cast<long long>(n);
  // French goes by the integer part alone, so 0, 1 and 1.5 are all "one".
  if (language == "fr") return i == 0 || i == 1 ? "one" : "other";
  if (language == "ar") {
    if (!whole) return "other";
    if (i == 0) return "zero";
    if (i == 1) return "one";
    if (i == 2) return "two";
    // Arabic goes by the last two digits from here on: 103 gives 3, "few"; 111 gives 11 and 21
    // stays 21, both "many"; 100 gives 0 and falls through to "other".
    if (i % 100 >= 3 && i % 100 <= 10) return "few";
    if (i % 100 >= 11) return "many";
    return "other";
  }
  if (language == "ja" || language == "zh" || language == "ko") return "other";
  return whole && i == 1 ? "one" : "other";  // en, de, es
}

// Handles just the numbers that args() draws: whole ones and 1.5. Another fraction would be cut to
// its integer part, and a number of four digits or more could differ from the bundle by a grouping
// mark.
std::string shown(const ArgValue& value) {
  if (auto* text = std::get_if<std::string>(&value)) return *text;
  return std::get<double>(value) == 1.5 ? "1.5" : std::to_string(static_cast<long long>(std::get<double>(value)));
}

// Formats by direct recursion over the generated entries. It stores pointers to their patterns, so
// the vector passed in must outlive the model and must not change meanwhile.
class Model {
 public:
  Model(const std::vector<ModelEntry>& entries, std::string language) : language_(std::move(language)) {
    for (const ModelEntry& entry : entries) {
      patterns_.emplace(entry.id, &entry.value);
      if (entry.attribute) patterns_.emplace(entry.id + ".attr", &*entry.attribute);
    }
  }

  // Empty when more placeables would be written than the resolver allows.
  std::optional<std::string> format(const std::string& key, const ModelArgs& args) {
    // Both fields belong to one call of format; a count left over from the key before would make
    // later keys look too large.
    placeables_ = 0;
    travelled_.clear();
    std::string out = write(key, args, false);
    // The count is read only after all the text is written: 100 placeables still give a text, 101
    // give none. The recursion ends without the cap, because a key cannot be entered again while
    // it is open and there are finitely many keys.
    if (placeables_ > 100) return std::nullopt;
    return out;
  }

 private:
  std::string write(const std::string& key, const ModelArgs& args, bool in_term) {
    if (std::find(travelled_.begin(), travelled_.end(), key) != travelled_.end()) return "{???}";
    travelled_.push_back(key);
    const ModelPattern& pattern = *patterns_.at(key);
    std::string out = write(pattern, args, in_term);
    // The list is a stack of open patterns, not a record of all seen. Without this pop, "{ m1 }{
    // m1 }" would show the second reference as a cycle.
    travelled_.pop_back();
    return out;
  }

  std::string write(const ModelPattern& pattern, const ModelArgs& args, bool in_term) {
    using Kind = ModelElement::Kind;
    std::string out;
    for (const ModelElement& e : pattern) {
      if (e.kind == Kind::text) {
        out += e.name;
        continue;
      }
      // Text costs nothing. A select costs one, plus whatever stands in the variant chosen.
      ++placeables_;
      // The size is that of the innermost pattern: a lone variable inside a variant gets no marks
      // even when the select stands among other elements. The marks depend on the kind only, so a
      // fallback such as {$u} is wrapped as well.
      const bool isolate = pattern.size() > 1 && (e.kind == Kind::variable || e.kind == Kind::function);
      if (isolate) out += kFsi;
      auto arg = args.find(e.name);
      switch (e.kind) {
        case Kind::variable: out += arg != args.end() ? shown(arg->second) : "{$" + e.name + "}"; break;
        // FN hands back its argument, so a value shows as the variable itself would. The fallback
        // names the function without its argument.
        case Kind::function: out += arg != args.end() ? shown(arg->second) : "{FN()}"; break;
        case Kind::message: {
          std::string key = e.name + (e.attribute ? "." + *e.attribute : "");
          // A message gets the arguments of whoever refers to it; reached from within a term, it
          // sees the term's arguments and not the caller's.
          out += patterns_.contains(key) ? write(key, args, in_term) : "{" + key + "}";
          break;
        }
        case Kind::term: {
          // The caller's arguments are replaced as a whole, even when the reference passes none.
          ModelArgs own(e.args.begin(), e.args.end());
          out += patterns_.contains("-" + e.name) ? write("-" + e.name, own, true) : "{-" + e.name + "}";
          break;
        }
        case Kind::select: out += write(choose(e, arg == args.end() ? nullptr : &arg->second), args, in_term); break;
        default: break;
      }
      if (isolate) out += kPdi;
    }
    return out;
  }

  // An exact key wins wherever it stands; then a plural category; then the
  // default.
  const ModelPattern& choose(const ModelElement& select, const ArgValue* value) {
    const ModelVariant* fallback = nullptr;
    const ModelVariant* by_category = nullptr;
    for (const ModelVariant& v : select.variants) {
      // Noted before the value is looked at, so a select on a missing variable still ends at its
      // default.
      if (v.is_default) fallback = &v;
      if (!value) continue;
      // Text is compared with the key as written. This agrees with the bundle because no generated
      // text looks like a number; the bundle does not match the text "1" to the key [1].
      if (auto* text = std::get_if<std::string>(value); text && *text == v.key) return v.value;
      if (auto* n = std::get_if<double>(value)) {
        // The digit test keeps names away from std::stod, which throws on "one".
        if (std::isdigit(static_cast<unsigned char>(v.key[0])) && std::stod(v.key) == *n) return v.value;
        // Remembered instead of returned, since an exact key may still follow: for 1 in English,
        // [one] before [1] must yield [1].
        if (!by_category && plural_category(language_, *n) == v.key) by_category = &v;
      }
    }
    // Without a default among the variants this would dereference null; the generator marks one in
    // each select.
    return (by_category ? by_category : fallback)->value;
  }

  std::string language_;
  std::map<std::string, const ModelPattern*> patterns_;
  std::vector<std::string> travelled_;
  int placeables_ = 0;
};

// --- the generator --------------------------------------------------------------

class Generator {
 public:
  explicit Generator(unsigned seed) : rng_(seed) {}
  // A remainder of the engine's output gives the same draw with every standard library, which the
  // standard distributions do not promise. The order of draws is part of a seed's meaning: adding
  // or moving one changes the cases of all seeds. n must not be zero.
  unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

  ModelPattern pattern(int depth, bool in_term) {
    // "[x]" and "*" would read as variant syntax at the start of a line. Printing never puts a
    // text there: it follows "= ", "] " or another element.
    static const char* const kWords[] = {"a", "b-c", "[x]", "\u00E9t\u00E9", "\u0645\u0631\u062D\u0628\u0627", "*", "1."};
    static const char* const kVariables[] = {"s", "n", "g", "u"};  // $u is never passed
    ModelPattern out;
    // Draws one to three elements. Joining adjacent texts can leave fewer, and it has to happen
    // here because the model decides on isolation by the number of elements the parser will see.
    for (unsigned n = 1 + pick(3); n > 0; --n) {
      ModelElement e{ModelElement::Kind::text, {}, {}, {}, {}};
      // Selects can be drawn at depths 0 and 1 and not at 2, so they nest at most two deep and
      // generation ends.
      switch (pick(depth > 1 ? 5 : 6)) {
        case 0: e.name = kWords[pick(std::size(kWords))]; break;
        case 1: e.kind = ModelElement::Kind::variable, e.name = kVariables[pick(4)]; break;
        case 2: e.kind = ModelElement::Kind::function, e.name = kVariables[pick(4)]; break;
        case 3:
          e.kind = ModelElement::Kind::message, e.name = fmt::format("m{}", pick(5));  // m4 is missing
          // The attribute may be one its message lacks, which brings out fallbacks such as
          // {m1.attr}.
          if (pick(3) == 0) e.attribute = "attr";
          break;
        case 4:
          e.kind = ModelElement::Kind::term, e.name = fmt::format("t{}", pick(3));  // t2 is missing
          if (pick(2)) e.args["g"] = pick(2) ? "a" : "b";
          if (pick(3) == 0) e.args["s"] = "term-s";
          break;
        default: {
          static const char* const kKeys[] = {"zero", "one", "two", "few", "many", "other", "0", "1", "3", "a", "b"};
          // References pass terms nothing but g and s, so half of the selects in a term are
          // steered to g; otherwise most would fall to their default.
          e.kind = ModelElement::Kind::select, e.name = in_term && pick(2) ? "g" : kVariables[pick(4)];
          std::vector<std::string> keys;
          for (unsigned k = 1 + pick(4); k > 0; --k) {
            std::string key = kKeys[pick(std::size(kKeys))];
            // Repeated keys are dropped, so no two variants compete for one value. The first draw
            // is always kept, so the list is not empty when the default is picked.
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
          }
          const unsigned default_at = pick(static_cast<unsigned>(keys.size()));
          for (std::size_t k = 0; k < keys.size(); ++k)
            e.variants.push_back({keys[k], k == default_at, pattern(depth + 1, in_term)});
        }
      }
      // Adjacent texts are one element.
      if (e.kind == ModelElement::Kind::text && !out.empty() && out.back().kind == ModelElement::Kind::text)
        out.back().name += " " + e.name;
      else out.push_back(std::move(e));
    }
    return out;
  }

  // Messages and terms may refer to each other and to themselves, so cycles come up by chance.
  // Terms get no attributes.
  std::vector<ModelEntry> entries() {
    std::vector<ModelEntry> out;
    for (int i = 0; i < 4; ++i) {
      ModelEntry entry{fmt::format("m{}", i), pattern(0, false), std::nullopt};
      if (pick(2)) entry.attribute = pattern(0, false);
      out.push_back(std::move(entry));
    }
    for (int i = 0; i < 2; ++i) out.push_back({fmt::format("-t{}", i), pattern(0, true), std::nullopt});
    return out;
  }

  ModelArgs args() {
    // The whole numbers reach all six Arabic categories, and 1.5 tells a language that looks at
    // the integer part from one that needs a whole number.
    static const double kNumbers[] = {0, 1, 2, 3, 5, 11, 21, 100, 103, 111, 1.5};
    // "one" as text equals the key [one] without being a number, and the last word is Hebrew,
    // written right to left.
    static const char* const kTexts[] = {"a", "b", "one", "\u05E9\u05DC\u05D5\u05DD"};
    ModelArgs out;
    for (const char* name : {"s", "n", "g"}) {
      if (pick(5) == 0) continue;  // left out
      if (pick(2)) out[name] = kNumbers[pick(std::size(kNumbers))];
      else out[name] = std::string(kTexts[pick(std::size(kTexts))]);
    }
    return out;
  }

 private:
  std::mt19937_64 rng_;
};

TEST(FluentResolverModel, RandomMessagesFormatAsThePlainModelSays) {
  static const char* const kLanguages[] = {"en", "fr", "es", "de", "ja", "zh", "ar", "ko"};
  unsigned compared = 0;
  const std::uint64_t seeds = orv::testing::for_each_model_seed(1, 1500, [&](std::uint64_t seed) {
    Generator g(seed);
    const std::vector<ModelEntry> entries = g.entries();
    std::string ftl;
    for (const ModelEntry& entry : entries) {
      ftl += entry.id + " = " + print(entry.value) + "\n";
      if (entry.attribute) ftl += "    .attr = " + print(*entry.attribute) + "\n";
    }
    // The seed alone settles the language, so consecutive seeds go through all eight in turn.
    const std::string language = kLanguages[seed % std::size(kLanguages)];
    Bundle bundle(language);
    auto resource = std::make_shared<Resource>(parse_resource(ftl));
    // The message part is evaluated only on failure, so errors[0] is not touched when the list is
    // empty. The assertion returns from the lambda, not from the test.
    ASSERT_TRUE(resource->errors.empty()) << ftl << resource->errors[0].message;
    bundle.add_resource(resource);
    // A variable that was not passed arrives as none and becomes an error, for which the bundle
    // shows {FN()}, as the model does.
    bundle.add_function("FN", [](std::span<const FluentValue> positional, const FluentArgs&) {
      return positional.empty() || positional[0].is_none() ? FluentValue::error() : positional[0];
    });
    Model model(entries, language);
    const ModelArgs model_args = g.args();
    FluentArgs args;
    for (const auto& [name, value] : model_args)
      std::visit([&](const auto& v) { args.set(name, FluentValue(v)); }, value);
    for (const ModelEntry& entry : entries) {
      if (entry.id.starts_with("-")) continue;
      for (const std::string& key : {entry.id, entry.id + ".attr"}) {
        const Pattern* pattern = bundle.find_pattern(key);
        // An attribute must be found exactly when the entry has one. Parser and generator are
        // checked against each other here before any text is compared.
        ASSERT_EQ(pattern != nullptr, key == entry.id || entry.attribute.has_value()) << key;
        if (!pattern) continue;
        std::optional<std::string> expected = model.format(key, model_args);
        if (!expected) continue;  // past the expansion cap
        std::vector<FluentError> errors;
        ASSERT_EQ(bundle.format_pattern(*pattern, &args, errors), *expected)
            << "seed " << seed << " " << language << " " << key << "\n" << ftl;
        ++compared;
      }
    }
  });
  // The cap leaves most texts to compare.
  if (orv::testing::seeds_tell_shares(seeds)) {
    // A seed has four messages and on average two attributes, so about six keys. If more than half
    // of them passed the cap, the comparison would prove little.
    EXPECT_GT(compared, seeds * 3);
  }
}

}  // namespace
}  // namespace orv::fluent::resolver_model
