#include "orv/fluent/bundle.hpp"

#include <unordered_map>

#include <fmt/format.h>
#include <unicode/locid.h>

#include "plural.hpp"
#include "resolver.hpp"

namespace orv::fluent {
namespace {

icu::Locale parse_locale(std::string_view tag, std::string& canonical) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), tag.size()), status);
  if (U_SUCCESS(status) && !locale.isBogus() && locale.getLanguage()[0] != '\0') {
    std::string text = locale.toLanguageTag<std::string>(status);
    if (U_SUCCESS(status)) {
      canonical = std::move(text);
      return locale;
    }
  }
  canonical = "en";
  return icu::Locale("en");
}

}  // namespace

struct Bundle::Impl {
  explicit Impl(std::string_view tag) : locale(parse_locale(tag, language_tag)), memo(language_tag), plural(locale) {}

  std::string language_tag;
  icu::Locale locale;
  mutable Memo memo;
  mutable PluralSelector plural;
  std::vector<std::shared_ptr<const Resource>> resources;
  // Keys point into the resources above, which never change once added.
  std::unordered_map<std::string_view, const Message*> messages;
  std::unordered_map<std::string_view, const Term*> terms;
  std::unordered_map<std::string, Function> functions;
  ValueFormatter value_formatter;
  bool use_isolating = true;
};

Bundle::Bundle(std::string_view locale) : impl_(std::make_unique<Impl>(locale)) {}
Bundle::~Bundle() = default;
Bundle::Bundle(Bundle&&) noexcept = default;
Bundle& Bundle::operator=(Bundle&&) noexcept = default;

const std::string& Bundle::language_tag() const { return impl_->language_tag; }

std::vector<FluentError> Bundle::add_resource(std::shared_ptr<const Resource> resource) {
  std::vector<FluentError> errors;
  for (const Entry& entry : resource->body) {
    if (auto* message = std::get_if<Message>(&entry)) {
      if (!impl_->messages.emplace(message->id, message).second)
        errors.push_back({FluentError::Kind::overriding,
                          fmt::format("Attempt to override an existing message: \"{}\"", message->id)});
    } else if (auto* term = std::get_if<Term>(&entry)) {
      if (!impl_->terms.emplace(term->id, term).second)
        errors.push_back({FluentError::Kind::overriding,
                          fmt::format("Attempt to override an existing term: \"-{}\"", term->id)});
    }
  }
  impl_->resources.push_back(std::move(resource));
  return errors;
}

bool Bundle::add_function(std::string name, Function function) {
  return impl_->functions.emplace(std::move(name), std::move(function)).second;
}

void Bundle::set_value_formatter(ValueFormatter formatter) { impl_->value_formatter = std::move(formatter); }
void Bundle::set_use_isolating(bool on) { impl_->use_isolating = on; }
bool Bundle::use_isolating() const { return impl_->use_isolating; }
Memo& Bundle::memo() const { return impl_->memo; }

const Message* Bundle::get_message(std::string_view id) const {
  auto it = impl_->messages.find(id);
  return it == impl_->messages.end() ? nullptr : it->second;
}

const Term* Bundle::get_term(std::string_view id) const {
  auto it = impl_->terms.find(id);
  return it == impl_->terms.end() ? nullptr : it->second;
}

const Function* Bundle::get_function(std::string_view name) const {
  auto it = impl_->functions.find(std::string(name));
  return it == impl_->functions.end() ? nullptr : &it->second;
}

const Pattern* Bundle::find_pattern(std::string_view key) const {
  auto dot = key.find('.');
  const Message* message = get_message(key.substr(0, dot));
  if (!message) return nullptr;
  if (dot == std::string_view::npos) return message->value ? &*message->value : nullptr;
  std::string_view attribute = key.substr(dot + 1);
  for (const Attribute& candidate : message->attributes)
    if (candidate.id == attribute) return &candidate.value;
  return nullptr;
}

std::string Bundle::format_pattern(const Pattern& pattern, const FluentArgs* args,
                                   std::vector<FluentError>& errors) const {
  return resolve_pattern(*this, pattern, args, errors);
}

std::string Bundle::format_value(const FluentValue& value) const {
  if (impl_->value_formatter)
    if (auto text = impl_->value_formatter(value, impl_->memo)) return std::move(*text);
  if (const std::string* text = value.as_string()) return *text;
  if (const FluentNumber* number = value.as_number()) return number->default_text();
  if (const CustomValue* custom = value.as_custom()) return custom->format(impl_->memo);
  return "{???}";
}

std::string Bundle::plural_category(const FluentNumber& number) const { return impl_->plural.select(number); }

}  // namespace orv::fluent
