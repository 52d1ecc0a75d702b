#pragma once
// The value through which pieces name a user-visible text: a message id with
// arguments, resolved only when read. Resolving reads the locale (and any
// argument signal) with tracking, so an effect or memo that resolves a text
// runs again when the locale or an argument changes; the view that shows it
// updates in place instead of being rebuilt.
//
//   auto title = LocalizedText::create("orv_about_app").arg_text("app", "Orv");
//   Effect::create([=] { label.set_text(title.resolve()); });

#include <string>
#include <string_view>
#include <utility>

#include "orv/localization/lookup.hpp"

namespace orv_localization_ui {

using orv_localization::ArgValue;
using orv_localization::Arguments;
using orv_localization::CatalogSet;

class LocalizedText {
 public:
  // A message of the application's or the framework's catalogues: "id" or
  // "id.attribute" (or "set name::id").
  static LocalizedText create(std::string_view id) { return LocalizedText(std::string(id), nullptr); }
  // A message of a component's own catalogue set.
  static LocalizedText in_set(const CatalogSet& set, std::string_view id) {
    return LocalizedText(std::string(id), &set);
  }

  // Appends a named argument; a name given twice resolves to the later value.
  LocalizedText arg_text(std::string_view name, ArgValue value) &&;
  LocalizedText arg_number(std::string_view name, double value) &&;

  // The text in the current locale; never fails ("⟨id⟩" when no catalogue
  // has the message).
  std::string resolve() const;

  const std::string& id() const { return id_; }
  const Arguments& arguments() const { return arguments_; }
  const CatalogSet* set() const { return set_; }

 private:
  LocalizedText(std::string id, const CatalogSet* set) : id_(std::move(id)), set_(set) {}

  std::string id_;
  Arguments arguments_;
  const CatalogSet* set_ = nullptr;
};

}  // namespace orv_localization_ui
