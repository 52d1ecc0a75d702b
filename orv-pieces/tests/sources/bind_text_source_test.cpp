#include "orv/pieces/sources/bind_text_source.hpp"

#include <gtest/gtest.h>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::sources {
namespace {

using orv_core::tree::AnyValue;
using orv_core::tree::LabelProps;
using orv_core::tree::LabelUpdate;

AnyValue plain_text(const std::string& text) {
  return AnyValue::of(LabelUpdate{LabelUpdate::Text{text}});
}

TEST(BindTextSource, AFixedSourceCreatesNoEffectAndSendsNothing) {
  testing::on_fresh_thread([] {
    testing::PieceHarness h;
    auto other = orv_reactive::Signal<int>::create(0);
    int reads = 0;
    const NodeId node =
        build_native_node(h.root_ctx(), "orv.label", AnyValue::of(LabelProps{"fixed"}));
    bind_text_source(TextSource("fixed"), node, true, [&](const std::string& text) {
      ++reads;
      return plain_text(text);
    });
    testing::PieceHarness::write(other, 1);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(h.label_updates(node).empty());
  });
}

TEST(BindTextSource, AComputedSourceIsReadTwiceAtBuildAndSentOnChangeOnly) {
  testing::on_fresh_thread([] {
    testing::PieceHarness h;
    auto text = orv_reactive::Signal<std::string>::create("");
    int calls = 0;
    TextSource source = TextSource::computed([&, text] {
      ++calls;
      return text.get();
    });
    const NodeId node = build_native_node(h.root_ctx(), "orv.label", AnyValue::of(LabelProps{""}));
    bind_text_source(source, node, true, plain_text);
    EXPECT_EQ(calls, 2) << "the initial read and the effect's first run";
    testing::PieceHarness::write(text, "");
    EXPECT_TRUE(h.label_updates(node).empty()) << "an empty text equals an empty text";
    testing::PieceHarness::write(text, "now");
    EXPECT_EQ(h.label_updates(node).size(), 1u);
    EXPECT_EQ(h.values(node)->text, "now");
  });
}

TEST(TextSources, ACloneSharesTheFunctionAndOutlivesTheOriginal) {
  int calls = 0;
  auto clone = std::make_optional(TextSource::computed([&] {
    ++calls;
    return std::string("shared");
  }));
  TextSource kept = *clone;
  clone.reset();
  EXPECT_EQ(kept.get_untracked(), "shared");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace orv_pieces::sources
