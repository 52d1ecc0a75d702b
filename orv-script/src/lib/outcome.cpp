#include "orv/script/outcome.hpp"

#include <unicode/uchar.h>

#include <charconv>

#include <fmt/format.h>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"


namespace orv_script {

using orv_script_protocol::HeightClass;
using orv_script_protocol::WidthClass;

StepOutcome success_outcome() {
  StepOutcome outcome;
  outcome.ok = true;
  return outcome;
}

StepOutcome data_outcome(orv_json::Value data) {
  StepOutcome outcome = success_outcome();
  outcome.data = std::move(data);
  return outcome;
}

StepOutcome failure_outcome(std::string message, bool retryable) {
  // Messages carry texts of the application, its pieces and the backend
  // (an engine's error, an element id), which need not be UTF-8; an answer
  // holding such bytes cannot be written and would reach the client as a
  // bare failure without its message.
  orv::utf8::make_valid(message);
  StepOutcome outcome;
  outcome.error = std::move(message);
  outcome.retryable = retryable;
  return outcome;
}

StepOutcome frame_wait_outcome(std::string message) {
  StepOutcome outcome = failure_outcome(std::move(message), true);
  outcome.retry_soon = true;
  return outcome;
}

namespace {

bool printable(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return false;
    default: return true;
  }
}

}  // namespace

std::string string_literal(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t i = 0; i < text.size();) {
    // Texts read from the application need not be UTF-8: a stray byte is
    // one replacement character, which keeps the message UTF-8.
    const std::size_t at = i;
    const char32_t c = orv::utf8::decode(text, i);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case 0: out += "\\0"; break;
      default:
        if (c == orv::utf8::kReplacement) orv::utf8::append(out, c);
        else if (printable(c)) out.append(text.substr(at, i - at));
        else out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
    }
  }
  out += '"';
  return out;
}

std::string quoted_list(std::span<const std::string> texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ", ";
    out += string_literal(texts[i]);
  }
  return out + "]";
}

std::string debug_optional(const std::optional<std::string>& text) {
  return text ? "Some(" + string_literal(*text) + ")" : "None";
}

std::uint8_t parse_modifiers(std::span<const std::string> names) {
  std::uint8_t set = 0;
  for (const std::string& name : names) {
    const std::string lower = orv::ascii::lowered(name);
    if (lower == "shift") set |= 1;
    else if (lower == "ctrl" || lower == "cmd" || lower == "meta" || lower == "primary") set |= 2;
    else if (lower == "alt" || lower == "option") set |= 4;
  }
  return set;
}

std::optional<std::array<std::uint8_t, 3>> parse_hex_rgb(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t k = 0; k < 3; ++k) {
    std::string_view group = text.substr(1 + 2 * k, 2);
    if (group.front() == '+') group.remove_prefix(1);  // a base-16 parse takes a leading "+"
    unsigned value = 0;
    const auto [end, error] = std::from_chars(group.data(), group.data() + group.size(), value, 16);
    if (error != std::errc() || end != group.data() + group.size()) return std::nullopt;
    rgb[k] = static_cast<std::uint8_t>(value);
  }
  return rgb;
}

std::optional<WidthClass> parse_width_class(std::string_view text) {
  if (text == "compact") return WidthClass::Compact;
  if (text == "medium") return WidthClass::Medium;
  if (text == "expanded") return WidthClass::Expanded;
  if (text == "large") return WidthClass::Large;
  if (text == "extra-large") return WidthClass::ExtraLarge;
  return std::nullopt;
}

std::optional<HeightClass> parse_height_class(std::string_view text) {
  if (text == "compact") return HeightClass::Compact;
  if (text == "medium") return HeightClass::Medium;
  if (text == "expanded") return HeightClass::Expanded;
  return std::nullopt;
}

}  // namespace orv_script
