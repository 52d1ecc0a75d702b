#pragma once
// Makes every symbol layer prefer the feature property "name:{language}" as
// its label, falling back to the layer's own text. Works on the document's
// JSON before it is parsed, so the style reader sees an ordinary style.

#include <string_view>

#include "orv/json/value.hpp"

namespace orv_piece_map::style {

// Rewrites each symbol layer's "text-field" that is an expression, or a
// template text holding "{", into ["coalesce", ["get", "name:{language}"],
// old]. A blank language changes nothing; shapes that do not fit are left
// alone. Not idempotent: a second run wraps again.
void localize_text_fields(orv_json::Value& document, std::string_view language);

// A label template ("{name} ({ref})") as an expression: each "{token}"
// becomes ["to-string", ["coalesce", ["get", token], ""]]. One piece is
// returned alone, several are joined by "concat", none give "".
orv_json::Value text_template_expression(std::string_view text);

}  // namespace orv_piece_map::style
