#pragma once
// Test support: the application as app_main starts it, headless on the
// FakeBackend, found and driven through its element identifiers.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/shell/app_localization.hpp"
#include "orv/core/shell/event_pump.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/core/tree/tree.hpp"
#include "orv/testing/fake_start.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/travel/app.hpp"
#include "support/travel_support.hpp"

namespace orv_travel::testing {

using orv_core::tree::NodeId;
using orv_core::tree::NodeOps;
using orv_core::tree::Tree;

// The application as app_main starts it, keeping a handle on its state.
struct TravelRun {
  orv::testing::ScopedEnv env;
  orv::testing::FakeStart backend;
  std::optional<AppState> state;

  // Started in `locale`; with `save_from_tokyo`, launched on Tokyo's page,
  // whose trip the autodrive saves.
  explicit TravelRun(const char* locale, bool save_from_tokyo = false) {
    env.set("ORV_LOCALE", locale).set("ORV_LOG", "off");
    if (save_from_tokyo) env.set("ORV_DEEPLINK", "city-1").set("ORV_AUTODRIVE", "save_trip:press");
    else env.unset("ORV_DEEPLINK").unset("ORV_AUTODRIVE");
  }
  // Runs in real time on `loop` instead, until the backend's quit() or
  // `limit`; without a deep link.
  TravelRun(const char* locale, orv::testing::UiLoop& loop, std::chrono::milliseconds limit)
      : backend(loop, limit) {
    env.set("ORV_LOCALE", locale).set("ORV_LOG", "off").unset("ORV_DEEPLINK").unset("ORV_AUTODRIVE");
  }

  void start() {
    orv_core::shell::set_app_catalogs(app_catalogs());
    orv_core::shell::run_app(app_config(), backend, app_root_view([this](const AppState& made) { state = made; }));
  }
  ~TravelRun() { orv_core::shell::set_app_catalogs({}); }

  std::optional<NodeId> find(std::string_view id) const {
    return orv_core::shell::with_tree([&](NodeOps& tree) { return tree.find_by_element_id(id); });
  }
  std::optional<std::string> text(std::string_view id) const {
    const auto node = find(id);
    if (!node) return std::nullopt;
    const auto values = orv_core::shell::with_tree([&](NodeOps& tree) { return tree.node_values(*node); });
    return values ? std::optional(testing::plain(values->text)) : std::nullopt;
  }
  // The texts of every label on screen, in tree order.
  std::vector<std::string> label_texts() const {
    return orv_core::shell::with_tree([&](NodeOps& ops) {
      auto& tree = dynamic_cast<Tree&>(ops);
      std::vector<std::string> out;
      std::function<void(NodeId)> walk = [&](NodeId node) {
        const auto values = tree.kind(node) == "orv.label" ? tree.node_values(node) : std::nullopt;
        if (values) out.push_back(testing::plain(values->text));
        if (const auto* n = tree.node(node))
          for (const NodeId child : n->children) walk(child);
      };
      walk(tree.main_root());
      return out;
    });
  }
  bool shows(std::string_view text) const {
    const std::vector<std::string> texts = label_texts();
    return std::ranges::find(texts, text) != texts.end();
  }
  void press(std::string_view id) {
    const auto node = find(id);
    ASSERT_TRUE(node) << id;
    orv_core::shell::send_node_event(node->to_word(), {orv_core::tree::event_kind::click, {}});
    backend.fake().run_posted();
  }
  void go(std::vector<AppRoute> path) {
    orv_reactive::batch([&] { state->trip.navigation_path.set(std::move(path)); });
    backend.fake().run_posted();
  }
};

}  // namespace orv_travel::testing
