/*
 * Checks what a navigation row shows beside its title: an icon or image, its tint, and a badge for
 * progress. Rows are held in signals, so a test builds a piece once, writes a changed row or
 * progress list, and looks at what the recording backend was sent. The ring is checked twice,
 * first as lowered drawing commands and then as the canvas item that a built badge draws.
 */
#include "orv/pieces/nav/row_icon.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/spec/drawing/draw_commands.hpp"

namespace orv_pieces::nav {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

NavRow destination_row(RouteKey route, std::optional<std::string> icon = std::nullopt) {
  NavRow row;
  // The key carries a prefix and so differs from the route. The progress list below names bare
  // routes, which is how a badge finds its row.
  row.key = "item:" + route;
  row.route = std::move(route);
  row.icon = std::move(icon);
  return row;
}

// Collects depth first, a node before its descendants, and counts the starting node itself, since
// a built piece may be the very node looked for.
std::vector<NodeId> of_kind(const PieceHarness& h, NodeId from, std::string_view kind) {
  std::vector<NodeId> out;
  if (h.kind(from) == kind) out.push_back(from);
  for (NodeId child : h.children(from))
    for (NodeId found : of_kind(h, child, kind)) out.push_back(found);
  return out;
}

TEST(RowBadge, AQuarterRingStartsAtTheTop) {
  on_fresh_thread([] {
    orv_spec::DrawList list;
    nav_progress_ring(list, 20, 20, 0.25, orv_spec::Rgba{1, 0, 0, 1});
    const orv_spec::DrawCommands commands = orv_spec::lower_draw_commands(list.items());
    ASSERT_EQ(commands.record_count(), 1u);
    const auto record = commands.record(0);
    const std::vector<double> operands(record.begin(), record.begin() + 8);
    // The 20 by 20 box is drawn in by 1 on each side, which leaves 18 by 18. The arc starts at -90
    // degrees, the top, and sweeps 0.25 of 360, which is 90.
    EXPECT_EQ(operands, (std::vector<double>{double(orv_spec::DrawOp::StrokeArc), 1, 1, 18, 18, -90, 90, 2}));

    // Fractions are held between 0 and 1: 1.5 gives a full circle and -0.5 nothing. Not-a-number
    // fails every ordered comparison, so it needs a case of its own and must come out as 0.
    const std::pair<double, double> sweeps[] = {
        {1.5, 360}, {-0.5, 0}, {0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [fraction, sweep] : sweeps) {
      orv_spec::DrawList clamped;
      nav_progress_ring(clamped, 20, 20, fraction, orv_spec::Rgba{});
      // Operand 6 is the sweep, the 90 in the list above.
      EXPECT_EQ(orv_spec::lower_draw_commands(clamped.items()).record(0)[6], sweep) << fraction;
    }
  });
}

TEST(RowBadge, RowsShowARingASpinnerOrNothing) {
  on_fresh_thread([] {
    PieceHarness h;
    // There are three states: a fraction draws a ring, an entry without a value shows a spinner,
    // and a route missing from the list shows nothing.
    auto progress = Signal<std::vector<std::pair<RouteKey, std::optional<double>>>>::create(
        {{"b", 0.25}, {"c", std::nullopt}});
    const RowProgressFn read = [progress] { return progress.get(); };
    NavRow header;
    header.key = "header:s";
    // The first built gets the root's frame.
    const NodeId b = h.build(nav_row_progress_badge(Signal<NavRow>::create(destination_row("b")), read));
    const NodeId a = h.build(nav_row_progress_badge(Signal<NavRow>::create(destination_row("a")), read));
    const NodeId c = h.build(nav_row_progress_badge(Signal<NavRow>::create(destination_row("c")), read));
    const NodeId none = h.build(nav_row_progress_badge(Signal<NavRow>::create(header), read));
    // Route b has progress, but without a function to read it no badge appears.
    const NodeId unasked = h.build(nav_row_progress_badge(Signal<NavRow>::create(destination_row("b")), nullptr));

    EXPECT_TRUE(h.children(a).empty());
    EXPECT_TRUE(h.children(none).empty()) << "a header never shows a badge";
    EXPECT_TRUE(h.children(unasked).empty());
    EXPECT_EQ(of_kind(h, c, "orv.progress").size(), 1u);
    const std::vector<NodeId> ring = of_kind(h, b, "orv.canvas");
    ASSERT_EQ(ring.size(), 1u);
    // The canvas needs its frame from the layout before the resized event makes it draw. Its items
    // are read from the backend after that.
    orv_core::shell::tree_layout_now();
    PieceHarness::send(ring[0], event_kind::resized);
    const auto& items = h.backend->canvas_items.at(h.handle(ring[0]));
    ASSERT_EQ(items.size(), 1u);
    const auto* stroke = std::get_if<orv_spec::DrawItem::Stroke>(&items[0].value);
    ASSERT_TRUE(stroke);
    EXPECT_EQ(stroke->shape, orv_spec::Shape(orv_spec::Shape::Arc{-90, 90, 1, 1, 18, 18}));
    EXPECT_EQ(stroke->paint, orv_spec::Paint(orv_spec::ColorRef::role(orv_spec::ThemeRole::Accent).resolve_current()))
        << "a row without tint draws in the accent colour";

    // The write replaces the whole list, so a gains a ring and b, no longer named, loses its own.
    PieceHarness::write(progress, std::vector<std::pair<RouteKey, std::optional<double>>>{{"a", 0.5}});
    EXPECT_EQ(of_kind(h, a, "orv.canvas").size(), 1u);
    EXPECT_TRUE(h.children(b).empty());
  });
}

TEST(RowIcon, FilesShowAsImagesNamesAsIconsAndTheTintFollowsTheRow) {
  on_fresh_thread([] {
    PieceHarness h;
    // Flag 0 marks a file and 1 an icon name. A drive letter counts as a file only with a
    // separator after it, so "C:rome.png" is a name. One leading slash makes a file, but a leading
    // backslash needs a second one.
    const std::pair<std::optional<std::string>, std::uint8_t> cases[] = {
        {"C:\\photos\\rome.png", 0}, {"/srv/rome.png", 0}, {"\\\\server\\icons\\rome.png", 0},
        {"\\\\?\\C:\\rome.png", 0}, {"\\icons\\rome.png", 1}, {"C:", 1},
        {"C:rome.png", 1}, {"globe", 1}, {std::nullopt, 1}};
    for (const auto& [icon, flag] : cases) {
      const NodeId leading = h.build(nav_row_leading(Signal<NavRow>::create(destination_row("a", icon)), nullptr));
      const std::vector<NodeId> images = of_kind(h, leading, "orv.image");
      ASSERT_EQ(images.size(), 1u);
      const auto& props = h.props_of<tree::ImageProps>(images[0]);
      EXPECT_EQ(props.flag_a, flag) << icon.value_or("none");
      EXPECT_EQ(std::get<tree::ImageUpdate::Path>(props.source).path, icon.value_or(""));
    }

    NavRow row = destination_row("a", "globe");
    row.icon_tint = orv_spec::Rgba{1, 0, 0, 1};
    auto signal = Signal<NavRow>::create(row);
    const NodeId icon = h.build(nav_row_icon(signal, 0, true));
    const NodeId image = of_kind(h, icon, "orv.image").at(0);
    // Counts the tint changes sent to the image so far. The tests compare counts, because an equal
    // colour sent again would not show in the final state.
    const auto tints = [&] {
      std::size_t n = 0;
      for (const auto& u : h.updates_of<tree::ImageUpdate>(image)) n += std::holds_alternative<tree::ImageUpdate::Tint>(u.change);
      return n;
    };
    const std::size_t first = tints();
    EXPECT_EQ(first, 1u) << "the first run sends the tint";
    // A new title changes the row and so wakes whatever reads it, although the colour stays the
    // same.
    row.title = "renamed";
    PieceHarness::write(signal, row);
    EXPECT_EQ(tints(), first) << "the same literal colour sends nothing";
    row.icon_tint = orv_spec::ColorRef::role(orv_spec::ThemeRole::Accent);
    PieceHarness::write(signal, row);
    EXPECT_EQ(tints(), first + 1);
  });
}

TEST(RowIcon, WhatTheBackendRaisesWhileTintingIsDeliveredAtOnce) {
  on_fresh_thread([] {
    PieceHarness h;
    auto signal = Signal<NavRow>::create(destination_row("a", "globe"));
    const NodeId image = of_kind(h, h.build(nav_row_icon(signal, 0, true)), "orv.image").at(0);
    testing::EventProbe probe(h);
    // Watching starts after the build, so what the build itself raised is not counted.
    probe.watch(image);
    NavRow row = signal.get_untracked();
    row.icon_tint = orv_spec::Rgba{0, 0, 1, 1};
    PieceHarness::write(signal, row);
    // Queued counts what was raised and received what arrived. Both are read straight after the
    // write, with no further step that could deliver a late event.
    ASSERT_EQ(probe.queued(), 1u) << "only the tint changed";
    EXPECT_EQ(probe.received(), 1u);
  });
}

}  // namespace
}  // namespace orv_pieces::nav
