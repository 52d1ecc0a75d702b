// The canvas build: its node, the resize handler and the draw effect.

#include "orv/pieces/canvas/canvas.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "orv/core/shell/node_wrappers.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::canvas {

namespace shell = orv_core::shell;

NodeId CanvasPiece::build(BuildCtx ctx) && {
  const NodeId node =
      build_native_node(ctx, "orv.canvas", orv_core::tree::AnyValue::of(DrawList{}));
  const orv_reactive::Trigger resized = orv_reactive::Trigger::create();
  bind_node_handler(node, [resized](const NativeEvent& event) {
    if (event.kind == event_kind::resized) resized.notify();
  });
  auto shared = std::make_shared<const DrawFn>(std::move(draw));
  orv_reactive::Effect::create(
      [resized, node, draw = std::move(shared),
       sent = std::optional<std::vector<orv_spec::DrawItem>>()]() mutable {
        resized.track();
        // The frame is the tree's, and the handlers and deferred calls the
        // post-call step runs read for themselves: the drawing follows
        // neither, only the trigger and what it reads itself.
        const std::optional<orv_core::tree::Rect> frame = orv_reactive::untrack([&] {
          const std::optional<orv_core::tree::Rect> laid_out = shell::tree_node_frame(node);
          shell::after_backend_call();
          return laid_out;
        });
        DrawList list;
        (*draw)(list, frame ? frame->width : 0, frame ? frame->height : 0);
        std::vector<orv_spec::DrawItem> items = list.take();
        if (sent && orv_spec::draw_commands_eq(*sent, items)) return;
        orv_reactive::untrack([&] {
          shell::tree_set_canvas_commands(node, items);
          shell::after_backend_call();
        });
        sent = std::move(items);
      });
  return node;
}

}  // namespace orv_pieces::canvas
