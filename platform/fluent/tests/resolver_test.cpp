/*
 * Parses short Fluent sources into bundles and checks the text and the errors that come out for
 * given arguments. Most tests build a bundle with make_bundle and then call format, which finds a
 * message or attribute by its key and returns the text together with the errors of that one call.
 * The tests of references, fallbacks and isolation share the source in kMessages, while the others
 * write their own to keep the case in view. Two tests need no bundle and check values and argument
 * lists directly. The later ones check limits: how far references may expand, how much a call may
 * copy, and that the memo is not entered twice.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <tuple>

#include "orv/base/panic.hpp"
#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"

namespace orv::fluent {
namespace {

constexpr std::string_view kFsi = "\u2068";
constexpr std::string_view kPdi = "\u2069";

struct Formatted {
  std::string text;
  // In the order reported. Tests read the first for the cause of a fallback and the last for the
  // expansion limit.
  std::vector<FluentError> errors;
};

Formatted format(Bundle& bundle, std::string_view key, const FluentArgs* args = nullptr) {
  const Pattern* pattern = bundle.find_pattern(key);
  // An unknown key yields a text that no case expects and no errors, so a check has to compare the
  // text and not just the errors.
  if (!pattern) return {"<missing>", {}};
  Formatted out;
  out.text = bundle.format_pattern(*pattern, args, out.errors);
  return out;
}

// Isolation is off by default so that expected texts can be written without invisible marks. The
// errors that parsing and adding report are dropped here; a test that wants them has to add its
// resource itself.
Bundle make_bundle(std::string_view locale, std::string_view ftl, bool isolating = false) {
  Bundle bundle(locale);
  bundle.set_use_isolating(isolating);
  bundle.add_resource(std::make_shared<Resource>(parse_resource(ftl)));
  return bundle;
}

// Entries may refer to ones defined further down, as term-cycle does to -loop. The names nothing,
// nope and NOPE are left undefined on purpose, only-attrs has attributes but no value, and
// -chooser selects on an attribute of its own that leads back to it. Defining any of these would
// empty the fallback cases.
constexpr std::string_view kMessages = R"(
-brand = Orv
    .gender = feminine
-thing = { $article ->
    [definite] the thing
   *[indefinite] a thing
}
hello = Hello, { $name }!
brand-line = Made with { -brand }
term-args = Take { -thing(article: "definite") }
term-attr = { -brand.gender ->
    [feminine] She
   *[other] It
}
term-sees-no-outer-args = { -thing }
login = Log in
    .placeholder = Email address
ref-attr = Type { login.placeholder }
emails = { $count ->
    [0] No emails
    [one] One email
   *[other] { $count } emails
}
kind = { $kind ->
    [cat] Meow
   *[dog] Woof
}
literal = { 1.50 } and { "text" }
nested = { { $name } }
missing-var = Hi { $who }
missing-var-after-term = { -brand } meets { $who }
missing-msg = See { nothing }
missing-term = Use { -nothing }
missing-attr = { login.nope }
unknown-fn = { NOPE(1) }
cycle-a = A { cycle-b }
cycle-b = B { cycle-a }
self = { self }
term-cycle = { -loop }
-loop = { term-cycle }
selector-cycle = { -chooser }
-chooser = { -chooser.kind ->
   *[plain] Chosen
}
    .kind = { -chooser }
only-attrs =
    .title = Title
ref-only-attrs = { only-attrs }
missing-term-attr = { -brand.nope ->
    [feminine] She
   *[other] It
}
nested-select = { $count ->
    [one] { $kind ->
        [cat] One cat
       *[dog] One dog
    }
   *[other] { $kind ->
        [cat] Cats
       *[dog] Dogs
    }
}
fraction-key = { $count ->
    [1.0] Exactly one
   *[other] Other
}
ref-with-var = Hi. { hello }
)";

TEST(FluentResolver, ResolvesReferencesSelectsAndLiterals) {
  Bundle bundle = make_bundle("en", kMessages);
  FluentArgs args;
  args.set("name", "Ada");
  args.set("kind", "cat");
  // One set of arguments serves all the cases: count 1 and kind "cat" lead nested-select through
  // [one] to "One cat", and the same 1 matches the key [1.0].
  args.set("count", 1.0);
  struct Case {
    std::string_view key;
    std::string_view expected;
  };
  const Case cases[] = {
      {"hello", "Hello, Ada!"},
      {"brand-line", "Made with Orv"},
      {"term-args", "Take the thing"},
      {"term-sees-no-outer-args", "a thing"},  // the left-out $article is none: the default, no error
      {"term-attr", "She"},
      {"login.placeholder", "Email address"},
      {"ref-attr", "Type Email address"},
      {"kind", "Meow"},
      {"literal", "1.50 and text"},
      {"nested", "Ada"},
      {"only-attrs.title", "Title"},
      {"nested-select", "One cat"},
      {"fraction-key", "Exactly one"},  // a number key matches by value, not by how it is written
  };
  for (const auto& c : cases) {
    Formatted out = format(bundle, c.key, &args);
    EXPECT_EQ(out.text, c.expected) << c.key;
    // The message is built only when the check fails, and then the list is not empty, so front()
    // is valid.
    EXPECT_TRUE(out.errors.empty()) << c.key << ": " << out.errors.front().message;
  }
  // The caller's $article is not visible inside the term.
  FluentArgs outer;
  outer.set("article", "definite");
  Formatted hidden = format(bundle, "term-sees-no-outer-args", &outer);
  EXPECT_EQ(hidden.text, "a thing");
  EXPECT_TRUE(hidden.errors.empty());
}

// The smallest custom value: neither text nor number, so that a select has nothing to match it by.
class Stamp final : public CustomValue {
 public:
  std::string format(Memo&) const override { return "stamp"; }
  std::string format_plain() const override { return "stamp"; }
  // The cast yields null for any other class, so a stamp equals each stamp and nothing else.
  bool equals(const CustomValue& other) const override { return dynamic_cast<const Stamp*>(&other); }
  std::string debug_text() const override { return "Stamp"; }
};

TEST(FluentResolver, ShowsAndSelectsEachKindOfArgument) {
  // Text matches a key only by equality, a number by value or by plural
  // category; any other kind takes the default variant.
  Bundle bundle = make_bundle("en", "show = { $v }\npick = { $v ->\n [one] one\n [1] text 1\n *[other] other\n}\n");
  NumberOptions one_fraction_digit;
  // Makes 1 show as "1.0". English puts a number with a visible fraction digit under "other", yet
  // the key [1] still matches, because keys compare the value and not its shown form.
  one_fraction_digit.minimum_fraction_digits = 1;
  struct Case {
    FluentValue value;
    std::string_view shown;
    std::string_view picked;
  };
  // The text "1" takes the default although a key [1] exists: a number key does not match text.
  // The number 1 takes [1] although [one] stands before it. An error value shows the same {$v} as
  // a variable that was not passed.
  const Case cases[] = {
      {FluentValue("one"), "one", "one"},
      {FluentValue("1"), "1", "other"},
      {FluentValue(1.0), "1", "text 1"},
      {FluentValue(FluentNumber{1, one_fraction_digit}), "1.0", "text 1"},
      {FluentValue(std::make_shared<const Stamp>()), "stamp", "other"},
      {FluentValue::error(), "{$v}", "other"},
  };
  for (const auto& c : cases) {
    FluentArgs args;
    args.set("v", c.value);
    EXPECT_EQ(format(bundle, "show", &args).text, c.shown) << c.shown;
    EXPECT_EQ(format(bundle, "pick", &args).text, c.picked) << c.shown;
  }
  // Terms are not messages: no key reaches them.
  Bundle terms = make_bundle("en", "-brand = Orv\n");
  EXPECT_EQ(terms.find_pattern("-brand"), nullptr);
  EXPECT_EQ(terms.find_pattern("brand"), nullptr);
}

// A custom value is compared by its own test, and never equals a value of
// another kind, whichever side it stands on.
TEST(FluentValue, CustomValuesEqualOnlyTheCustomValuesTheyAccept) {
  const FluentValue stamp(std::make_shared<const Stamp>());
  // Two separate objects are compared, so this holds only if equality asks the values and not
  // their addresses.
  EXPECT_EQ(stamp, FluentValue(std::make_shared<const Stamp>()));
  EXPECT_NE(stamp, FluentValue("stamp"));
  EXPECT_NE(FluentValue("stamp"), stamp);
  EXPECT_NE(FluentValue(), stamp);
}

TEST(FluentResolver, SelectsExactNumbersBeforePluralCategories) {
  Bundle bundle = make_bundle("en", kMessages);
  // Zero is "other" in English, so "No emails" can come only from the exact key. The message has
  // no [1], so 1 gets there by its category.
  const std::pair<double, std::string_view> cases[] = {
      {0, "No emails"}, {1, "One email"}, {2, "2 emails"}, {1.5, "1.5 emails"}};
  for (auto [count, expected] : cases) {
    FluentArgs args;
    args.set("count", count);
    EXPECT_EQ(format(bundle, "emails", &args).text, expected) << count;
  }
  FluentArgs shown_with_fraction;
  NumberOptions one_fraction_digit;
  one_fraction_digit.minimum_fraction_digits = 1;
  shown_with_fraction.set("count", FluentNumber{1, one_fraction_digit});
  // With no [1] to match, the category decides, and it follows the shown form: "1.0" is "other",
  // so the plural text is right even for the value 1.
  EXPECT_EQ(format(bundle, "emails", &shown_with_fraction).text, "1.0 emails");

  // An exact key wins wherever it stands: in French 0 is "one" too, and a
  // [0] written after [one] must still be reachable.
  Bundle french =
      make_bundle("fr", "items = { $n ->\n [one] { $n } article\n [0] Aucun article\n *[other] { $n } articles\n}\n");
  const std::pair<double, std::string_view> french_cases[] = {
      {0, "Aucun article"}, {1, "1 article"}, {2, "2 articles"}};
  for (auto [n, expected] : french_cases) {
    FluentArgs args;
    args.set("n", n);
    EXPECT_EQ(format(french, "items", &args).text, expected) << n;
  }
}

TEST(FluentResolver, UsesTheLanguagesPluralRules) {
  constexpr std::string_view kFtl =
      "n = { $n ->\n [zero] zero\n [one] one\n [two] two\n [few] few\n [many] many\n *[other] other\n}\n";
  struct Case {
    std::string_view locale;
    double n;
    std::string_view category;
  };
  // The Arabic rows go by the last two digits, so 100 is "other" and 11 "many". Russian and Polish
  // part at 21: Russian takes numbers that end in 1 but not in 11 as "one", Polish only 1 itself.
  // Both put 1.5 under "other", while French looks at the integer part and says "one".
  const Case cases[] = {
      {"en", 1, "one"},   {"fr", 0, "one"},    {"fr", 1.5, "one"},  {"ja", 1, "other"},
      {"ar", 0, "zero"},  {"ar", 2, "two"},    {"ar", 3, "few"},    {"ar", 11, "many"},
      {"ar", 100, "other"}, {"de", 1, "one"},  {"ko", 1, "other"},
      {"ru", 21, "one"},  {"ru", 22, "few"},   {"ru", 11, "many"},  {"ru", 1.5, "other"},
      {"pl", 1, "one"},   {"pl", 22, "few"},   {"pl", 21, "many"},  {"pl", 1.5, "other"},
      {"not a tag!", 1, "one"},  // an unparsable tag is English
  };
  for (const auto& c : cases) {
    Bundle bundle = make_bundle(c.locale, kFtl);
    FluentArgs args;
    args.set("n", c.n);
    EXPECT_EQ(format(bundle, "n", &args).text, c.category) << c.locale << " " << c.n;
  }
}

TEST(FluentResolver, PercentsSelectByTheWholePercentShown) {
  // A percent shows no fraction digits unless asked: 0.012 is "1%", which is
  // "one" in English, and 0.019 is "2 %", which is not "one" in French.
  // At a tie the percent is the decimal shifted by two places, as shown:
  // 4.025 is 402.5 and shows 402, though 4.025 * 100 is 402.50000000000006.
  constexpr std::string_view kFtl = "n = { $n ->\n [one] one\n [few] few\n [many] many\n *[other] other\n}\n";
  NumberOptions percent;
  percent.style = NumberStyle::percent;
  // Ties go to the even neighbour. 4.025 is 402.5 and shows 402, "other", where 403 would be
  // "few"; 4.105 is 410.5 and shows 410, "few", where 411 would be "many"; 8.995 is 899.5 and
  // shows 900, "other", where 899 would be "many".
  const std::tuple<std::string_view, double, std::string_view> cases[] = {
      {"en", 0.012, "one"},  {"en", 0.02, "other"},  {"fr", 0.019, "other"}, {"fr", 0.012, "one"},
      {"ar", 4.025, "other"}, {"ar", 4.105, "few"},  {"ar", 8.995, "other"},
      {"en", 1, "other"},     {"ar", 0.03, "few"}};  // whole numbers: 100 % and 3 %
  for (auto [locale, n, category] : cases) {
    Bundle bundle = make_bundle(locale, kFtl);
    FluentArgs args;
    args.set("n", FluentNumber{n, percent});
    EXPECT_EQ(format(bundle, "n", &args).text, category) << locale << " " << n;
  }
}

TEST(FluentResolver, AMaximumBelowItsMinimumSelectsTheNumberRoundedAtTheMaximum) {
  // Such options show the number rounded at the maximum, then padded to
  // the minimum: 1.5 with two to no fraction digits shows 2.00, not "one"
  // in French; 1285.47 with four to two significant digits shows 1300, not
  // "many" in Arabic.
  constexpr std::string_view kFtl = "n = { $n ->\n [one] one\n [few] few\n [many] many\n *[other] other\n}\n";
  struct Case {
    std::string_view locale;
    double n;
    // Empty braces in a case leave the option unset, which is not the same as zero: a maximum of 0
    // fraction digits rounds to a whole number.
    std::optional<int> min_fraction, max_fraction, min_significant, max_significant;
    std::string_view category;
  };
  // Each pair on either side of a boundary shows that rounding comes first: to one significant
  // digit 1.6 becomes 2, "other", and 1.4 becomes 1, "one". 1.25 at one fraction digit stays below
  // 2 and remains "one". Rounded at the minimum of four digits, 1285.47 would be 1285, whose last
  // two digits 85 are "many".
  const Case cases[] = {
      {"fr", 1.5, 2, 0, {}, {}, "other"},
      {"fr", 2.25, 3, 1, {}, {}, "other"},
      {"fr", 1.25, 4, 1, {}, {}, "one"},
      {"ar", 1285.47, {}, {}, 4, 2, "other"},
      {"fr", 1.6, {}, {}, 3, 1, "other"},
      {"fr", 1.4, {}, {}, 3, 1, "one"},
  };
  for (const Case& c : cases) {
    NumberOptions options;
    options.minimum_fraction_digits = c.min_fraction;
    options.maximum_fraction_digits = c.max_fraction;
    options.minimum_significant_digits = c.min_significant;
    options.maximum_significant_digits = c.max_significant;
    Bundle bundle = make_bundle(c.locale, kFtl);
    FluentArgs args;
    args.set("n", FluentNumber{c.n, options});
    EXPECT_EQ(format(bundle, "n", &args).text, c.category) << c.locale << " " << c.n;
  }
}

TEST(FluentResolver, ShowsFallbacksForWhatCannotBeResolved) {
  Bundle bundle = make_bundle("en", kMessages);
  struct Case {
    std::string_view key;
    std::string_view expected;
    FluentError::Kind error;
    std::string_view message;
  };
  using enum FluentError::Kind;
  const Case cases[] = {
      {"missing-var", "Hi {$who}", reference, "Unknown variable: $who"},
      {"missing-var-after-term", "Orv meets {$who}", reference, "Unknown variable: $who"},
      {"missing-msg", "See {nothing}", reference, "Unknown message: nothing"},
      {"missing-term", "Use {-nothing}", reference, "Unknown term: -nothing"},
      {"missing-attr", "{login.nope}", reference, "Unknown attribute: login.nope"},
      {"missing-term-attr", "It", reference, "Unknown attribute: -brand.nope"},
      {"ref-only-attrs", "{only-attrs}", no_value, "No value: only-attrs"},
      {"unknown-fn", "{NOPE()}", reference, "Unknown function: NOPE()"},
      {"cycle-a", "A B {???}", cyclic, "Cyclic reference"},
      {"self", "{???}", cyclic, "Cyclic reference"},
      {"term-cycle", "{???}", cyclic, "Cyclic reference"},
      {"selector-cycle", "Chosen", cyclic, "Cyclic reference"},  // the selector leads back
  };
  for (const auto& c : cases) {
    Formatted out = format(bundle, c.key);
    EXPECT_EQ(out.text, c.expected) << c.key;
    // Stops the test before front() is called on an empty list, which would be undefined.
    ASSERT_FALSE(out.errors.empty()) << c.key;
    // Only the first error is compared, so a case does not say whether more follow.
    EXPECT_EQ(out.errors.front().kind, c.error) << c.key;
    EXPECT_EQ(out.errors.front().message, c.message) << c.key;
  }
}

TEST(FluentResolver, IsolatesOutsideValuesInLongerPatterns) {
  Bundle bundle = make_bundle("en", kMessages, /*isolating=*/true);
  FluentArgs args;
  args.set("name", "Ada");
  EXPECT_EQ(format(bundle, "hello", &args).text, fmt::format("Hello, {}Ada{}!", kFsi, kPdi));
  EXPECT_EQ(format(bundle, "nested", &args).text, "Ada");  // a lone placeable needs no marks
  // Terms and literals come from the translation itself and are not wrapped, even next to other
  // text.
  EXPECT_EQ(format(bundle, "brand-line").text, "Made with Orv");
  EXPECT_EQ(format(bundle, "literal").text, "1.50 and text");
  // No $kind is passed, so the default is taken; the pattern is a single select and gets no marks.
  EXPECT_EQ(format(bundle, "kind", &args).text, "Woof");
  // A referenced message is isolated by its own length; the reference is not.
  EXPECT_EQ(format(bundle, "ref-with-var", &args).text, fmt::format("Hi. Hello, {}Ada{}!", kFsi, kPdi));
  // Covers the two remaining shapes: a function result, and a placeable inside a placeable, which
  // must get one pair of marks and not two.
  Bundle functions = make_bundle("en", "m = [{ F() }] [{ { $name } }]\n", true);
  functions.add_function("F", [](auto, const auto&) { return FluentValue("f"); });
  EXPECT_EQ(format(functions, "m", &args).text, fmt::format("[{0}f{1}] [{0}Ada{1}]", kFsi, kPdi));
}

TEST(FluentResolver, FirstDefinitionOfAnIdStays) {
  Bundle bundle = make_bundle("en", "a = first\n");
  auto errors = bundle.add_resource(std::make_shared<Resource>(parse_resource("a = second\n-t = x\n-t = y\n")));
  // One error for the second "a", which clashes with the earlier resource, and one for the second
  // "-t", which clashes within its own. The first "-t" is new and counts for neither.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].kind, FluentError::Kind::overriding);
  EXPECT_EQ(format(bundle, "a").text, "first");
}

TEST(FluentResolver, CallsFunctionsWithPositionalAndNamedArguments) {
  Bundle bundle = make_bundle("en", "m = { JOIN($a, \"b\", 3, sep: \"-\") }\nbad = { FAIL() }\n");
  // The function holds the bundle by reference and calls it again while a message is being
  // formatted, so formatting a value must be possible from within a call.
  EXPECT_TRUE(bundle.add_function("JOIN", [&](std::span<const FluentValue> positional, const FluentArgs& named) {
    std::string out;
    for (const auto& value : positional) {
      // Relies on the message passing sep as text; both the lookup and the conversion are
      // dereferenced unchecked. The separator goes before each value once something has been
      // written, so there is none at the ends.
      if (!out.empty()) out += *named.get("sep")->as_string();
      out += bundle.format_value(value);
    }
    return FluentValue(out);
  }));
  // The name is taken, so the call is refused and the null function is not stored; "a-b-3" below
  // shows that the first one still answers.
  EXPECT_FALSE(bundle.add_function("JOIN", nullptr));
  bundle.add_function("FAIL", [](auto, const auto&) { return FluentValue::error(); });
  FluentArgs args;
  args.set("a", "a");
  EXPECT_EQ(format(bundle, "m", &args).text, "a-b-3");
  // An error returned by a known function shows the same kind of fallback as an unknown function,
  // again without arguments.
  EXPECT_EQ(format(bundle, "bad").text, "{FAIL()}");
}

TEST(FluentResolver, PassesThousandsOfNamedArgumentsEachOnce) {
  std::string arguments;
  // Comparing each name with all before it would take about 1.25 billion comparisons for 50000
  // names, so a quadratic check for repeated names would make this test very slow.
  for (int i = 0; i < 50000; ++i) arguments += fmt::format("a{}: {}, ", i, i);
  Bundle bundle = make_bundle("en", "m = { COUNT(" + arguments + ") }\n");
  bundle.add_function("COUNT", [](auto, const FluentArgs& named) {
    const auto count = std::distance(named.begin(), named.end());
    // The count shows that no argument was lost or doubled, and the lookup that the last one is
    // found under its own name with its own value.
    const FluentValue* last = named.get("a49999");
    return FluentValue(fmt::format("{} {}", count, last ? last->as_number()->value : -1));
  });
  EXPECT_EQ(format(bundle, "m").text, "50000 49999");
}

TEST(FluentArgs, SettingANameAgainReplacesItsValueInPlace) {
  // Enough names that lookups go through the index as well as the list.
  FluentArgs args;
  for (int i = 0; i < 40; ++i) args.set(fmt::format("n{}", i), static_cast<double>(i));
  // The first, the last and two neighbours in between get a new value of another type, from number
  // to text.
  for (int i : {0, 15, 16, 39}) args.set(fmt::format("n{}", i), "again");
  std::vector<std::string> order;
  for (const auto& [name, value] : args) order.push_back(name);
  // Still 40 names with the same first and last: setting again neither adds an entry nor moves one
  // to the end.
  ASSERT_EQ(order.size(), 40u);
  EXPECT_EQ(order.front(), "n0");
  EXPECT_EQ(order.back(), "n39");
  for (int i : {0, 15, 16, 39}) EXPECT_EQ(*args.get(fmt::format("n{}", i))->as_string(), "again") << i;
  // A neighbour that was not set again keeps its number, so the replacement hit the right entries.
  EXPECT_EQ(args.get("n17")->as_number()->value, 17);
  EXPECT_EQ(args.get("n40"), nullptr);
}

TEST(FluentResolver, CapsPlaceableExpansion) {
  // Each level doubles the text; unchecked, 40 levels would need a terabyte.
  std::string ftl = "l0 = lol\n";
  // Doubled braces are how fmt writes a single one, so the second line reads "l1 = { l0 }{ l0 }".
  // Level n holds 2 to the power n copies of "lol".
  for (int i = 1; i <= 40; ++i) ftl += fmt::format("l{} = {{ l{} }}{{ l{} }}\n", i, i - 1, i - 1);
  Bundle bundle = make_bundle("en", ftl);
  Formatted out = format(bundle, "l40");
  // A loose bound: it asks that expansion stops early, not where exactly, so the text shown at the
  // cap can change without breaking the test.
  EXPECT_LT(out.text.size(), 1000u);
  ASSERT_FALSE(out.errors.empty());
  // The cap's error must be the last one, so nothing more is reported once it is reached.
  EXPECT_EQ(out.errors.back().kind, FluentError::Kind::too_many_placeables);
}

// If the value inside a call counted as a placeable of its own, the straight message would cost
// 198 and pass the limit.
TEST(FluentResolver, ACallOfOneValueExpandsAsOnePlaceable) {
  // Ninety-nine placeables that call a function with one value each, written
  // straight or through references, stay within the limit as ninety-nine
  // variables would.
  struct Case {
    std::string_view name;
    std::string ftl;
    std::size_t shown;
  };
  // Each use of part costs three placeables: the reference itself and the two calls in it.
  // Thirty-three uses make 99, though only 66 characters are shown. The second call is nested, so
  // an inner call must not count either.
  std::string straight = "m = ", referred = "part = { SHOW($n) }{ SHOW(SHOW($n)) }\nm = ";
  for (int i = 0; i < 99; ++i) straight += "{ SHOW($n) }";
  for (int i = 0; i < 33; ++i) referred += "{ part }";
  const Case cases[] = {{"straight", straight + "\n", 99}, {"through references", referred + "\n", 66}};
  for (const Case& c : cases) {
    Bundle bundle = make_bundle("en", c.ftl);
    bundle.add_function("SHOW", [](std::span<const FluentValue> positional, const FluentArgs&) {
      return positional.empty() ? FluentValue::error() : positional.front();
    });
    FluentArgs args;
    args.set("n", "x");
    Formatted out = format(bundle, "m", &args);
    EXPECT_EQ(out.text, std::string(c.shown, 'x')) << c.name;
    EXPECT_TRUE(out.errors.empty()) << c.name;
  }
}

TEST(FluentResolver, CapsWhatCallsCopyIntoTheirArguments) {
  // One placeable, but a call that copies the same value thousands of times
  // into its arguments: unchecked, the arguments alone hold 20 MB, or the
  // errors of a missing value number in the millions once a few messages
  // refer to the call.
  struct Case {
    std::string_view name;
    std::string_view argument;
  };
  const Case cases[] = {
      {"a long message", "long"},
      {"a long variable", "$long"},
      {"a variable that was not passed", "$missing"},
      {"a function that does not exist", "NOPE()"},
      {"a nested call", "TOTAL($long)"},
  };
  for (const Case& c : cases) {
    std::string ftl = "long = " + std::string(1000, 'x') + "\nm = { TOTAL(";
    // Every argument is the same expression, and the trailing comma is allowed. A thousand
    // characters taken 20000 times make the 20 MB.
    for (int i = 0; i < 20000; ++i) ftl += std::string(c.argument) + ", ";
    ftl += ") }\nrefs = ";
    // Fifty references to the call: with one error for each missing argument, a single formatting
    // would report a million.
    for (int i = 0; i < 50; ++i) ftl += "{ m }";
    ftl += "\n";
    Bundle bundle = make_bundle("en", ftl);
    // Adds up over all the calls made during one formatting and is never reset, so the bound below
    // holds for the whole message and not for each call.
    std::size_t passed = 0;
    bundle.add_function("TOTAL", [&](std::span<const FluentValue> positional, const FluentArgs&) {
      for (const FluentValue& value : positional)
        if (const std::string* text = value.as_string()) passed += text->size();
      // Returns a number, so in the nested case the outer call receives no text and only what the
      // inner calls were given is counted.
      return FluentValue(static_cast<double>(passed));
    });
    FluentArgs args;
    args.set("long", std::string(1000, 'y'));
    Formatted out = format(bundle, "refs", &args);
    // At most a hundred values of a thousand characters may reach the function, the same hundred
    // that limits placeables.
    EXPECT_LE(passed, 100u * 1000u) << c.name;
    // Up to a hundred errors of the values themselves, and one more for the limit.
    EXPECT_LE(out.errors.size(), 101u) << c.name;
    EXPECT_TRUE(!out.errors.empty() && out.errors.back().kind == FluentError::Kind::too_many_placeables)
        << c.name;
  }
}

TEST(FluentResolver, MemoRefusesReentrantUse) {
  Bundle bundle = make_bundle("en", "m = { $n }\n");
  // Runs for the outer message with 1 and, from within the memo's callback, for the inner one with
  // 2. The second run asks the memo for the same type and key while the first still holds it. If
  // that were let through, each inner formatting would start another and the recursion would not
  // end.
  bundle.set_value_formatter([&](const FluentValue& value, Memo& memo) -> std::optional<std::string> {
    if (!value.as_number()) return std::nullopt;
    return memo.with<int>(0, [] { return std::make_unique<int>(1); }, [&](int*) {
      FluentArgs inner;
      inner.set("n", 2.0);
      return format(bundle, "m", &inner).text;  // formats through the same memo
    });
  });
  FluentArgs args;
  args.set("n", 1.0);
  // The panic has to pass through both levels of formatting to get here; it must not be turned
  // into a fallback text or an error in the list.
  EXPECT_THROW(format(bundle, "m", &args), orv::Panic);
}

}  // namespace
}  // namespace orv::fluent
