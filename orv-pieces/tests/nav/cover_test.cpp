#include "orv/pieces/nav/cover.hpp"

#include <gtest/gtest.h>

#include "orv/core/nav/route_table.hpp"
#include "orv/core/shield/shield.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
using testing::on_fresh_thread;
using testing::PieceHarness;

// A cover whose content logs its builds and disposals.
struct CoverFixture {
  PieceHarness h;
  Presented presented = Presented::create(std::nullopt);
  std::vector<std::string> log;
  NodeId node;

  explicit CoverFixture(std::uint8_t routed = 0) {
    CoverPiece cover;
    cover.presented = presented;
    cover.routed = routed;
    cover.content = [this](const std::string& text) -> AnyPiece {
      log.push_back("build " + text);
      orv_reactive::Scope::current().on_cleanup([this, text] { log.push_back("dispose " + text); });
      return leaves::LabelPiece(sources::TextSource(std::string_view(text)));
    };
    node = h.build(std::move(cover));
  }
  // The updates the element received since the last call: S(how), H.
  std::string updates() {
    std::string out;
    const auto all = h.updates_of<tree::CoverUpdate>(node);
    for (; seen < all.size(); ++seen) {
      if (std::holds_alternative<tree::CoverUpdate::Show>(all[seen].change)) out += "S";
      if (std::holds_alternative<tree::CoverUpdate::Hide>(all[seen].change)) out += "H";
    }
    return out;
  }
  std::size_t seen = 0;
};

TEST(Cover, ShowsReplacesAndHidesOnlyWhenTheBackendHasHidden) {
  on_fresh_thread([] {
    CoverFixture f;
    using Log = std::vector<std::string>;
    struct Step {
      const char* what;
      std::optional<std::string> presented;  // "report": the backend's hide report
      std::string updates;
      Log log;
      std::vector<std::string> shown;  // the texts of the cover's content nodes
    };
    const Step steps[] = {
        {"show", "a", "S", {"build a"}, {"a"}},
        {"the same text", "a", "", {}, {"a"}},
        {"replace", "b", "S", {"dispose a", "build b"}, {"b"}},
        {"none", std::nullopt, "H", {}, {"b"}},
        {"the same text before the report", "b", "S", {"dispose b", "build b"}, {"b"}},
        {"none again", std::nullopt, "H", {}, {"b"}},
        {"hide report", "report", "", {"dispose b"}, {}},
        {"a report nobody asked for", "report", "", {}, {}},
    };
    for (const Step& step : steps) {
      f.log.clear();
      if (step.presented == "report") PieceHarness::send(f.node, event_kind::cover_dismissed);
      else PieceHarness::write(f.presented, step.presented);
      EXPECT_EQ(f.updates(), step.updates) << step.what;
      EXPECT_EQ(f.log, step.log) << step.what;
      std::vector<std::string> shown;
      for (NodeId child : f.h.children(f.node)) shown.push_back(f.h.label_props(child).text);
      EXPECT_EQ(shown, step.shown) << step.what;
    }
  });
}

TEST(Cover, ContentThatFaultsIsBuiltAgainWhenItsTextReturns) {
  on_fresh_thread([] {
    PieceHarness h;
    auto presented = Presented::create(std::nullopt);
    auto builds = std::make_shared<std::vector<std::string>>();
    CoverPiece cover;
    cover.presented = presented;
    cover.content = [builds, failing = std::make_shared<bool>(true)](const std::string& text) -> AnyPiece {
      builds->push_back(text);
      if (text == "b" && std::exchange(*failing, false)) throw std::runtime_error("no content");
      return leaves::LabelPiece(sources::TextSource(std::string_view(text)));
    };
    const NodeId node = h.build(std::move(cover));
    PieceHarness::write(presented, std::optional<std::string>("a"));
    EXPECT_THROW(PieceHarness::write(presented, std::optional<std::string>("b")), std::runtime_error);
    PieceHarness::write(presented, std::optional<std::string>("a"));
    EXPECT_EQ(*builds, (std::vector<std::string>{"a", "b", "a"})) << "a's content went when b's was begun";
    ASSERT_EQ(h.children(node).size(), 1u);
    EXPECT_EQ(h.label_props(h.children(node)[0]).text, "a");
  });
}

// Content that faults once it has begun building its nodes.
struct FaultingPiece {
  NodeId build(BuildCtx) && { throw std::runtime_error("no content"); }
};

// A first presentation that faults never reaches the screen: nothing of it
// may stay live under the hidden cover, and its text shows when presented again.
TEST(Cover, AFirstPresentationThatFaultsLeavesNothingAndShowsNextTime) {
  const struct {
    const char* what;
    bool content_faults;  // otherwise the background does
  } cases[] = {{"half-built content", true}, {"a background that faults", false}};
  for (const auto& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto presented = Presented::create(std::nullopt);
      auto log = std::make_shared<std::vector<std::string>>();
      auto failing = std::make_shared<bool>(true);
      CoverPiece cover;
      cover.presented = presented;
      cover.content = [log, failing, faults = c.content_faults](const std::string& text) -> AnyPiece {
        log->push_back("build " + text);
        orv_reactive::Scope::current().on_cleanup([log, text] { log->push_back("dispose " + text); });
        AnyPiece label = leaves::LabelPiece(sources::TextSource(std::string_view(text)));
        if (faults && *failing) return containers::StackPiece{containers::children(std::move(label), FaultingPiece{})};
        return label;
      };
      cover.background = [failing, faults = c.content_faults](const std::string&) -> orv_spec::ColorRef {
        if (!faults && *failing) throw std::runtime_error("no background");
        return orv_spec::ColorRef(orv_spec::Rgba{1, 1, 1, 1});
      };
      const NodeId node = h.build(std::move(cover));
      EXPECT_THROW(PieceHarness::write(presented, std::optional<std::string>("a")), std::runtime_error);
      EXPECT_EQ(*log, (std::vector<std::string>{"build a", "dispose a"})) << c.what;
      EXPECT_TRUE(h.children(node).empty()) << c.what;

      *failing = false;
      PieceHarness::write(presented, std::optional<std::string>());
      PieceHarness::write(presented, std::optional<std::string>("a"));
      const auto updates = h.updates_of<tree::CoverUpdate>(node);
      ASSERT_EQ(updates.size(), 1u) << c.what;
      EXPECT_TRUE(std::holds_alternative<tree::CoverUpdate::Show>(updates[0].change)) << c.what;
      ASSERT_EQ(h.children(node).size(), 1u) << c.what;
      EXPECT_EQ(h.label_props(h.children(node)[0]).text, "a") << c.what;
    });
  }
}

// Dismissing hides what the backend shows: also a cover whose replacement
// content faulted, which would otherwise stay over the window for good.
TEST(Cover, DismissingHidesACoverExactlyWhenTheBackendShowsIt) {
  const struct {
    const char* what;
    std::vector<std::string> presented;  // "b" faults
    std::size_t hides;
  } cases[] = {
      {"shown, then a replacement that faults", {"a", "b"}, 1},
      {"a first presentation that faults", {"b"}, 0},
  };
  for (const auto& c : cases) {
    on_fresh_thread([&] {
      PieceHarness h;
      auto presented = Presented::create(std::nullopt);
      CoverPiece cover;
      cover.presented = presented;
      cover.content = [](const std::string& text) -> AnyPiece {
        if (text == "b") throw std::runtime_error("no content");
        return leaves::LabelPiece(sources::TextSource(std::string_view(text)));
      };
      const NodeId node = h.build(std::move(cover));
      for (const std::string& text : c.presented) {
        if (text == "b") EXPECT_THROW(PieceHarness::write(presented, std::optional(text)), std::runtime_error);
        else PieceHarness::write(presented, std::optional(text));
      }
      PieceHarness::write(presented, std::optional<std::string>());
      std::size_t hides = 0;
      for (const auto& u : h.updates_of<tree::CoverUpdate>(node))
        hides += std::holds_alternative<tree::CoverUpdate::Hide>(u.change);
      EXPECT_EQ(hides, c.hides) << c.what;
    });
  }
}

// Each update the cover sends is followed by the shell catching up, so what
// the backend raised meanwhile is delivered before the effect returns.
TEST(Cover, WhatTheBackendRaisesWhileShowingShieldingOrHidingIsDeliveredAtOnce) {
  on_fresh_thread([] {
    CoverFixture f;
    testing::EventProbe probe(f.h);
    probe.watch(f.node);
    std::uint64_t shield = 0;
    const struct {
      const char* what;
      std::function<void()> step;
    } steps[] = {
        {"show", [&] { PieceHarness::write(f.presented, std::optional<std::string>("a")); }},
        {"shield up", [&] { orv_reactive::batch([&] { shield = orv_core::shield::raise_shield(); }); }},
        {"shield down", [&] { orv_reactive::batch([&] { orv_core::shield::lower_shield(shield); }); }},
        {"hide", [&] { PieceHarness::write(f.presented, std::optional<std::string>()); }},
    };
    for (const auto& s : steps) {
      const std::size_t before = probe.queued();
      s.step();
      ASSERT_EQ(probe.queued(), before + 1) << s.what;
      EXPECT_EQ(probe.received(), probe.queued()) << s.what;
    }
  });
}

TEST(Cover, SystemBackDismissesAShownCover) {
  on_fresh_thread([] {
    CoverFixture f;
    PieceHarness::write(f.presented, std::optional<std::string>("a"));
    PieceHarness::send(f.node, event_kind::back_requested, tree::AnyValue::of(std::uint8_t{0}));
    EXPECT_EQ(f.presented.get_untracked(), std::nullopt);
    EXPECT_EQ(f.updates(), "SH");
  });
}

TEST(Cover, ASheetTheBackendCannotShowIsDrawnInATransparentCover) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::CoverSheet, orv_core::Support::Unsupported);
    auto presented = Presented::create(std::optional<std::string>("share"));
    CoverPiece cover;
    cover.presented = presented;
    cover.sheet = 1;
    cover.sheet_dismiss = 1;
    cover.content = [](const std::string&) -> AnyPiece { return leaves::LabelPiece("sheet"); };
    const NodeId node = h.build(std::move(cover));
    const auto updates = h.updates_of<tree::CoverUpdate>(node);
    ASSERT_EQ(updates.size(), 1u);
    const auto& show = std::get<tree::CoverUpdate::Show>(updates[0].change);
    EXPECT_EQ(show.background, orv_spec::ColorRef(orv_spec::Rgba{0, 0, 0, 0}));
    const NodeId card = h.children(node).at(0);
    EXPECT_NE(h.kind(card), "orv.label") << "the content sits in a sheet container";
  });
}

TEST(Cover, ARoutedCoverAnswersBackOnlyWhileShown) {
  on_fresh_thread([] {
    CoverFixture f(1);
    EXPECT_FALSE(orv_core::nav::nav_back()) << "hidden: the back step goes on";
    EXPECT_TRUE(orv_core::nav::route_url("details"));
    EXPECT_EQ(f.presented.get_untracked(), std::optional<std::string>("details"));
    EXPECT_EQ(orv_core::nav::current_route_path(), "details");
    EXPECT_TRUE(orv_core::nav::nav_back());
    EXPECT_EQ(f.presented.get_untracked(), std::nullopt);
  });
}

TEST(Cover, AShownCoverProvidesItsSequenceAndDepthToItsContent) {
  on_fresh_thread([] {
    PieceHarness h;
    auto outer = Presented::create(std::optional<std::string>("outer"));
    auto inner = Presented::create(std::optional<std::string>("inner"));
    std::vector<CoverContext> seen;
    CoverPiece cover;
    cover.presented = outer;
    cover.content = [&](const std::string&) -> AnyPiece {
      seen.push_back(*enclosing_cover());
      CoverPiece nested;
      nested.presented = inner;
      nested.content = [&](const std::string&) -> AnyPiece {
        seen.push_back(*enclosing_cover());
        return leaves::LabelPiece("inside");
      };
      return nested;
    };
    EXPECT_FALSE(enclosing_cover());
    h.build(std::move(cover));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].depth, 1u);
    EXPECT_EQ(seen[1].depth, 2u);
    EXPECT_LT(*seen[0].sequence, *seen[1].sequence) << "the later show takes the next number";
  });
}

}  // namespace
}  // namespace orv_pieces::nav
