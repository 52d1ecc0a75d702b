#pragma once
// Values pieces leave in a scope for the pieces built inside it, found by
// walking the scope chain upwards from the current scope.

#include <memory>
#include <optional>

#include "orv/pieces/sources/source.hpp"

namespace orv_pieces {

// Provided with no content by a navigation piece that builds in a scope of
// its own: routes changed inside are not published as the application's
// current path.
struct RoutePublishingMarker {};

// A form row's label, offered to the first text field built in the row.
struct FieldLabelSlot {
  std::optional<sources::TextSource> label;
  std::shared_ptr<bool> claimed = std::make_shared<bool>(false);
};

// Provides a fresh slot for `label` in the current scope; the answer tells
// whether a field has claimed it since.
std::shared_ptr<const bool> provide_field_label(sources::TextSource label);
// Takes the label of the nearest slot when it has one and nobody took it
// yet; a later field in the same row finds the slot claimed and gets none.
std::optional<sources::TextSource> claim_field_label();

}  // namespace orv_pieces
