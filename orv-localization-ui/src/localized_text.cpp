/*
 * Builds a text by passing it along from one argument call to the next, and looks the message up
 * anew on each resolve.
 */
#include "orv/localization_ui/localized_text.hpp"

#include "orv/localization/negotiation.hpp"

namespace orv_localization_ui {

LocalizedText LocalizedText::arg_text(std::string_view name, ArgValue value) && {
  arguments_.emplace_back(std::string(name), std::move(value));
  // *this is an lvalue even here, so without std::move the text and its arguments would be copied.
  return std::move(*this);
}

LocalizedText LocalizedText::arg_number(std::string_view name, double value) && {
  arguments_.emplace_back(std::string(name), value);
  return std::move(*this);
}

std::string LocalizedText::resolve() const {
  std::string locale = orv_localization::current_locale_signal().get();
  if (set_) return orv_localization::translate_in_set(*set_, locale, id_, arguments_);
  return orv_localization::translate_with_args(locale, id_, arguments_);
}

}  // namespace orv_localization_ui
