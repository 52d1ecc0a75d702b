/*
 * Builds the map piece and ties a MapView to its reactive scope, its canvas node and its gestures.
 * The view is made first with a null node. Effects then load the style and watch camera requests,
 * and the canvas's build hook fills in the node, which camera motion needs before it can subscribe
 * to frames. Input events reach the view through weakly held handlers, and draw calls go to its
 * draw_frame. When the scope is cleaned up, the view is marked dead before its motion, ticks and
 * tasks are ended.
 */
#include "orv/piece_map_canvas/view/map_view_piece.hpp"

#include "orv/core/shell/core_state.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/piece_map_canvas/attribution/attribution.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/pieces/canvas/canvas.hpp"
#include "orv/pieces/containers/rebuilt_content.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/decorators/node_decorators.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_piece_map_canvas::view {
namespace {

using orv_core::tree::GestureKind;
using orv_core::tree::NativeEvent;
namespace events = orv_core::tree;

constexpr std::uint8_t kBottomLeft = 6;

// The velocity the shell tracked for the node's gesture when it ended.
orv_geometry::Point release_velocity(const MapView& view, GestureKind kind) {
  auto* state = orv_core::shell::core_state_ptr();
  if (!state) return {};
  // Asked for on every event, whatever its phase; on_pan and on_scroll hand the result to fling
  // only in phase 2.
  return state->gestures.borrow()->gesture_velocity(view.node.to_word(), kind);
}

// Each handler holds the view weakly: the scope's clean-up lets it go.
template <class Event, class Act>
orv_pieces::HandlerFn handler(const std::shared_ptr<MapView>& view, Act act) {
  return [weak = std::weak_ptr<MapView>(view), act](const NativeEvent& event) {
    const auto v = weak.lock();
    const Event* payload = event.payload_as<Event>();
    // The payload is null when the event carries another type, and such an event is ignored, as is
    // one that comes after clean-up.
    if (v && v->alive && payload) act(*v, *payload);
  };
}

void clean_up(const std::shared_ptr<MapView>& view) {
  // Set first: a paint task that resumes later checks this flag and ends without asking for a
  // repaint.
  view->alive = false;
  // Borrows the inner state mutably for each slot it empties, so it has to run before the borrow
  // below is taken.
  view->stop_motion();
  {
    // Ending a subscription runs none of the view's code, so the borrow may stay.
    auto in = view->inner.borrow_mut();
    // stop_motion ends only inertia, momentum and flight. A tap still waiting for its confirmation
    // is dropped here and never reported.
    in->motion.tap_confirm.reset();
    in->motion.commit.reset();
    in->pump_tick.reset();
    in->label_tick.reset();
  }
  cancel_view_tasks(*view);
}

}  // namespace

MapViewPiece map_view_piece(std::string style_url, MapViewOptions options, orv_part_http::client::HttpClient client) {
  // A request already in the signal counts as applied: if it holds seq 7, apply_camera_request
  // returns at 7 and acts on 8. This is read before the options are moved into the view.
  const std::uint64_t applied = [&] {
    const auto request = options.state.camera_request.get_untracked();
    return request ? request->seq : 0;
  }();
  auto view = MapView::create(std::move(options), orv_core::tree::NodeId::null(), std::move(client));
  view->inner.borrow_mut()->motion.applied_request = applied;

  const auto scope = orv_reactive::Scope::current();
  scope.on_cleanup([view] { clean_up(view); });
  // Only the language is tracked, so a change of language resets the view and loads the style
  // again. Signals read during the reset or the load do not rerun the effect.
  orv_reactive::Effect::create([view, style_url = std::move(style_url)] {
    auto language = view->options.language.get();
    orv_reactive::untrack([&] {
      view->reset();
      view->load_style(style_url, std::move(language));
    });
  });
  // apply_camera_request reads the signal before it tests the node, so a run before the build does
  // nothing yet still subscribes to later requests.
  orv_reactive::Effect::create([weak = std::weak_ptr<MapView>(view)] {
    if (const auto v = weak.lock()) v->apply_camera_request();
  });

  orv_pieces::canvas::CanvasPiece canvas{[weak = std::weak_ptr<MapView>(view)](orv_spec::DrawList& list, double w,
                                                                              double h) {
    if (const auto v = weak.lock()) MapView::draw_frame(v, list, w, h);
  }};
  namespace deco = orv_pieces::decorators;
  auto gestures =
      orv_pieces::PieceBuilder(std::move(canvas))
          .inner_hook([view](orv_core::tree::NodeId node) mutable {
            view->node = node;
            if (!view->alive) return;
            // A camera set or requested after making and before building waited for the node.
            const std::optional<Camera> staged = view->inner.borrow()->motion.pending;
            // The camera is already pending, but with a null node no commit was subscribed.
            // Staging it again, now that the node is set, starts the commit that writes it to the
            // signals.
            if (staged) view->set_camera(*staged);
            // Untracked because the call reads the request signal with get(), which would
            // otherwise tie the surrounding build to it. A bounds fit still waits for the first
            // draw with a size.
            orv_reactive::untrack([&] { view->apply_camera_request(); });
          })
          .wrap(deco::on_drag(handler<events::DragEvent>(view,
                                                         [](MapView& v, const events::DragEvent& e) {
                                                           const auto velocity = release_velocity(v, GestureKind::Drag);
                                                           // The translation is the total since the drag began;
                                                           // on_pan subtracts the previous total to get each
                                                           // step.
                                                           v.on_pan({e.position.x, e.position.y, e.translation.x,
                                                                     e.translation.y, e.phase, velocity.x, velocity.y});
                                                         }),
                              2))
          .wrap(deco::on_gesture(handler<events::PanEvent>(view,
                                                           [](MapView& v, const events::PanEvent& e) {
                                                             const auto velocity = release_velocity(v, GestureKind::Pan);
                                                             // Increments are steps already, so on_scroll pans by
                                                             // them directly.
                                                             v.on_scroll(e.increment.x, e.increment.y, e.phase,
                                                                         velocity.x, velocity.y);
                                                           }),
                                 GestureKind::Pan))
          .wrap(deco::on_gesture(handler<events::PinchEvent>(view,
                                                             [](MapView& v, const events::PinchEvent& e) {
                                                               // The scale is relative to the start of the pinch:
                                                               // on_pinch adds its log2 to the starting zoom, so a
                                                               // scale of 2 from zoom 10 gives zoom 11.
                                                               v.on_pinch(e.scale, e.position.x, e.position.y, e.phase);
                                                             }),
                                 GestureKind::Pinch))
          .wrap(deco::on_gesture(handler<events::RotateEvent>(view,
                                                              [](MapView& v, const events::RotateEvent& e) {
                                                                // The angle is in radians from the start of the
                                                                // gesture. 0.1 is about 5.7 degrees; less the dead
                                                                // zone of 4, it turns a starting bearing of 30 to
                                                                // about 28.3.
                                                                v.on_rotate(e.phase, e.angle, e.position.x,
                                                                            e.position.y);
                                                              }),
                                 GestureKind::Rotate))
          .wrap(deco::on_gesture(handler<orv_geometry::Point>(
                                     view, [](MapView& v, const orv_geometry::Point& p) { v.on_tap(p.x, p.y); }),
                                 GestureKind::Tap));

  orv_pieces::containers::RebuiltContent<std::vector<AttributionEntry>> strip{
      [entries = view->attribution_entries]() -> std::optional<std::vector<AttributionEntry>> {
        auto list = entries.get();
        // With no entries there is no value to build from, so attribution_strip is not called with
        // an empty list.
        if (list.empty()) return std::nullopt;
        return list;
      },
      [](const std::vector<AttributionEntry>& entries) { return attribution::attribution_strip(entries); }};
  orv_pieces::containers::Children layers;
  layers.emplace_back(std::move(gestures));
  layers.emplace_back(std::move(strip));
  // What the application gives the map (an accessibility label) belongs on
  // the canvas, the control the keyboard reaches and a screen reader reads,
  // not on the container that lays the attribution over it.
  auto overlay = orv_pieces::PieceBuilder(orv_pieces::containers::OverlayPiece{std::move(layers), kBottomLeft})
                     .inner_hook([weak = std::weak_ptr<MapView>(view)](orv_core::tree::NodeId container) {
                       const auto v = weak.lock();
                       // The canvas's own hook sets this node, so the redirect is made only if
                       // that hook ran before this one.
                       if (!v || v->node.is_null()) return;
                       orv_core::shell::backend_call(
                           [&](orv_core::tree::NodeOps& tree) { tree.set_redirect(container, v->node); });
                     });
  return {std::move(overlay), view};
}

}  // namespace orv_piece_map_canvas::view
