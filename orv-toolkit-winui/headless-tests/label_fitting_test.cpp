// A single-line label that this backend shortens at its start or in its
// middle, through the whole pipeline onto the real shim: its text changes
// while the window is narrow, and once the window is wide again the label
// shows all of it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "orv/pieces/containers/stacks.hpp"
#include "orv/pieces/leaves/divider.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/reactive/signal.hpp"
#include "piece_pipeline.hpp"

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

}  // namespace
}  // namespace orv_toolkit_winui::headless
