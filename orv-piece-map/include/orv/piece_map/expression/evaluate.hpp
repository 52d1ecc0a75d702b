#pragma once
// Evaluation of a parsed expression for one situation of the map: a zoom
// and, when styling a feature, that feature. Pure: the tree and the context
// are only read, so one tree may be evaluated from many threads at once.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "orv/piece_map/camera/camera.hpp"
#include "orv/piece_map/expression/expr.hpp"
#include "orv/piece_map/mvt/tile.hpp"

namespace orv_piece_map::expression {

using PropertyMap = std::map<std::string, ExprValue, std::less<>>;
// Hashed: "image" looks a name up on every evaluation, per feature.
using ImageNames = std::unordered_set<std::string>;

// Everything an expression may read. Absent inputs are normal: the reads give
// Null, false or empty results and never fail.
struct EvaluationContext {
  double zoom = 0;
  const mvt::TileFeature* feature = nullptr;
  const PropertyMap* feature_state = nullptr;
  const PropertyMap* global_state = nullptr;
  const ImageNames* available_images = nullptr;
  std::optional<camera::TileId> tile;  // the tile being styled, when there is one
};

using EvalResult = std::expected<ExprValue, ExprError>;

// The value of `e`, or the first error raised (with the raising node's key).
EvalResult evaluate(const Expr& e, const EvaluationContext& ctx);

// Truthiness: Null, false, 0, NaN and "" are false; everything else is true.
bool is_truthy(const ExprValue& v);

}  // namespace orv_piece_map::expression
