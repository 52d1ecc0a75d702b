// Fuzz entry for the style expression language: a JSON expression as a
// downloaded style carries it is parsed for the places a property can have
// (any type, a string, a number, a colour, a boolean) and each parse is
// evaluated in every situation of map_situations.hpp. Besides "never crash,
// hang or grow without bound", a failed parse says why, every value written
// back as JSON reads again, and the constancy flags renderers rely on hold:
// an expression said to read no feature gives the same outcome for every
// feature, one said not to read the zoom the same at every zoom.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_support.hpp"
#include "map_situations.hpp"
#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/property_expression.hpp"

namespace {

using orv_fuzz::bytes_of;

using orv_piece_map::expression::ExprType;
using Kind = ExprType::Kind;

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::string_view text : {
           R"~(["interpolate", ["linear"], ["zoom"], 5, 1, 10, ["*", 2, ["get", "rank"]], 18, 20])~",
           R"~(["interpolate-hcl", ["exponential", 1.5], ["zoom"], 0, "#f00", 12, "hsl(120, 50%, 50%)", 20, "rgba(0,0,255,0.5)"])~",
           R"~(["step", ["zoom"], "small", 6, ["concat", ["get", "name"], " (", ["to-string", ["get", "rank"]], ")"], 14, ["upcase", ["get", "class"]]])~",
           R"~(["match", ["get", "class"], ["primary", "secondary"], "#ff0", "motorway", "#f80", ["rgb", 10, 20, 30]])~",
           R"~(["case", ["has", "name:de"], ["get", "name:de"], ["!", ["has", "name"]], "", ["coalesce", ["get", "name"], ""]])~",
           R"~(["let", "r", ["get", "rank"], ["all", [">=", ["var", "r"], 2], ["<", ["var", "r"], 10], ["==", ["geometry-type"], "LineString"]]])~",
           R"~(["slice", ["get", "name"], 2, -1])~",
           R"~(["index-of", "a", ["literal", ["b", "a", "c"]], 1])~",
           R"~(["at", 1, ["literal", [1, 2, 3, 4]]])~",
           R"~(["number-format", ["get", "height"], {"locale": "de-DE", "min-fraction-digits": 2, "max-fraction-digits": 4}])~",
           R"~(["number-format", 1234.5, {"currency": "EUR"}])~",
           R"~(["==", ["get", "name"], "HAUPTSTRASSE", ["collator", {"case-sensitive": false, "diacritic-sensitive": false, "locale": "de"}]])~",
           R"~(["format", ["get", "name"], {"font-scale": 1.2, "text-font": ["literal", ["Noto Sans Bold"]]}, "\n", {}, ["image", "park"], {}])~",
           R"~(["to-color", ["get", "colour"], "#0000"])~",
           R"~(["array", "number", 2, ["literal", [1, 2]]])~",
           R"~(["in", "ß", ["get", "name"]])~",
           R"~(["length", ["to-string", ["get", "rank", ["properties"]]]])~",
           R"~(["to-number", ["get", "height"], 0])~",
           R"~(["feature-state", "hover"])~",
           R"~(["global-state", "theme"])~",
           R"~(["%", ["^", 2, 1024], ["ln2"]])~",
           R"~(["downcase", ["to-string", ["id"]]])~",
           R"~(["literal", {"a": [1, {"b": null}], "c": "d"}])~",
           R"~(["interpolate-lab", ["cubic-bezier", 0.4, 0, 0.6, 1], ["zoom"], 0, ["to-color", "red"], 24, ["to-color", "blue"]])~",
           R"~(["case", ["has", "name"], ["error", ""], ["error", ["concat", "no ", "name"]]])~",
       })
    seeds.push_back(bytes_of(text));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const orv_fuzz_map::Situations situations;
  static const std::optional<ExprType> places[] = {std::nullopt, ExprType(Kind::String), ExprType(Kind::Number),
                                                   ExprType(Kind::Color), ExprType(Kind::Boolean)};
  const auto json = orv_json::parse_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!json) return 0;
  const bool own_errors = orv_fuzz_map::raises_own_errors(*json);
  for (const auto& place : places) {
    const auto parsed = orv_piece_map::expression::parse_expression(*json, place);
    if (!parsed) {
      if (parsed.error().detail().empty()) orv_fuzz::fail("a refused expression says nothing of why");
      continue;
    }
    const auto& contexts = situations.contexts();
    std::vector<std::string> outcomes;
    for (const auto& ctx : contexts)
      outcomes.push_back(orv_fuzz_map::outcome_text(orv_piece_map::expression::evaluate(*parsed->expression, ctx), own_errors));
    orv_fuzz_map::check_constancy(outcomes, parsed->feature_constant, parsed->zoom_constant);
  }
  return 0;
}
