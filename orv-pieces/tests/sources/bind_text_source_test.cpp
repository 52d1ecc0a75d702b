#include "orv/pieces/sources/bind_text_source.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <variant>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/contexts.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/leaves/button.hpp"
#include "orv/pieces/leaves/label.hpp"
#include "orv/pieces/node_building.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::sources {
namespace {

namespace tree = orv_core::tree;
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
    bind_text_source(TextSource("fixed"), "fixed", node, true, [&](const std::string& text) {
      ++reads;
      return plain_text(text);
    });
    testing::PieceHarness::write(other, 1);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(h.label_updates(node).empty());
  });
}

TEST(BindTextSource, AComputedSourceIsReadOnceAtBuildAndSentOnChangeOnly) {
  testing::on_fresh_thread([] {
    testing::PieceHarness h;
    auto text = orv_reactive::Signal<std::string>::create("");
    int calls = 0;
    TextSource source = TextSource::computed([&, text] {
      ++calls;
      return text.get();
    });
    const NodeId node = build_native_node(h.root_ctx(), "orv.label", AnyValue::of(LabelProps{""}));
    bind_text_source(source, "", node, true, plain_text);
    EXPECT_EQ(calls, 1) << "the effect's first run; the node was built with the text given";
    testing::PieceHarness::write(text, "");
    EXPECT_TRUE(h.label_updates(node).empty()) << "an empty text equals an empty text";
    testing::PieceHarness::write(text, "now");
    EXPECT_EQ(h.label_updates(node).size(), 1u);
    EXPECT_EQ(h.values(node)->text, "now");
  });
}

// The node's view answers its creation with an event whose handler changes
// the text: the node ends up showing the changed one, whichever piece bound it.
TEST(TextBindings, ATextChangedWhileTheNodeIsBuiltIsFollowed) {
  using Build = std::function<NodeId(testing::PieceHarness&, TextSource)>;
  using Shown = std::function<std::string(const testing::PieceHarness&, NodeId)>;
  struct Case {
    const char* name;
    Build build;
    Shown shown;
  };
  // The text of the last update of kind Change, or else the one in the props.
  auto last_or_props = []<class Update, class Change, class Props>(
                           const testing::PieceHarness& h, NodeId node, std::string Change::*change_text,
                           std::string Props::*props_text, std::type_identity<Update>) {
    std::string shown = h.props_of<Props>(node).*props_text;
    for (const Update& update : h.updates_of<Update>(node))
      if (const auto* change = std::get_if<Change>(&update.change)) shown = change->*change_text;
    return shown;
  };
  const Case cases[] = {
      {"label text",
       [](testing::PieceHarness& h, TextSource text) { return h.build(leaves::LabelPiece(std::move(text))); },
       [&](const testing::PieceHarness& h, NodeId node) {
         return last_or_props(h, node, &LabelUpdate::Text::text, &LabelProps::text,
                              std::type_identity<LabelUpdate>{});
       }},
      {"button title",
       [](testing::PieceHarness& h, TextSource title) { return h.build(leaves::ButtonPiece(std::move(title))); },
       [&](const testing::PieceHarness& h, NodeId node) {
         return last_or_props(h, node, &tree::ButtonUpdate::Title::title, &tree::ButtonProps::title,
                              std::type_identity<tree::ButtonUpdate>{});
       }},
      {"field placeholder",
       [](testing::PieceHarness& h, TextSource placeholder) {
         inputs::TextFieldPiece field(orv_reactive::Signal<std::string>::create(""));
         field.placeholder = std::move(placeholder);
         return h.build(std::move(field));
       },
       [&](const testing::PieceHarness& h, NodeId node) {
         return last_or_props(h, node, &tree::TextFieldUpdate::Placeholder::text,
                              &tree::TextFieldProps::placeholder, std::type_identity<tree::TextFieldUpdate>{});
       }},
      {"field label",
       [](testing::PieceHarness& h, TextSource label) {
         provide_field_label(std::move(label));
         return h.build(inputs::TextFieldPiece(orv_reactive::Signal<std::string>::create("")));
       },
       [&](const testing::PieceHarness& h, NodeId node) {
         return last_or_props(h, node, &tree::TextFieldUpdate::FieldLabel::text,
                              &tree::TextFieldProps::field_label, std::type_identity<tree::TextFieldUpdate>{});
       }},
  };
  for (const Case& c : cases) {
    testing::on_fresh_thread([&] {
      SCOPED_TRACE(c.name);
      testing::PieceHarness h;
      auto text = orv_reactive::Signal<std::string>::create("Before");
      const NodeId reporter = build_native_node(h.root_ctx(), "orv.probe", AnyValue{});
      bind_node_handler(reporter, [text](const orv_core::tree::NativeEvent&) { text.set("After"); });
      testing::EventOnNextCall view(h, "create_view", reporter);
      const NodeId node = c.build(h, TextSource::computed([text, &view] {
        view.arm();
        return text.get();
      }));
      EXPECT_TRUE(view.raised()) << "building the node raised the event";
      EXPECT_EQ(c.shown(h, node), "After");
    });
  }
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
