/*
 * Runs the map view on a recording backend and a network whose time the test moves. The
 * constructor turns frame requests into requests on the backend and builds the view inside a
 * reactive scope. From then on settle drives everything, taking turns between posted work, one
 * frame and 10 ms of network time until a condition holds. Taking a view down starts with
 * disposing its scope and ends with waiting until no map task is alive, both in show_again and in
 * the destructor.
 */
#include "support/piece_scene.hpp"

#include <fmt/format.h>

#include <thread>

#include "orv/core/frame/frame_clock.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/piece_map_canvas/view/loading.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_piece_map_canvas::testing {
namespace {

// Searches depth first, starting with the node itself, and gives the first canvas. The caller
// takes value() of the answer, so a view without a canvas fails there.
std::optional<orv_core::tree::NodeId> find_canvas(const orv_pieces::testing::PieceHarness& h, orv_core::tree::NodeId node) {
  if (h.kind(node) == "orv.canvas") return node;
  for (const auto child : h.children(node))
    if (auto found = find_canvas(h, child)) return found;
  return std::nullopt;
}

}  // namespace

PieceScene::PieceScene(orv_piece_map::MapState state, std::optional<SceneSource> source,
                       const std::function<void(const view::MapViewPiece&)>& made)
    : posts(pieces.backend), map(std::move(state)) {
  // Without a source the scene writes its own map and loads it through its own client. A given
  // source brings its client along, and no files are written for it.
  if (!source) {
    MapFiles::write(net);
    source = SceneSource{std::string(MapFiles::kStyle), net.client};
  }
  // Frame ticks come from the recording backend's frame requests, as the
  // shell's start wires them; the test fires them with fire_frames. As in
  // the tree, a node without a native view never gets a frame.
  orv_core::frame::install_frame_hook([this](std::uint64_t node, orv_core::frame::FrameInfoCallback callback) {
    const auto view = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) {
      return t.native_view(orv_core::tree::NodeId::from_word(node));
    });
    // No request was made, so the handle has nothing to cancel.
    if (!view) return orv_core::frame::FrameCancelHandle();
    auto request = pieces.backend->request_frame(
        *view, [callback = std::move(callback)](double time) mutable { callback({.time = time}); });
    // The handle owns the request, which keeps it within reach for as long as the view may still
    // cancel the frame.
    return orv_core::frame::FrameCancelHandle([request = std::move(request)]() mutable { request.cancel(); });
  });
  // The recording backend measures a canvas at the size the scene shows.
  pieces.backend->native_sizes["orv.canvas"] = {kWidth, kHeight};
  // Kept so that show_again can build the view a second time from the same style and client.
  source_ = std::move(*source);
  build(made);
}

// Used for the first showing and for later ones. The view is made inside the scope, so that
// disposing the scope ends what it set up. The made callback runs before the piece is moved into
// the tree, while built is still whole.
void PieceScene::build(const std::function<void(const view::MapViewPiece&)>& made) {
  orv_reactive::with_scope(scope, [&] {
    built = view::map_view_piece(source_.style, view::MapViewOptions::create(map), source_.client);
    if (made) made(built);
    root = pieces.build(std::move(built.piece));
  });
  orv_core::shell::tree_resize_root(kWidth, kHeight);
  orv_core::shell::tree_layout_now();
  canvas = find_canvas(pieces, root).value();
  // Sent after the root has its size and the layout has run, the same order that resize keeps.
  orv_pieces::testing::PieceHarness::send(canvas, orv_core::tree::event_kind::resized);
}

// Takes the view down and builds it again over the same map state. The result tells whether the
// old view's tasks ended within the limit of settle; the new view is built either way.
bool PieceScene::show_again() {
  scope.dispose();
  // As the container that showed the page does: its node goes too.
  orv_core::shell::tree_remove(root);
  // What only the test keeps is let go: the fake backend's and the
  // network's records.
  pieces.backend->forget_records();
  if (net.files) net.files->clear_requests();
  // Has to come before the rebuild: the count is not tied to one view, so tasks of the new one
  // would keep it above zero.
  const bool ended = settle([] { return view::live_map_tasks() == 0; });
  scope = orv_reactive::Scope::new_child();
  // An empty callback, so the one given to the constructor does not run again.
  build({});
  return ended;
}

PieceScene::~PieceScene() {
  // The clean-up ends the view's frame subscriptions while the backend that
  // holds their requests is still there.
  if (scope.is_alive()) scope.dispose();
  // Settling uses the backend, the network and its clock, so it is done here in the body, before
  // the members are destroyed. Tasks that outlive it fail the test.
  if (!settle([] { return view::live_map_tasks() == 0; })) ADD_FAILURE() << "map tasks never ended";
}

void PieceScene::run_posted() {
  pieces.backend->run_posted();
  // As the shell's loop does after each call: effects queued meanwhile run.
  orv_reactive::Runtime::current().drain();
}

// Asks for the condition before the frame as well as after the network step, so one that already
// holds costs no time. It gives up after 3000 steps, which is 30 seconds on the network's clock,
// and returns false. Real time passes only in the short sleeps that begin after the first 51
// steps.
bool PieceScene::settle(const std::function<bool()>& done) {
  for (int step = 0; step < 3000; ++step) {
    run_posted();
    if (done()) return true;
    frames(1);
    net.clock->advance(10ms);
    run_posted();
    if (done()) return true;
    if (step > 50) std::this_thread::sleep_for(1ms);  // pool threads decode meanwhile
  }
  return false;
}

// The time carries on from earlier calls and never goes back. Work posted by one frame is run
// before the next one fires.
void PieceScene::frames(int count) {
  for (int i = 0; i < count; ++i) {
    time += kFrame;
    pieces.backend->fire_frames(time);
    run_posted();
  }
}

// The backend's size and the layout are changed before the event goes out, so its handler meets
// the new size. The frame at the end lets the view react.
void PieceScene::resize(double width, double height) {
  pieces.backend->native_sizes["orv.canvas"] = {width, height};
  orv_core::shell::tree_resize_root(width, height);
  orv_core::shell::tree_layout_now();
  orv_pieces::testing::PieceHarness::send(canvas, orv_core::tree::event_kind::resized);
  frames(1);
}

::testing::AssertionResult PieceScene::settle_painted() {
  const auto& options = view()->options;
  // Status and pending count tell about loading, painted about the drawing that follows it; the
  // three must hold at the same moment. If they never do, the message shows which counter was
  // stuck.
  if (settle([&] {
        return options.state.status.get_untracked() == orv_piece_map::MapStatus::ready() &&
               options.pending_tiles.get_untracked() == 0 && painted(*view());
      }))
    return ::testing::AssertionSuccess();
  const auto in = view()->inner.borrow();
  return ::testing::AssertionFailure() << fmt::format(
             "status {} pending {} jobs {} queue {} rasters {} label {} running {} frames {}",
             int(options.state.status.get_untracked().kind), options.pending_tiles.get_untracked(), in->raster_jobs,
             in->raster_queue.size(), in->rasters.size(), in->label_image.has_value(), in->label_job_running,
             in->frame_count);
}

// Counts changes of the flag and not updates of the summary. It starts from false, so false, true,
// true, false, true makes 3, and a summary that is complete at the first run already counts as 1.
// The effect and the caller share the counter.
std::shared_ptr<int> count_complete_flips(const view::MapViewOptions& options) {
  auto flips = std::make_shared<int>(0);
  orv_reactive::Effect::create([flips, last = std::make_shared<bool>(false), summary = options.frame_summary] {
    const bool complete = summary.get().complete;
    *flips += complete != *last;
    *last = complete;
  });
  return flips;
}

// True when a style is present, no raster or label job is queued or running, and the images are
// there. Empty rasters are refused separately, because all_of holds for an empty range.
bool painted(const view::MapView& view) {
  const auto in = view.inner.borrow();
  if (!in->style || in->raster_jobs != 0 || !in->raster_queue.empty() || !in->label_image || in->label_job_running ||
      in->rasters.empty())
    return false;
  return std::ranges::all_of(in->rasters, [](const auto& entry) { return entry.second.image.has_value(); });
}

// Gives an empty list for a canvas with no recorded items. Otherwise the reference leads into the
// backend's own record, so a test that compares two frames should copy the first.
const std::vector<orv_spec::DrawItem>& PieceScene::items() const {
  static const std::vector<orv_spec::DrawItem> none;
  const auto found = pieces.backend->canvas_items.find(pieces.handle(canvas));
  return found == pieces.backend->canvas_items.end() ? none : found->second;
}

// Writes one line per item for comparing drawings as text. Only images show their numbers, so two
// drawings that differ just in a colour, a path or a label give the same dump. An image cut from a
// larger one reads like "image part 0 0 512 512".
std::string dump_items(std::span<const orv_spec::DrawItem> items) {
  using Item = orv_spec::DrawItem;
  std::string out;
  for (const Item& item : items) {
    std::visit(
        [&]<class T>(const T& v) {
          if constexpr (std::is_same_v<T, Item::Fill>) out += "fill\n";
          else if constexpr (std::is_same_v<T, Item::Stroke>) out += "stroke\n";
          else if constexpr (std::is_same_v<T, Item::Text>) out += "text\n";
          else if constexpr (std::is_same_v<T, Item::Image>)
            out += fmt::format("image{} {} {} {} {}\n", v.source ? " part" : "", v.destination.x, v.destination.y,
                               v.destination.width, v.destination.height);
          else if constexpr (std::is_same_v<T, Item::Clip>) out += "clip\n";
          else if constexpr (std::is_same_v<T, Item::Save>) out += "save\n";
          else if constexpr (std::is_same_v<T, Item::Restore>) out += "restore\n";
          else if constexpr (std::is_same_v<T, Item::Transform>) out += "transform\n";
          else out += "other\n";
        },
        item.value);
  }
  return out;
}

}  // namespace orv_piece_map_canvas::testing
