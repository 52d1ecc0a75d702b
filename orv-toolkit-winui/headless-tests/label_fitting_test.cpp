// A single-line label that this backend shortens at its start or in its
// middle, through the whole pipeline onto the real shim: its text changes
// while the window is narrow, and once the window is wide again the label
// shows all of it; the system's text scale grows and shrinks under a label
// of a fixed width, which keeps its frame while its text measures otherwise.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/settings.hpp"
#include "piece_pipeline.hpp"
#include "system_change.hpp"

namespace orv_toolkit_winui::headless {
namespace {

namespace containers = orv_pieces::containers;

std::string shown(ElementHandle* label) {
  char* text = orv_xaml_label_text(label);
  std::string out = text != nullptr ? text : "";
  std::free(text);
  return out;
}

void resize(PiecePipeline& pipeline, double width) {
  orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { t.resize_root(width, PiecePipeline::kHeight); });
  pipeline.settle();
}

TEST(LabelFitting, AShortenedLabelShowsItsWholeTextOnceThereIsRoomAgain) {
  for (const bool in_row : {true, false}) {
    for (const std::uint8_t cut : {std::uint8_t{1}, std::uint8_t{2}}) {  // at the start, in the middle
      SCOPED_TRACE(testing::Message() << (in_row ? "row" : "stack") << ", cut " << int(cut));
      PiecePipeline pipeline;
      auto text = orv_reactive::Signal<std::string>::create("Lisbon to Porto by night trains");
      orv_pieces::leaves::LabelPiece label{orv_pieces::sources::TextSource::computed([text] { return text.get(); })};
      label.truncation(cut);
      const orv_core::tree::NodeId built =
          in_row ? pipeline.build(containers::RowPiece{containers::children(std::move(label), orv_pieces::leaves::SpacerPiece{})})
                 : pipeline.build(containers::StackPiece{containers::children(std::move(label))});
      const orv_core::tree::NodeId node =
          orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return *t.first_child(built); });
      ElementHandle* element = pipeline.handle(node);
      resize(pipeline, 60);
      text.set("Porto to Lisbon by day buses");
      pipeline.settle();
      EXPECT_NE(shown(element), "Porto to Lisbon by day buses") << "shortened while narrow";
      resize(pipeline, PiecePipeline::kWidth);
      EXPECT_EQ(shown(element), "Porto to Lisbon by day buses");
    }
  }
}

void set_text_scale(PiecePipeline& pipeline, double scale, bool during_tree_call) {
  report_system_change(
      pipeline, [&](orv_ui::SystemSettings& settings) { settings.text_scale = scale; }, on_text_scale_setting,
      during_tree_call);
}

TEST(LabelFitting, AFixedWidthLabelIsFittedAgainWhenTheTextScaleChanges) {
  const std::string full = "Lisbon to Porto by night trains";
  struct Case {
    std::uint8_t cut;  // 1 at the start, 2 in the middle
    bool during_tree_call;
  };
  for (const auto [cut, during_tree_call] : {Case{1, false}, Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(testing::Message() << "cut " << int(cut) << (during_tree_call ? ", during a tree call" : ""));
    const SystemSettingsRestored restored;
    PiecePipeline pipeline;
    orv_pieces::leaves::LabelPiece label{orv_pieces::sources::TextSource(full)};
    label.truncation(cut);
    const orv_core::tree::NodeId built = pipeline.build(
        containers::StackPiece{containers::children(orv_pieces::dress(std::move(label)).size(260.0, std::nullopt))});
    // The label's own node lies under its size decorator's.
    orv_core::tree::NodeId node = built;
    ElementHandle* element = nullptr;
    for (int depth = 0; depth < 4 && element == nullptr; ++depth) {
      node = orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return *t.first_child(node); });
      if (orv_core::shell::with_tree([&](orv_core::tree::NodeOps& t) { return t.kind(node); }) == std::optional<std::string>("orv.label"))
        element = pipeline.handle(node);
    }
    ASSERT_NE(element, nullptr);
    ASSERT_LT(orv_xaml_label_text_size(element, full.c_str()), 260) << "fits at the first scale";
    ASSERT_EQ(shown(element), full);

    set_text_scale(pipeline, 2.0, during_tree_call);
    ASSERT_GT(orv_xaml_label_text_size(element, full.c_str()), 260) << "too wide at twice the size";
    EXPECT_NE(shown(element), full) << "shortened at the larger scale";
    EXPECT_LE(orv_xaml_label_text_size(element, shown(element).c_str()), 260);

    set_text_scale(pipeline, 1.0, during_tree_call);
    EXPECT_EQ(shown(element), full) << "whole again once it fits";
  }
}

}  // namespace
}  // namespace orv_toolkit_winui::headless
