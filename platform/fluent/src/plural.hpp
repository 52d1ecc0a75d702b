#pragma once
// Plural categories from the Unicode locale data.

#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "orv/fluent/value.hpp"

namespace orv::fluent {

class PluralSelector {
 public:
  explicit PluralSelector(icu::Locale locale) : locale_(std::move(locale)) {}
  // The category of the number as it would be shown with its options
  // ("1.0" is "other" in English, "1" is "one").
  std::string select(const FluentNumber& number);

 private:
  icu::PluralRules* rules(PluralType type);

  icu::Locale locale_;
  std::unique_ptr<icu::PluralRules> cardinal_;
  std::unique_ptr<icu::PluralRules> ordinal_;
};

}  // namespace orv::fluent
