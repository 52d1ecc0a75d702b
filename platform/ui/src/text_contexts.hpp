#pragma once
// The font engine's contexts every text layout is made in: one for each
// direction, over one font map, which fonts added since replace.

#include "orv/ui/value.hpp"

typedef struct _PangoContext PangoContext;

namespace orv_ui {

// The UI thread's context for text of `direction`, its font map fresh for
// the fonts added since the last call.
PangoContext* shared_context(FlowDirection direction);

}  // namespace orv_ui
