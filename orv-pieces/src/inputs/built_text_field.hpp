#pragma once
// A text field built for a piece that holds it and acts on what was typed
// before the field commits it, as the stepper's arrows do: the field hands
// back the commit of its entry, a submit's without on_submit, so what was
// typed is committed, dropped and replaced on screen in one place.

#include <functional>

#include "orv/pieces/inputs/text_field.hpp"

namespace orv_pieces::inputs {

struct BuiltTextField {
  NodeId node;
  std::function<void()> commit_entry;  // call only while the field's scope is alive
};

BuiltTextField build_text_field(TextFieldPiece piece, BuildCtx ctx);

}  // namespace orv_pieces::inputs
