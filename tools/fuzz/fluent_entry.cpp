// Fuzz entry for the FTL reader and the resolver: catalogues are the
// translators' text, and a damaged or hostile one must cost bounded time and
// memory. Every message value and attribute that was read is formatted, with
// arguments of each kind and two functions, so references, cycles, terms with
// arguments, selectors and calls all run. Properties:
//   - the reader gives one error per junk entry, each with a code, a message
//     and an offset inside the source;
//   - formatting reports what it could not resolve, and its text stays within
//     a bound set by the source's size, however the messages refer to each
//     other; its errors stay within the resolver's expansion limit, however
//     often a call passes a missing value.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "orv/fluent/bundle.hpp"
#include "orv/fluent/parser.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;

using namespace orv::fluent;

class Day final : public CustomValue {
 public:
  std::string format(Memo&) const override { return "2024-05-01"; }
  std::string format_plain() const override { return "2024-05-01"; }
  bool equals(const CustomValue& other) const override { return dynamic_cast<const Day*>(&other) != nullptr; }
  std::string debug_text() const override { return "Day"; }
};

FluentArgs arguments() {
  FluentArgs args;
  args.set("count", 1.0);
  args.set("n", FluentNumber{-12.5, {}});
  args.set("big", 1e300);
  args.set("name", "Ana");
  args.set("rtl", "\u05E9\u05DC\u05D5\u05DD");
  args.set("kind", "definite");
  args.set("date", std::shared_ptr<const CustomValue>(std::make_shared<const Day>()));
  return args;
}

// A function that hands back its first argument with the call's number
// options applied, and one that counts its arguments.
Bundle make_bundle(std::string_view locale, std::shared_ptr<const Resource> resource) {
  Bundle bundle(locale);
  bundle.add_function("NUMBER", [](std::span<const FluentValue> positional, const FluentArgs& named) {
    if (positional.empty()) return FluentValue::error();
    FluentValue value = positional.front();
    if (FluentNumber* number = value.as_number()) number->options.merge(named);
    return value;
  });
  bundle.add_function("COUNT", [](std::span<const FluentValue> positional, const FluentArgs& named) {
    return FluentValue(static_cast<double>(positional.size() + std::distance(named.begin(), named.end())));
  });
  bundle.add_resource(std::move(resource));
  return bundle;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("### Trip screen\n\n-brand = Orv Travel\n    .gender = feminine\n"
            "hello = Hello, { $name }!\n    .title = Welcome to { -brand }\n"
            "emails = { $count ->\n    [0] No emails\n    [one] One email\n   *[other] { $count } emails\n}\n"),
      bytes_of("-thing = { $article ->\n    [definite] the thing\n   *[indefinite] a thing\n}\n"
            "take = Take { -thing(article: \"definite\") } and { -thing }\n"
            "gender = { -brand.gender ->\n    [feminine] She\n   *[other] It\n}\n"),
      bytes_of("price = { NUMBER($n, minimumFractionDigits: 2, style: \"percent\") }\n"
            "nights = { NUMBER($count, type: \"ordinal\") ->\n    [one] {$count}st\n    [two] {$count}nd\n   *[other] {$count}th\n}\n"
            "args = { COUNT(1, \"two\", $date, hello, -brand, three: 3) } on { $date }\n"),
      bytes_of("a = { b } { b }\nb = { c } { c }\nc = { d } { d }\nd = { e } { e }\ne = { a } end\n"
            "self = { self.attr }\n    .attr = { self }\n"),
      bytes_of("multi =\n    first line\n      indented\n    { \"{\" } literal { 1.500 } { -0.0 }\n"
            "escapes = { \"\\u00E9\\\\\\\"\" } { \"\\U01F600\" }\n"
            "nested = { { { $rtl } } }\n"
            "junk = = broken {\n"
            "# comment\n## group\nafter = still read\n    .a = x\n    .b = { after.a }\n"),
      bytes_of("sel = { $kind ->\n   *[definite] { $n ->\n        [-12.5] exact\n       *[other] { $big }\n    }\n"
            "    [other] x\n}\n\nno-value =\n    .only = attribute\nref = { no-value } { missing } { -missing } { $missing } { MISSING() }\n"),
      bytes_of("calls = { COUNT($missing, $missing, $missing, $missing, MISSING(), $name, $name, $name) }\n"
            "again = { calls }{ calls }{ calls }{ calls }{ calls }{ calls }{ calls }{ calls }\n"
            "more = { again }{ again }{ again }{ again }{ again }{ again }{ again }{ again }\n"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  auto resource = std::make_shared<Resource>(parse_resource(source));

  std::size_t junk = 0;
  for (const Entry& entry : resource->body) junk += std::holds_alternative<Junk>(entry);
  if (resource->errors.size() != junk) fail("not one error per junk entry");
  for (const ParseError& error : resource->errors)
    if (error.code.empty() || error.message.empty() || error.offset > size || error.line == 0)
      fail("a parse error without code, message or a place in the source");

  const FluentArgs args = arguments();
  // Every placeable may expand to at most a bounded number of others, each
  // writing text of the source or a value of the arguments.
  const std::size_t bound = 1024 * (size + 64);
  for (const char* locale : {"en", "ar", "pl"}) {
    Bundle bundle = make_bundle(locale, resource);
    bundle.set_use_isolating(locale[0] == 'a');
    for (const Entry& entry : resource->body) {
      const auto* message = std::get_if<Message>(&entry);
      if (!message) continue;
      std::vector<const Pattern*> patterns;
      if (message->value) patterns.push_back(&*message->value);
      for (const Attribute& attribute : message->attributes) patterns.push_back(&attribute.value);
      for (const Pattern* pattern : patterns) {
        for (const FluentArgs* given : {&args, static_cast<const FluentArgs*>(nullptr)}) {
          std::vector<FluentError> errors;
          const std::string text = bundle.format_pattern(*pattern, given, errors);
          if (text.size() > bound) fail("formatting wrote more than the source can account for");
          // One error per expansion at most, and one for reaching the limit.
          if (errors.size() > 101) fail("formatting reported more errors than it may expand placeables");
          for (const FluentError& error : errors)
            if (error.message.empty()) fail("a formatting error without a message");
        }
      }
    }
  }
  return 0;
}
