/*
 * Keeps a progress node following a computed number source, with values clamped to 0 through 1.
 */
#include "orv/pieces/sources/bind_progress_value.hpp"

#include <optional>

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/bind_effect.hpp"

namespace orv_pieces::sources {

// 1.7 gives 1 and -0.2 gives 0; NaN fails both comparisons and is returned unchanged.
double clamp_fraction(double value) {
  if (value < 0) return 0;
  if (value > 1) return 1;
  return value;
}

void bind_progress_value(NumberSource source, orv_core::tree::NodeId node) {
  if (!source.is_computed()) return;
  // Read before source is moved into the closure below, and clamped like the effect's own reads so
  // that the two compare alike.
  const double initial = clamp_fraction(source.get_untracked());
  bind_effect<double>(
      [source = std::move(source)] { return clamp_fraction(source.get()); },
      [node](double value) {
        using orv_core::tree::ProgressUpdate;
        orv_core::shell::node_update_props(
            node, orv_core::tree::AnyValue::of(ProgressUpdate{ProgressUpdate::Value{value}}), false);
      },
      std::optional<double>(initial));
}

}  // namespace orv_pieces::sources
