/*
 * Rewrites the text fields of symbol layers in a style document, in place, so that a label in the
 * asked language comes first and the old text is the fallback. Templates such as "{name}" are
 * first turned into expressions, because the fallback has to be one.
 */
#include "orv/piece_map/style/label_language.hpp"

#include <string>

#include "../expression/unicode.hpp"

namespace orv_piece_map::style {

using orv_json::Array;
using orv_json::Value;

// "{name} (A)" becomes a concat of the lookup of "name" and " (A)", while "{name}" alone gives the
// bare lookup. An opening brace that is not closed stays as plain text.
Value text_template_expression(std::string_view text) {
  Array pieces;
  std::string_view rest = text;
  for (;;) {
    const std::size_t open = rest.find('{');
    if (open == std::string_view::npos) break;
    const std::size_t close = rest.find('}', open + 1);
    if (close == std::string_view::npos) break;
    if (open > 0) pieces.emplace_back(rest.substr(0, open));
    const std::string_view token = rest.substr(open + 1, close - open - 1);
    pieces.emplace_back(Array{"to-string", Array{"coalesce", Array{"get", token}, ""}});
    rest = rest.substr(close + 1);
  }
  if (!rest.empty()) pieces.emplace_back(rest);
  if (pieces.empty()) return "";
  if (pieces.size() == 1) return std::move(pieces.front());
  pieces.insert(pieces.begin(), "concat");
  return pieces;
}

void localize_text_fields(Value& document, std::string_view language) {
  const std::string_view trimmed = expression::unicode::trim(language);
  if (trimmed.empty()) return;
  auto* root = document.as_object();
  const auto layers = root ? root->find("layers") : orv_json::Object::iterator();
  // The missing root is tested first, so the default iterator is never compared.
  if (!root || layers == root->end() || !layers->second.is_array()) return;
  const std::string key = "name:" + std::string(trimmed);

  for (Value& layer : *layers->second.as_array()) {
    const Value* type = layer.find("type");
    if (!type || *type != Value("symbol")) continue;
    // A "type" was found, so the layer is an object.
    auto& members = *layer.as_object();
    const auto layout = members.find("layout");
    if (layout == members.end() || !layout->second.is_object()) continue;
    auto& fields = *layout->second.as_object();
    const auto field = fields.find("text-field");
    if (field == fields.end()) continue;

    Value& old = field->second;
    Value base;
    if (old.is_array()) {
      base = std::move(old);
    } else if (const orv_json::String* text = old.as_string(); text && text->find('{') != std::string::npos) {
      base = text_template_expression(*text);
    } else {
      // Plain text without a brace names no property and stays as it is, as do values that are
      // neither array nor string.
      continue;
    }
    // A second call wraps the result again, with its own language in front.
    old = Array{"coalesce", Array{"get", key}, std::move(base)};
  }
}

}  // namespace orv_piece_map::style
