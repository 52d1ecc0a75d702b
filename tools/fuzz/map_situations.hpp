#pragma once
// The situations the map entries evaluate style expressions in: no feature,
// an ordinary road, and a feature whose values are awkward (empty, huge, NaN,
// a long text, a list, null), each at zooms from the world view to past the
// deepest tiles, with feature and global state and one sprite image known.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "orv/json/parse.hpp"
#include "orv/piece_map/expression/evaluate.hpp"
#include "orv/piece_map/expression/json_value.hpp"

namespace orv_fuzz_map {

namespace ex = orv_piece_map::expression;

class Situations {
 public:
  static constexpr double kZooms[] = {0, 3.7, 14, 24};
  static constexpr std::size_t kFeaturesPerZoom = 3;

  Situations() {
    road_.type = orv_piece_map::mvt::GeometryType::LineString;
    road_.id = ex::ExprValue(42.0);
    road_.properties.emplace("name", "Hauptstraße");
    road_.properties.emplace("name:de", "Hauptstraße");
    road_.properties.emplace("class", "primary");
    road_.properties.emplace("rank", 3.0);
    road_.properties.emplace("height", 12.5);
    road_.properties.emplace("oneway", true);
    odd_.type = orv_piece_map::mvt::GeometryType::Polygon;
    odd_.id = ex::ExprValue(-0.0);
    odd_.properties.emplace("name", "");
    odd_.properties.emplace("class", std::string(2000, 'w'));
    odd_.properties.emplace("rank", -1e300);
    odd_.properties.emplace("height", std::nan(""));
    odd_.properties.emplace("big", 1.7e308);
    odd_.properties.emplace("list", ex::ExprValue::Array{1.0, "a", ex::Null{}, ex::ExprValue::Array{}});
    odd_.properties.emplace("none", ex::Null{});
    feature_state_.emplace("hover", true);
    global_state_.emplace("theme", "dark");
    const orv_piece_map::mvt::TileFeature* const features[kFeaturesPerZoom] = {nullptr, &road_, &odd_};
    for (double zoom : kZooms)
      for (const orv_piece_map::mvt::TileFeature* feature : features) {
        ex::EvaluationContext ctx;
        ctx.zoom = zoom;
        ctx.feature = feature;
        ctx.feature_state = feature ? &feature_state_ : nullptr;
        ctx.global_state = &global_state_;
        ctx.available_images = &images_;
        contexts_.push_back(ctx);
      }
  }

  // Zoom-major: the features of one zoom follow each other.
  const std::vector<ex::EvaluationContext>& contexts() const { return contexts_; }

 private:
  orv_piece_map::mvt::TileFeature road_, odd_;
  ex::PropertyMap feature_state_, global_state_;
  ex::ImageNames images_{"park"};
  std::vector<ex::EvaluationContext> contexts_;
};

// Whether `json` holds an "error" operator anywhere: the text such an
// expression raises is its own, and may be empty.
inline bool raises_own_errors(const orv_json::Value& json) {
  if (const orv_json::Array* items = json.as_array()) {
    if (!items->empty() && (*items)[0].as_string() && *(*items)[0].as_string() == "error") return true;
    for (const orv_json::Value& item : *items)
      if (raises_own_errors(item)) return true;
  } else if (const orv_json::Object* members = json.as_object()) {
    for (const auto& [name, value] : *members)
      if (raises_own_errors(value)) return true;
  }
  return false;
}

// A value's JSON text, which must read back as JSON, or the error's text,
// which must say something unless the expression raised its own errors.
inline std::string outcome_text(const ex::EvalResult& result, bool own_errors) {
  if (!result) {
    if (result.error().message.empty() && !own_errors) std::abort();
    return "error: " + result.error().to_string();
  }
  std::string text = ex::json_value_text(ex::to_json_value(*result));
  if (!orv_json::parse(text)) std::abort();
  return text;
}

// Outcomes in the order of Situations::contexts(): what is said to read no
// feature must give the same outcome for every feature of a zoom, what is
// said not to read the zoom the same for a feature at every zoom.
inline void check_constancy(const std::vector<std::string>& outcomes, bool feature_constant, bool zoom_constant) {
  constexpr std::size_t per_zoom = Situations::kFeaturesPerZoom;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const std::size_t other = i - i % per_zoom, earlier = i % per_zoom;
    const char* broken = feature_constant && outcomes[i] != outcomes[other] ? "feature"
                         : zoom_constant && outcomes[i] != outcomes[earlier] ? "zoom"
                                                                              : nullptr;
    if (broken) {
      std::fprintf(stderr, "said to read no %s, but gives %s and %s\n", broken, outcomes[i].c_str(),
                   outcomes[*broken == 'f' ? other : earlier].c_str());
      std::abort();
    }
  }
}

}  // namespace orv_fuzz_map
