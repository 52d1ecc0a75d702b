#pragma once
// A bundle: the messages of one language and what formatting them needs
// (plural rules, functions, a value formatter, a memo of formatter objects).
//
//   Bundle bundle("fr");
//   bundle.add_resource(std::make_shared<Resource>(parse_resource(ftl)));
//   std::vector<FluentError> errors;
//   std::string text = bundle.format_pattern(*bundle.find_pattern("hello"), &args, errors);

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/fluent/ast.hpp"
#include "orv/fluent/memo.hpp"
#include "orv/fluent/value.hpp"

namespace orv::fluent {

struct FluentError {
  enum class Kind { overriding, reference, cyclic, no_value, too_many_placeables };
  Kind kind;
  std::string message;
};

// A function callable from FTL: NUMBER($x, maximumFractionDigits: 0).
// Returning FluentValue::error() shows the call's fallback text "{NAME()}".
using Function = std::function<FluentValue(std::span<const FluentValue> positional,
                                           const FluentArgs& named)>;

// Sees every value a placeable writes; std::nullopt leaves it to the default.
using ValueFormatter = std::function<std::optional<std::string>(const FluentValue&, Memo&)>;

// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
inline constexpr std::string_view kFirstStrongIsolate = "\u2068";
inline constexpr std::string_view kPopDirectionalIsolate = "\u2069";

class Bundle {
 public:
  // `locale` is a BCP 47 tag; one that does not parse makes an English bundle.
  explicit Bundle(std::string_view locale);
  ~Bundle();
  Bundle(Bundle&&) noexcept;
  Bundle& operator=(Bundle&&) noexcept;

  // The language as parsed, in canonical form ("en" for an unparsable tag).
  const std::string& language_tag() const;

  // Adds every message and term; an id that is already defined keeps its
  // first definition and is reported.
  std::vector<FluentError> add_resource(std::shared_ptr<const Resource> resource);
  // False (and nothing changes) when the name is already registered.
  bool add_function(std::string name, Function function);
  void set_value_formatter(ValueFormatter formatter);
  // On by default: in a pattern of more than one element, the value of a
  // variable or function placeable is wrapped in U+2068 ... U+2069 so that
  // right-to-left text and numbers do not reorder their surroundings.
  void set_use_isolating(bool on);

  const Message* get_message(std::string_view id) const;
  const Term* get_term(std::string_view id) const;
  const Function* get_function(std::string_view name) const;
  // "id" gives the message's value, "id.attr" one of its attributes;
  // null when either is missing.
  const Pattern* find_pattern(std::string_view key) const;

  // Never fails: what cannot be resolved shows as "{$var}", "{msg}",
  // "{-term}", "{FUNC()}" or "{???}", and is reported in `errors`.
  std::string format_pattern(const Pattern& pattern, const FluentArgs* args,
                             std::vector<FluentError>& errors) const;

  // The text of one value: the value formatter first, else the default form.
  std::string format_value(const FluentValue& value) const;
  // "zero", "one", "two", "few", "many" or "other" for the bundle's language.
  std::string plural_category(const FluentNumber& number) const;
  bool use_isolating() const;
  Memo& memo() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orv::fluent
