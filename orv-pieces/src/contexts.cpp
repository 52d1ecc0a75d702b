#include "orv/pieces/contexts.hpp"

#include <utility>

#include "orv/reactive/scope.hpp"

namespace orv_pieces {

void provide_field_label(sources::TextSource label) {
  orv_reactive::Scope::current().provide_context(FieldLabelSlot{std::move(label)});
}

std::optional<sources::TextSource> claim_field_label() {
  const std::shared_ptr<FieldLabelSlot> slot =
      orv_reactive::Scope::current().use_context<FieldLabelSlot>();
  if (!slot || !slot->label || !slot->claimed || *slot->claimed) return std::nullopt;
  *slot->claimed = true;
  return slot->label;
}

}  // namespace orv_pieces
