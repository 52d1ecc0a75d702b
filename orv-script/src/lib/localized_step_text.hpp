#pragma once
// The text of a step's message key and arguments in the current locale.

#include <optional>
#include <string>
#include <string_view>

#include "orv/json/object.hpp"

namespace orv_script {

// Numbers become number arguments, strings text arguments, and any other
// value a text argument holding its compact JSON.
std::string localized_step_text(std::string_view key, const std::optional<orv_json::Object>& args);

}  // namespace orv_script
