#include "orv/travel/map_piece.hpp"

#include <cstdlib>
#include <mutex>

#include "orv/localization/negotiation.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/reactive/runtime.hpp"

namespace orv_travel {

using orv_piece_map::MapState;
using orv_piece_map::MapStatus;
using orv_reactive::Memo;

namespace {

std::mutex g_factory_lock;
MapViewFactory g_factory;

// Stands in for the map view in a build without one: nothing to draw, and
// the status that makes the screens say the map is unavailable.
MapView unavailable_map_view(const MapState& state, std::string, std::string) {
  state.status.set(MapStatus::failed(std::string(kMapViewMissing)));
  return MapView{
      .piece = orv_pieces::containers::StackPiece{},
      .busy = [] { return false; },
      .frame_closed = [] { return false; },
  };
}

MapViewFactory current_factory() {
  std::scoped_lock lock(g_factory_lock);
  return g_factory ? g_factory : MapViewFactory(unavailable_map_view);
}

}  // namespace

void set_map_view_factory(MapViewFactory factory) {
  std::scoped_lock lock(g_factory_lock);
  g_factory = std::move(factory);
}

Memo<bool> map_style_ready(const MapState& state) {
  return Memo<bool>::create([status = state.status] { return status.get().kind == MapStatus::Kind::Ready; });
}

Memo<bool> map_hint_visible(Memo<bool> style_ready, std::function<bool()> busy, std::function<bool()> frame_closed) {
  return Memo<bool>::create([style_ready, busy = std::move(busy), frame_closed = std::move(frame_closed)] {
    return style_ready.get() && !busy() && frame_closed();
  });
}

std::string label_language(std::string_view locale) {
  return std::string(locale.substr(0, locale.find_first_of("_-")));
}

std::string map_style_url() {
  const char* url = std::getenv("ORV_MAP_STYLE_URL");
  return url && *url ? std::string(url) : std::string(kDefaultMapStyleUrl);
}

MapPiece build_map_piece(const MapState& state) {
  Memo<bool> style_ready = map_style_ready(state);
  // The map keeps the language it was built with until its page is built again.
  const std::string language =
      label_language(orv_reactive::untrack([] { return orv_localization::current_locale_signal().get(); }));
  MapView view = current_factory()(state, language, map_style_url());
  Memo<bool> hint = map_hint_visible(style_ready, std::move(view.busy), std::move(view.frame_closed));
  return MapPiece{std::move(view.piece), hint};
}

}  // namespace orv_travel
