/*
 * Builds buttons, progress bars, dividers and a spacer in a harness, then checks the properties
 * each node was created with and the updates sent to it after signals change. A button with
 * composed content is a container around a native button, and events must go to the native node; a
 * titled button is itself the native node. Fixed values show up in the creation properties, while
 * computed ones follow their signals through later updates. An update equal to the last one sent
 * is left out, except for NaN, which equals nothing.
 */
#include "orv/pieces/leaves/button.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/leaves/progress.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::leaves {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

// The opacity is read from the text of each recorded call, as the number after the first comma and
// space. The list keeps the order of the calls.
std::vector<double> opacities(const PieceHarness& h) {
  std::vector<double> out;
  for (const std::string& call : h.backend->calls_of("set_opacity")) {
    const auto comma = call.find(", ");
    out.push_back(std::stod(call.substr(comma + 2)));
  }
  return out;
}

// Only the pressed state matters here; the first member of the event keeps its default value.
void press(NodeId node, bool down) {
  PieceHarness::send(node, event_kind::press, tree::AnyValue::of(tree::PressEvent{{}, down}));
}

TEST(ButtonPiece, ComposedButtonDimsItsContentWhilePressedAndIgnoresClicksWhileDisabled) {
  on_fresh_thread([] {
    PieceHarness h;
    auto enabled = Signal<bool>::create(true);
    int clicks = 0;
    ButtonPiece button = ButtonPiece::with_content(LabelPiece("Go"), [&] { ++clicks; });
    button.title = "Go";
    button.enabled = FlagSource::computed([enabled] { return std::uint8_t(enabled.get()); });
    const NodeId container = h.build(std::move(button));
    EXPECT_EQ(h.kind(container), "orv.container");
    // build returns the outer container, but presses and clicks are handled by the native button
    // inside it, so its node has to be looked up first.
    const NodeId native = shell::tree_identity_target(container);
    ASSERT_EQ(h.kind(native), "orv.button");
    EXPECT_EQ(h.props_of<tree::ButtonProps>(native).overlay, 1);
    EXPECT_EQ(h.props_of<tree::ButtonProps>(native).style.kind, 8);
    // A screen reader hears the button once: the content under it is hidden.
    const auto& content = h.backend->view(h.handle(h.children(container).front())).accessibility;
    EXPECT_TRUE(content && content->hidden());

    press(native, true);
    press(native, false);
    // The first 1.0 is set before any press, 0.65 comes with the press and the last 1.0 with the
    // release.
    EXPECT_EQ(opacities(h), (std::vector<double>{1.0, 0.65, 1.0}));

    PieceHarness::send(native, event_kind::click);
    EXPECT_EQ(clicks, 1);
    PieceHarness::write(enabled, false);
    PieceHarness::send(native, event_kind::click);
    EXPECT_EQ(clicks, 1) << "a click while disabled is ignored";
    // Disabled wins over pressed: the content stays at 0.45 and does not go to the 0.65 of an
    // enabled press.
    press(native, true);
    EXPECT_EQ(opacities(h).back(), 0.45) << "disabled shows 0.45 also while pressed";
  });
}

TEST(ButtonPiece, NativeButtonSendsTitleOrFullContentByWhetherItHasAnIcon) {
  on_fresh_thread([] {
    PieceHarness h;
    auto title = Signal<std::string>::create("a");
    auto source = TextSource::computed([title] { return title.get(); });
    const NodeId plain = h.build(ButtonPiece(source));
    // An icon made from 0 still counts as an icon, so this button takes the path that sends its
    // full content.
    const NodeId iconic = h.build(ButtonPiece(source).with_icon(ButtonIcon(std::uint8_t{0})));
    EXPECT_EQ(h.props_of<tree::ButtonProps>(plain).style.kind, 3);
    PieceHarness::write(title, "b");
    // Exactly one update means that the computed title was not sent at build, unlike the computed
    // flags in the next test.
    ASSERT_EQ(h.updates_of<tree::ButtonUpdate>(plain).size(), 1u);
    EXPECT_TRUE(std::holds_alternative<tree::ButtonUpdate::Title>(
        h.updates_of<tree::ButtonUpdate>(plain)[0].change));
    // The same title change reaches the button with an icon as a whole Content, which carries the
    // new title with it.
    const auto iconic_updates = h.updates_of<tree::ButtonUpdate>(iconic);
    ASSERT_EQ(iconic_updates.size(), 1u);
    const auto* content = std::get_if<tree::ButtonUpdate::Content>(&iconic_updates[0].change);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->title, "b");
  });
}

// Computed enabled and selected flags are sent once the node exists, even
// when they still read as the node was built; later only on a change.
TEST(ButtonPiece, ComputedFlagsAreSentAtBuildAndThenOnlyOnChange) {
  on_fresh_thread([] {
    PieceHarness h;
    auto enabled = Signal<bool>::create(true);
    auto selected = Signal<bool>::create(false);
    ButtonPiece button(TextSource("Go"));
    button.enabled = FlagSource::computed([enabled] { return std::uint8_t(enabled.get()); });
    button.selected = FlagSource::computed([selected] { return std::uint8_t(selected.get()); });
    const NodeId node = h.build(std::move(button));
    // Reads the updates anew at each call and keeps only the two flags, in the order they were
    // sent, so the order can be compared too.
    const auto flags = [&] {
      std::vector<std::string> out;
      for (const tree::ButtonUpdate& u : h.updates_of<tree::ButtonUpdate>(node)) {
        if (const auto* e = std::get_if<tree::ButtonUpdate::Enabled>(&u.change))
          out.push_back(std::string("enabled:") + (e->enabled ? "1" : "0"));
        else if (const auto* s = std::get_if<tree::ButtonUpdate::Selected>(&u.change))
          out.push_back(std::string("selected:") + (s->selected ? "1" : "0"));
      }
      return out;
    };
    // Both flags equal what the node was built with and are sent all the same, selected before
    // enabled, although the test sets enabled first.
    EXPECT_EQ(flags(), (std::vector<std::string>{"selected:0", "enabled:1"}));
    PieceHarness::write(enabled, true);
    EXPECT_EQ(flags().size(), 2u) << "an unchanged flag is not sent again";
    PieceHarness::write(enabled, false);
    EXPECT_EQ(flags().back(), "enabled:0");
  });
}

TEST(ButtonPiece, AStyleOverrideReplacesTheBaseStyleFromTheStart) {
  on_fresh_thread([] {
    PieceHarness h;
    // The fixed style is already in the creation properties, in place of the 3 a plain button
    // gets, so no update has to follow it.
    const NodeId fixed = h.build(ButtonPiece(TextSource("Go")).styled(ButtonStyle{5, {}}));
    EXPECT_EQ(h.props_of<tree::ButtonProps>(fixed).style.kind, 5);
    EXPECT_TRUE(h.updates_of<tree::ButtonUpdate>(fixed).empty());

    auto kind = Signal<std::uint8_t>::create(4);
    const NodeId computed = h.build(ButtonPiece(TextSource("Go")).styled(
        Source<ButtonStyle>::computed([kind] { return ButtonStyle{kind.get(), {}}; })));
    EXPECT_EQ(h.props_of<tree::ButtonProps>(computed).style.kind, 4);
    PieceHarness::write(kind, std::uint8_t{6});
    // Only the last update is examined, so the test leaves open whether the computed style was
    // also sent at build.
    const auto updates = h.updates_of<tree::ButtonUpdate>(computed);
    ASSERT_FALSE(updates.empty());
    const auto* style = std::get_if<tree::ButtonUpdate::Style>(&updates.back().change);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->style.kind, 6);
  });
}

TEST(ProgressPiece, FractionsAreClampedAndANaNIsSentEveryRun) {
  on_fresh_thread([] {
    PieceHarness h;
    struct Case {
      double value;
      double sent;
    };
    // Fractions are held to 0 through 1. The row inside the range comes last, so 0.25 is the last
    // value sent when the counting below starts.
    const Case cases[] = {{-0.5, 0}, {1.7, 1}, {0.25, 0.25}};
    auto value = Signal<double>::create(0.5);
    const NodeId node = h.build(ProgressPiece::fraction(
        sources::NumberSource::computed([value] { return value.get(); })));
    EXPECT_EQ(h.props_of<tree::ProgressProps>(node).value, 0.5);
    for (const Case& c : cases) {
      PieceHarness::write(value, c.value);
      const auto sent = h.updates_of<tree::ProgressUpdate>(node);
      ASSERT_FALSE(sent.empty());
      EXPECT_EQ(std::get<tree::ProgressUpdate::Value>(sent.back().change).value, c.sent) << c.value;
    }
    const std::size_t before = h.updates_of<tree::ProgressUpdate>(node).size();
    // 1.9 clamps to 1 and is sent, as the last value was 0.25; 1.7 clamps to 1 as well and sends
    // nothing, which makes one update for two writes.
    PieceHarness::write(value, 1.9);
    PieceHarness::write(value, 1.7);
    EXPECT_EQ(h.updates_of<tree::ProgressUpdate>(node).size(), before + 1)
        << "two values clamping to 1 send once";
    // NaN compares unequal even to itself, so neither write is taken for a repeat: these two
    // updates and the one above make three.
    PieceHarness::write(value, std::nan(""));
    PieceHarness::write(value, std::nan(""));
    EXPECT_EQ(h.updates_of<tree::ProgressUpdate>(node).size(), before + 3);

    // A fixed fraction is clamped when the node is created, with no update needed to correct it.
    const NodeId fixed = h.build(ProgressPiece::fraction(-0.2));
    EXPECT_EQ(h.props_of<tree::ProgressProps>(fixed).value, 0.0);
  });
}

TEST(DividerPiece, DividersCarryTheirAxisAndTheSpacerIsALayoutNode) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId vertical = h.build(DividerPiece{true});
    const NodeId horizontal = h.build(DividerPiece{false});
    EXPECT_EQ(h.props_of<tree::DividerProps>(vertical).vertical, 1);
    EXPECT_EQ(h.props_of<tree::DividerProps>(horizontal).vertical, 0);
    // The spacer has no node kind of its own; it is built as a plain layout node.
    const NodeId spacer = h.build(SpacerPiece{});
    EXPECT_EQ(h.kind(spacer), "orv.layout");
  });
}

}  // namespace
}  // namespace orv_pieces::leaves
