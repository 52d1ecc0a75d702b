#include "localized_step_text.hpp"

#include "orv/json/writer.hpp"
#include "orv/localization_ui/localized_text.hpp"

namespace orv_script {

std::string localized_step_text(std::string_view key, const std::optional<orv_json::Object>& args) {
  auto text = orv_localization_ui::LocalizedText::create(key);
  if (args) {
    for (const auto& [name, value] : *args) {
      if (const std::optional<double> number = value.is_number() ? value.as_double() : std::nullopt)
        text = std::move(text).arg_number(name.view(), *number);
      else if (const orv_json::String* string = value.as_string())
        text = std::move(text).arg_text(name.view(), std::string(string->view()));
      else
        text = std::move(text).arg_text(name.view(), orv_json::to_json(value).value_or(""));
    }
  }
  return text.resolve();
}

}  // namespace orv_script
