#pragma once
// The application as the shell runs it: its configuration, its catalogues,
// its root view and the start that puts them together.

#include <functional>
#include <span>
#include <string>

#include "orv/core/shell/start.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/spec/app_config.hpp"
#include "orv/travel/screens.hpp"
#include "orv/travel/world_map.hpp"

namespace orv_travel {

// The seven catalogues, in the configuration's order: ar, de, en, fr, ja,
// ko, zh-CN.
std::span<const orv_localization::Catalog> app_catalogs();

orv_spec::AppConfig app_config();
// "app_title" in the current locale.
std::string app_window_title();

// What the root view makes and its screens share, all in the current scope:
// English widened to "en-US" first, then the trip state, then the world map.
struct AppState {
  TripState trip;
  WorldMap world;
  static AppState create();
};

// The navigation piece over the application's routes and a new AppState.
orv_pieces::AnyPiece root_view();
orv_pieces::AnyPiece root_view(const AppState& state);
orv_pieces::AnyPiece route_screen(const AppRoute& route, const AppState& state);

// The root view as the shell builds it under the main window's root;
// `made` sees the state it made (tests keep it).
orv_core::shell::RootView app_root_view(std::function<void(const AppState&)> made = {});

// `root_view`, and the application's end once the autodrive script has had
// its turn, the way a user's quit ends it: every window closed (each saving
// its frame), WillTerminate raised, then the loop told to end.
orv_core::shell::RootView quitting_after_autodrive(orv_core::shell::RootView root_view);

// Hands the catalogues over, installs the map view and runs the application
// on `backend` with `root_view` (by default `app_root_view()`).
int app_main(orv_core::shell::BackendStart& backend, orv_core::shell::RootView root_view = {});

}  // namespace orv_travel
