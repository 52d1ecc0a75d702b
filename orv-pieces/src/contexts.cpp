/*
 * Passes a field's label down through the reactive scope; whoever claims it first gets it, and
 * later claims get nothing.
 */
#include "orv/pieces/contexts.hpp"

#include <utility>

#include "orv/reactive/scope.hpp"

namespace orv_pieces {

std::shared_ptr<const bool> provide_field_label(sources::TextSource label) {
  FieldLabelSlot slot{std::move(label)};
  // Taken before the slot is moved away, so the provider shares the flag that a claim sets.
  std::shared_ptr<const bool> claimed = slot.claimed;
  orv_reactive::Scope::current().provide_context(std::move(slot));
  return claimed;
}

std::optional<sources::TextSource> claim_field_label() {
  const std::shared_ptr<FieldLabelSlot> slot =
      orv_reactive::Scope::current().use_context<FieldLabelSlot>();
  if (!slot || !slot->label || !slot->claimed || *slot->claimed) return std::nullopt;
  *slot->claimed = true;
  return slot->label;
}

}  // namespace orv_pieces
