#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/core/shell/start.hpp"
#include "orv/core/shell/tree_direct.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/log_capture.hpp"

namespace orv_pieces::leaves {
namespace {

using orv_core::tree::AnyValue;
using orv_core::tree::LabelUpdate;
using orv_spec::ColorRef;
using testing::on_fresh_thread;
using testing::PieceHarness;

std::vector<std::string> captured() {
  return orv_core::shell::captured_urls().value_or(std::vector<std::string>{});
}

TEST(LabelBuild, ANewLabelBuildsOneLabelNodeWithTheDefaultSettings) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId node = h.build(LabelPiece("Hello"));
    EXPECT_EQ(h.kind(node), "orv.label");
    EXPECT_EQ(h.values(node)->text, "Hello") << "the tree mirrors the label's text";
    const auto& props = h.label_props(node);
    EXPECT_EQ(props.text, "Hello");
    EXPECT_EQ(props.font, LabelFont{});
    EXPECT_EQ(props.scale, 1.0);
    EXPECT_TRUE(props.runs.empty());
    EXPECT_EQ(props.color, std::nullopt);
    EXPECT_EQ(props.lines, LabelLines{});
    EXPECT_EQ(props.selectable, 0);
    EXPECT_EQ(props.wrap, 0);
    EXPECT_TRUE(h.backend->calls_of("set_selectable").empty());
    EXPECT_TRUE(h.label_updates(node).empty()) << "fixed settings send nothing after the build";
  });
}

TEST(LabelBuild, ALinkOnABackendWithTextLinksIsARunAndOpensOnTapOrActivation) {
  on_fresh_thread([] {
    PieceHarness h;
    orv_core::shell::set_url_capture(1);
    const NodeId node = h.build(LabelPiece("Terms").link("https://example.org/terms"));
    const auto& props = h.label_props(node);
    ASSERT_EQ(props.runs.size(), 1u);
    EXPECT_EQ(props.runs[0].style.link, "https://example.org/terms");
    EXPECT_EQ(props.color, std::nullopt) << "the native text link brings its own colour";

    PieceHarness::send(node, event_kind::tap, AnyValue::of(orv_geometry::Point{1, 1}));
    PieceHarness::send(node, event_kind::link_activated,
                       AnyValue::of(std::string("https://example.org/a")));
    EXPECT_EQ(captured(),
              (std::vector<std::string>{"https://example.org/terms", "https://example.org/a"}));
  });
}

TEST(LabelBuild, WithoutNativeTextLinksALinkLabelTakesTheLinkColourAndOpensOnTap) {
  for (auto support : {orv_core::Support::Noted, orv_core::Support::Unsupported}) {
    on_fresh_thread([support] {
      PieceHarness h;
      h.backend->set_capability(orv_core::Cap::TextLinks, support);
      orv_core::shell::set_url_capture(1);
      std::vector<std::string> handed;
      const NodeId plain = h.build(LabelPiece("Terms").link("https://example.org/terms"));
      const NodeId coloured =
          h.build(LabelPiece("Own")
                      .link("#trips")
                      .color(ColorRef(orv_spec::Rgba{1, 0, 0, 1}))
                      .on_link([&](const std::string& link) { handed.push_back(link); }));

      EXPECT_EQ(h.label_props(plain).color, ColorRef::role(orv_spec::ThemeRole::Link));
      EXPECT_TRUE(h.label_props(plain).runs.empty()) << "no link run to draw";
      EXPECT_EQ(h.label_props(coloured).color, ColorRef(orv_spec::Rgba{1, 0, 0, 1}));
      EXPECT_EQ(h.backend->view(h.handle(plain)).accessibility->role, orv_spec::AccessRole::Button);

      PieceHarness::send(plain, event_kind::tap, AnyValue::of(orv_geometry::Point{1, 1}));
      PieceHarness::send(coloured, event_kind::tap, AnyValue::of(orv_geometry::Point{1, 1}));
      EXPECT_EQ(captured(), (std::vector<std::string>{"https://example.org/terms"}));
      EXPECT_EQ(handed, (std::vector<std::string>{"#trips"})) << "the callback replaces the opener";
    });
  }
}

TEST(LabelBuild, AnInAppLinkIsRoutedAndNothingLeavesTheApplication) {
  on_fresh_thread([] {
    PieceHarness h;
    orv_core::shell::set_url_capture(1);
    std::vector<std::string> routed;
    orv_core::shell::start_services().route_url = [&](std::string_view url) {
      routed.emplace_back(url);
      return true;
    };
    const NodeId node = h.build(LabelPiece("Trips").link("#trips/42"));
    PieceHarness::send(node, event_kind::tap, AnyValue::of(orv_geometry::Point{0, 0}));
    orv_core::shell::start_services().route_url = nullptr;
    EXPECT_EQ(routed, (std::vector<std::string>{"trips/42"}));
    EXPECT_TRUE(captured().empty());
  });
}

TEST(LabelBuild, AMarkdownLabelAlwaysGetsTheLinkHandler) {
  on_fresh_thread([] {
    PieceHarness h;
    std::vector<std::string> handed;
    const NodeId node =
        h.build(LabelPiece("plain *words*").markdown().on_link([&](const std::string& link) {
          handed.push_back(link);
        }));
    const NodeId bare = h.build(LabelPiece("plain *words*").markdown());
    EXPECT_EQ(h.label_props(node).text, "plain words");
    PieceHarness::send(node, event_kind::link_activated,
                       AnyValue::of(std::string("https://a.example")));
    EXPECT_EQ(handed, (std::vector<std::string>{"https://a.example"}));

    orv_core::shell::set_url_capture(1);
    PieceHarness::send(bare, event_kind::link_activated,
                       AnyValue::of(std::string("https://b.example")));
    PieceHarness::send(bare, event_kind::tap, AnyValue::of(orv_geometry::Point{0, 0}));
    EXPECT_EQ(captured(), (std::vector<std::string>{"https://b.example"}))
        << "no whole-label link to tap";
  });
}

struct SelectionCase {
  const char* name;
  std::string text;
  std::uint64_t start, end;
  std::string reported;
  std::uint64_t reported_start, reported_end;
};

TEST(LabelBuild, SelectionsAreClampedToTheTextAndNeverSplitACharacter) {
  const std::vector<SelectionCase> cases{
      {"past the end", "abcdef", 3, 99, "def", 3, 6},
      {"inside a character",
       "a\xC3\xA9"
       "bcd",
       2, 4, "", 0, 0},
      {"ending inside a character",
       "a\xC3\xA9"
       "bcd",
       0, 2, "", 0, 0},
      {"whole character",
       "a\xC3\xA9"
       "bcd",
       1, 3, "\xC3\xA9", 1, 3},
      {"empty", "abcdef", 4, 4, "", 0, 0},
      {"inverted", "abcdef", 5, 2, "", 0, 0},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    on_fresh_thread([&c] {
      PieceHarness h;
      std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t>> reports;
      const NodeId node = h.build(LabelPiece(c.text).selectable(
          [&](const std::string& text, std::uint64_t start, std::uint64_t end) {
            reports.emplace_back(text, start, end);
          }));
      EXPECT_EQ(h.label_props(node).selectable, 1);
      EXPECT_EQ(h.backend->calls_of("set_selectable").size(), 1u);
      PieceHarness::send(node, event_kind::text_selection_changed,
                         AnyValue::of(TextSelection{c.start, c.end}));
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0], std::make_tuple(c.reported, c.reported_start, c.reported_end));
    });
  }
}

TEST(LabelBuild, AComputedTextIsSentOnlyWhenItsBytesChange) {
  on_fresh_thread([] {
    PieceHarness h;
    auto text = orv_reactive::Signal<std::string>::create("caf\xC3\xA9");
    const NodeId node = h.build(LabelPiece(TextSource::computed([text] { return text.get(); })));
    EXPECT_EQ(h.label_props(node).text, "caf\xC3\xA9");
    EXPECT_TRUE(h.label_updates(node).empty()) << "the first run finds the text unchanged";

    PieceHarness::write(text, "caf\xC3\xA9");
    EXPECT_TRUE(h.label_updates(node).empty());
    PieceHarness::write(text, "cafe\xCC\x81");  // the same letters, decomposed
    const auto updates = h.label_updates(node);
    ASSERT_EQ(updates.size(), 1u);
    const auto* sent = std::get_if<LabelUpdate::Text>(&updates[0].change);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text, "cafe\xCC\x81");
    EXPECT_EQ(h.values(node)->text, "cafe\xCC\x81");
  });
}

TEST(LabelBuild, AComputedTextOfALinkLabelIsSentAsStyledTextWithTheLinkRun) {
  on_fresh_thread([] {
    PieceHarness h;
    auto text = orv_reactive::Signal<std::string>::create("one");
    const NodeId node = h.build(LabelPiece(TextSource::computed([text] {
                                  return text.get();
                                })).link("https://example.org"));
    PieceHarness::write(text, "three");
    const auto updates = h.label_updates(node);
    ASSERT_EQ(updates.size(), 1u);
    const auto* sent = std::get_if<LabelUpdate::Styled>(&updates[0].change);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->text, "three");
    ASSERT_EQ(sent->runs.size(), 1u);
    EXPECT_EQ(sent->runs[0].end, 5u);
    EXPECT_EQ(sent->runs[0].style.link, "https://example.org");
  });
}

TEST(LabelBuild, AComputedColourIsSentAtOnceAndOnEveryChange) {
  on_fresh_thread([] {
    PieceHarness h;
    auto red = orv_reactive::Signal<double>::create(0.5);
    const NodeId node = h.build(LabelPiece("x").color(ColorSource::computed([red] {
      return ColorRef(orv_spec::Rgba{red.get(), 0, 0, 1});
    })));
    EXPECT_EQ(h.label_props(node).color, ColorRef(orv_spec::Rgba{0.5, 0, 0, 1}));
    PieceHarness::write(red, 0.5);
    PieceHarness::write(red, 1.0);
    const auto updates = h.label_updates(node);
    ASSERT_EQ(updates.size(), 2u) << "the first run applies, then one change";
    EXPECT_EQ(std::get<LabelUpdate::Color>(updates[1].change).color,
              ColorRef(orv_spec::Rgba{1, 0, 0, 1}));
  });
}

TEST(LabelBuild, TextScaleFallsBackToOneAndFollowsTheSystemOnlyUpToTheMaximum) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->text_scale_answer = 2.0;
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
      EXPECT_EQ(h.label_props(h.build(LabelPiece("x").scale(bad))).scale, 1.0);
    EXPECT_EQ(h.label_props(h.build(LabelPiece("x").max_scale(1.5))).scale, 0.75);
    EXPECT_EQ(h.label_props(h.build(LabelPiece("x").max_scale(3.0))).scale, 1.0);

    auto scale = orv_reactive::Signal<double>::create(1.0);
    const NodeId node =
        h.build(LabelPiece("x").link("https://example.org").scale(NumberSource::computed([scale] {
          return scale.get();
        })));
    PieceHarness::write(scale, 2.0);
    const auto updates = h.label_updates(node);
    ASSERT_EQ(updates.size(), 2u) << "the font with its scale, then the rebuilt link runs";
    EXPECT_EQ(std::get<LabelUpdate::Font>(updates[0].change).scale, 2.0);
    EXPECT_EQ(std::get<LabelUpdate::Styled>(updates[1].change).runs.size(), 1u);
  });
}

TEST(LabelBuild, ComputedLineSettingsAreSentTogetherWhenOneChanges) {
  on_fresh_thread([] {
    PieceHarness h;
    auto limit = orv_reactive::Signal<std::int32_t>::create(2);
    const NodeId node =
        h.build(LabelPiece("x")
                    .lines(Source<std::int32_t>::computed([limit] { return limit.get(); }))
                    .letter_spacing(0.1));
    EXPECT_EQ(h.label_props(node).lines, (LabelLines{0.1, 0, 2, 0}));
    EXPECT_EQ(h.label_props(node).wrap, 1);
    PieceHarness::write(limit, 2);
    EXPECT_TRUE(h.label_updates(node).empty());
    PieceHarness::write(limit, 0);
    const auto updates = h.label_updates(node);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(std::get<LabelUpdate::Lines>(updates[0].change).lines, (LabelLines{0.1, 0, 0, 0}));
  });
}

TEST(LabelBuild, RejectedRunsLeaveAWorkingUnstyledLabel) {
  on_fresh_thread([] {
    PieceHarness h;
    orv::testing::LogCapture log;
    StyledRun a, b;
    a.start = 0, a.end = 3, b.start = 2, b.end = 5;
    const NodeId node = h.build(LabelPiece("abcdef").runs({a, b}));
    EXPECT_TRUE(h.label_props(node).runs.empty());
    EXPECT_EQ(log.messages(kLogTarget).size(), 1u);
  });
}

}  // namespace
}  // namespace orv_pieces::leaves
