/*
 * Creates navigation page nodes, keeps their reported sizes, and lays out a split of two panes
 * side by side. Resize events drive the pages: a new size is stored and a layout run at once, and
 * a second watcher can turn the width into a wide flag. The split computes its pane positions in
 * one function that both measuring and placing call. Bindings pass the sidebar's visibility and
 * changes in the window chrome on to the nodes, and a counter reports when holds begin and end.
 */
#include "orv/pieces/nav/nav_page.hpp"

#include <cmath>

#include "orv/core/shell/tree_access.hpp"
#include "orv/core/shell/wrappers.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/reactive/runtime.hpp"
#include "send_nav.hpp"

namespace orv_pieces::nav {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace layout = orv_core::layout;

namespace {

// A page's content fills the page: measured with exactly the page's size,
// placed at the origin with the size it measured.
class PageLayout final : public layout::NodeLayout {
 public:
  // Only the first child counts; a page without children measures 0 by 0 and places nothing.
  layout::Size measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                       layout::Proposal proposal) const override {
    return children.empty() ? layout::Size{0, 0} : cx.measure_child(children[0], proposal);
  }
  void place(layout::LayoutCx& cx, std::span<const NodeId> children, layout::Rect bounds) const override {
    if (children.empty()) return;
    const layout::Size size = cx.measure_child(children[0], {bounds.width, bounds.height});
    cx.place_child(children[0], {0, 0, size.width, size.height});
  }
};

}  // namespace

NodeId nav_page_node_new(BuildCtx ctx, tree::NavPageProps props, std::shared_ptr<NavLayoutState> state) {
  // One layout object serves all pages, which works because PageLayout holds no state.
  static const layout::SharedLayout page_layout = std::make_shared<PageLayout>();
  const NodeId page = build_native_node_with_layout(ctx, "orv.nav_page", tree::AnyValue::of(std::move(props)),
                                                    page_layout);
  bind_node_handler(page, [page, state = std::move(state)](const NativeEvent& event) {
    if (event.kind != event_kind::resized) return;
    const auto* report = event.payload_as<tree::SizeReport>();
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes.
    if (!report || !(report->width > 0) || !(report->height > 0)) return;
    // The first report is added and goes on to the layout even though the stored size already
    // equals it. A repeat of the same size returns below, so a layout that reports an unchanged
    // size does not start another.
    auto [entry, added] = state->page_sizes.try_emplace(page, layout::Size{report->width, report->height});
    // Comparisons, not equality of the pair, so a NaN counts as a change.
    if (!added && entry->second.width == report->width && entry->second.height == report->height) return;
    entry->second = {report->width, report->height};
    // The size is stored before the layout runs, so whatever reads page_sizes during it finds the
    // new one.
    shell::tree_invalidate_layout(page);
    shell::tree_layout_now();
    shell::after_backend_call();
  });
  shell::after_backend_call();
  return page;
}

// Sends only when the count leaves or reaches zero: 0 to 1 sends true, 1 to 2 and 2 to 1 send
// nothing, 1 to 0 sends false. Lowering a count of 0 leaves it at 0 instead of wrapping round.
void NavHoldCounter::change(bool raise) const {
  const bool before = *count != 0;
  if (raise) ++*count;
  else if (*count > 0) --*count;
  const bool after = *count != 0;
  if (before == after) return;
  send_nav(nav, {tree::NavUpdate::InUse{after}});
  shell::after_backend_call();
}

void nav_sidebar_visible_binding(NodeId nav, orv_reactive::Signal<bool> visible, bool shown_at_build) {
  bind_effect<bool>([visible] { return visible.get(); },
                    [nav](bool shown) {
                      send_nav(nav, {tree::NavUpdate::SidebarVisible{shown}});
                      shell::after_backend_call();
                    },
                    shown_at_build);
}

void nav_page_width_watch(NodeId page, orv_reactive::Signal<bool> wide, double threshold) {
  bind_node_handler(page, [wide, threshold](const NativeEvent& event) {
    if (event.kind != event_kind::resized) return;
    const auto* report = event.payload_as<tree::SizeReport>();
    if (!report || !(report->width > 0)) return;
    // With a threshold of 600, a page becomes wide at 800 and is not wide at 799.
    const bool now = report->width >= threshold + 200;
    // Setting only on a difference keeps a resize that stays on one side of the limit from waking
    // the signal's readers.
    if (wide.get_untracked() != now) wide.set(now);
  });
  shell::after_backend_call();
}

// The new metrics are ignored here because NavSplitLayout reads them itself, but untracked. This
// effect is what brings a chrome change to such a layout.
void relayout_on_chrome_change(NodeId node, NodeId window) {
  bind_effect<std::optional<orv_core::ambient::ChromeMetrics>>(
      [window] { return orv_core::ambient::window_chrome_metrics(window); },
      [node](const auto&) {
        shell::tree_invalidate_and_mark(node);
        shell::tree_layout_if_dirty();
        shell::after_backend_call();
      },
      std::nullopt);
}

std::optional<SplitChrome> nav_split_chrome(const std::optional<orv_core::ambient::ChromeMetrics>& metrics,
                                            bool right_to_left) {
  if (!metrics || !metrics->extends_into_caption || !metrics->caption_buttons_leading) return std::nullopt;
  return SplitChrome{metrics->caption_height, metrics->caption_buttons_width, metrics->leading_inset, right_to_left};
}

SplitPositions nav_split_positions(const NavSplitState& state, double width, const std::optional<SplitChrome>& chrome,
                                   std::optional<double> origin) {
  // The gap never exceeds the width, so a width of 5 with a gap of 8 leaves a gap of 5 and no room
  // for the first pane. A NaN width leaves the gap as it is.
  const double gap = std::isnan(width) ? state.gap : std::fmin(state.gap, width);
  double first = 0;
  // For a width of 1000 and a gap of 8, a preferred width of 300 puts the second pane at 308; with
  // no preference the panes split evenly, at 496 and 504.
  if (state.preferred_width) {
    const double room = width - gap;
    first = std::isnan(room) ? *state.preferred_width : std::fmin(*state.preferred_width, room);
  } else {
    first = (width - gap) / 2;
  }
  const SplitPositions standard{first, first + gap};
  if (!chrome) return standard;

  const auto [a, b, c, rtl] = *chrome;
  double inset = std::fmax(c - width, 0.0);
  // Measuring has no origin to give, so the inset then comes from the widths alone; placing passes
  // cx.origin_x.
  if (origin) inset = rtl ? std::fmax(c - (*origin + width), 0.0) : std::fmax(*origin, 0.0);
  const SplitPositions aligned = rtl ? SplitPositions{c - (a + b) - inset, c - a - inset}
                                     : SplitPositions{a - inset, a + b - inset};
  // Written so that a NaN fails the test.
  const bool roomy = aligned.first_width >= 200 && width - aligned.second_start >= 200;
  // The aligned positions are taken whole or not at all. With a width of 1000 and a second pane
  // starting at 810, only 190 would remain for it, so the standard split is used.
  return roomy ? aligned : standard;
}

std::optional<SplitChrome> NavSplitLayout::chrome(bool right_to_left) const {
  if (!state_.window) return std::nullopt;
  // Read untracked so that running a layout inside an effect does not subscribe that effect to the
  // metrics.
  return nav_split_chrome(orv_reactive::untrack([&] { return orv_core::ambient::window_chrome_metrics(*state_.window); }),
                          right_to_left);
}

layout::Size NavSplitLayout::measure(layout::LayoutCx& cx, std::span<const NodeId> children,
                                     layout::Proposal proposal) const {
  // Without a proposed width the split asks for its own: with no preferred width and a gap of 8
  // that is 300 + 8 + 200 = 508.
  const double width = proposal.width.value_or(state_.preferred_width.value_or(300) + state_.gap + 200);
  const SplitPositions at = nav_split_positions(state_, width, chrome(cx.right_to_left));
  double tallest = 0;
  if (!children.empty())
    tallest = cx.measure_child(children[0], {at.first_width, proposal.height}).height;
  if (children.size() > 1)
    tallest = std::fmax(tallest,
                        cx.measure_child(children[1], {std::fmax(width - at.second_start, 0.0), proposal.height}).height);
  return {width, proposal.height.value_or(tallest)};
}

void NavSplitLayout::place(layout::LayoutCx& cx, std::span<const NodeId> children, layout::Rect bounds) const {
  const SplitPositions at =
      nav_split_positions(state_, bounds.width, chrome(cx.right_to_left), cx.origin_x);
  if (!children.empty()) cx.place_child(children[0], {0, 0, at.first_width, bounds.height});
  // The second pane takes what is left after the gap, held at 0 so that a start past the right
  // edge can't give a negative width.
  if (children.size() > 1)
    cx.place_child(children[1],
                   {at.second_start, 0, std::fmax(bounds.width - at.second_start, 0.0), bounds.height});
}

}  // namespace orv_pieces::nav
