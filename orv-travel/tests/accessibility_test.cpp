// What assistive technology and automation scripts are told of each screen:
// every control a user can operate carries a name, in the language shown,
// and keeps it current when the language changes while the app runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/tree/tree.hpp"
#include "orv/localization/negotiation.hpp"
#include "orv/pieces/canvas/canvas.hpp"
#include "orv/reactive/runtime.hpp"
#include "orv/travel/map_piece.hpp"
#include "support/travel_run.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using orv_core::tree::Tree;
using testing::TravelRun;

// The kinds of node a user operates. The navigation menu is left out: the
// native navigation view names each of its rows by the row's title.
const std::set<std::string_view> kControls = {
    "orv.button", "orv.toggle", "orv.slider", "orv.picker", "orv.text_field", "orv.piece.datepicker",
    "orv.piece.stepper", "orv.canvas",
};

struct Named {
  std::string kind;
  std::string element_id;
  std::string name;   // bidi isolates left out
  std::string shown;  // what it shows: its text, a picker's options too
  friend bool operator==(const Named&, const Named&) = default;
};

void PrintTo(const Named& n, std::ostream* out) {
  *out << n.kind << " " << n.element_id << " \"" << n.name << "\" [" << n.shown << "]";
}

std::string shown_by(const orv_core::tree::TreeNode& node) {
  std::string out = testing::plain(node.values.text);
  for (const std::string& option : node.values.options) out += "|" + testing::plain(option);
  return out;
}

// The accessible name: the label given to the control, else the text it
// shows itself (a button's caption).
std::string accessible_name(const orv_core::tree::TreeNode& node) {
  if (node.props.label) return testing::plain(std::string(node.props.label->view()));
  return node.kind == "orv.button" ? testing::plain(node.values.text) : std::string();
}

// Every control on screen, and every label's text, in tree order.
std::vector<Named> screen() {
  return orv_core::shell::with_tree([&](NodeOps& ops) {
    auto& tree = dynamic_cast<Tree&>(ops);
    std::vector<Named> out;
    std::function<void(NodeId)> walk = [&](NodeId id) {
      const auto* n = tree.node(id);
      if (!n) return;
      const std::string element_id = n->element_id.value_or("");
      if (kControls.contains(n->kind) || n->kind == "orv.label")
        out.push_back({n->kind, element_id, n->kind == "orv.label" ? "" : accessible_name(*n), shown_by(*n)});
      for (const NodeId child : n->children) walk(child);
    };
    walk(tree.main_root());
    return out;
  });
}

struct Page {
  const char* name;
  std::vector<AppRoute> path;
  std::size_t maps;
};

const std::vector<Page>& pages() {
  static const std::vector<Page> all = {
      {"discover", {}, 1},
      {"city", {AppRoute::city_page(1)}, 1},
      {"saved", {AppRoute::city_page(1), AppRoute::trip()}, 0},
      {"settings", {AppRoute::settings()}, 0},
  };
  return all;
}

// Maps drawn on a blank canvas, so that the screens hold the map nodes that
// carry the maps' names.
struct CanvasMaps {
  CanvasMaps() {
    set_map_view_factory([](const orv_piece_map::MapState&, std::string, std::string) {
      return MapView{.piece = orv_pieces::canvas::CanvasPiece{[](auto&, double, double) {}},
                     .busy = [] { return false; },
                     .frame_closed = [] { return true; }};
    });
  }
  ~CanvasMaps() { set_map_view_factory({}); }
};

// The maps a page shows.
std::size_t maps_on(const std::vector<Named>& screen) {
  return static_cast<std::size_t>(std::ranges::count(screen, std::string("orv.canvas"), &Named::kind));
}

const char* const kLocales[] = {"en", "ar", "de", "fr", "ja", "ko", "zh-CN"};

TEST(Accessibility, EveryControlOnEveryScreenHasANameInEachLanguage) {
  for (const char* locale : kLocales) {
    testing::on_fresh_thread([locale] {
      const CanvasMaps maps;
      TravelRun app(locale, true);
      app.start();
      for (const Page& page : pages()) {
        app.go(page.path);
        std::size_t controls = 0;
        std::set<std::string> ids;
        for (const Named& n : screen()) {
          if (n.kind == "orv.label") continue;
          ++controls;
          EXPECT_FALSE(n.name.empty()) << locale << " " << page.name << ": " << n.kind << " " << n.element_id;
          // A script tells controls apart by their identifiers.
          EXPECT_TRUE(n.element_id.empty() || ids.insert(n.element_id).second) << page.name << ": " << n.element_id;
        }
        EXPECT_GT(controls, 0u) << page.name;
        EXPECT_EQ(maps_on(screen()), page.maps) << page.name;
      }
    });
  }
}

// A screen shown while the language changes reads as one built in the new
// language: no name or text stays in the language it was built in. The
// saved trip's blank name shows a hint that keeps the language of its
// build, and is left out.
TEST(Accessibility, ALanguageChangeRenamesEveryControlAndLabelInPlace) {
  const auto visit = [](const char* start, const char* switch_to) {
    std::vector<std::vector<Named>> seen;
    testing::on_fresh_thread([&] {
      const CanvasMaps maps;
      TravelRun app(start, true);
      app.start();
      const std::string started_in = orv_localization::current_locale_signal().get_untracked();
      const auto use = [&](const std::string& locale) {
        orv_reactive::batch([&] { orv_localization::current_locale_signal().set(locale); });
        app.backend.fake().run_posted();
      };
      for (const Page& page : pages()) {
        app.go(page.path);
        if (switch_to) use(switch_to);
        std::vector<Named> now = screen();
        std::erase_if(now, [](const Named& n) { return n.element_id == "saved_name"; });
        seen.push_back(std::move(now));
        if (switch_to) use(started_in);
      }
    });
    return seen;
  };
  const std::pair<const char*, const char*> switches[] = {{"en", "ja"}, {"ja", "ar"}, {"ar", "en-US"}};
  for (const auto& [from, to] : switches) {
    SCOPED_TRACE(std::string(from) + " to " + to);
    const auto started = visit(to, nullptr);
    const auto switched = visit(from, to);
    ASSERT_EQ(switched.size(), started.size());
    for (std::size_t i = 0; i < started.size(); ++i) EXPECT_EQ(switched[i], started[i]) << pages()[i].name;
  }
}

}  // namespace
}  // namespace orv_travel
