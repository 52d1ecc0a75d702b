#include "orv/pieces/leaves/list_item.hpp"

#include <gtest/gtest.h>

#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"

namespace orv_pieces::leaves {
namespace {

namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

TEST(ListItemPiece, ComposedRowKeepsFourPositionsAndShowsTheCheckMarkOnlyWhileChecked) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId plain = h.build(ListItemPiece{"Paris"});
    EXPECT_EQ(h.dump(plain),
              "orv.layout(expand)\n"
              "  orv.container\n"
              "    orv.layout(firstchild)\n"
              "    orv.layout(expand)\n"
              "      orv.container\n"
              "        orv.label\n"
              "        orv.layout(firstchild)\n"
              "    orv.layout(firstchild)\n"
              "    orv.layout(firstchild)\n");

    auto checked = Signal<bool>::create(false);
    ListItemPiece item{"Rome"};
    item.icon = IconSource(std::uint8_t{60});  // no such icon: empty room
    item.checked = sources::FlagSource::computed([checked] { return std::uint8_t(checked.get()); });
    const NodeId row = h.children(h.build(std::move(item))).at(0);
    const auto positions = h.children(row);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_EQ(h.dump(positions[0]), "orv.layout(fixedsize)\n  orv.layout(firstchild)\n");
    EXPECT_TRUE(h.children(positions[3]).empty());
    PieceHarness::write(checked, true);
    EXPECT_EQ(h.dump(positions[3]), "orv.layout(firstchild)\n  orv.layout(fixedsize)\n    orv.image\n");
    PieceHarness::write(checked, false);
    EXPECT_TRUE(h.children(positions[3]).empty());
  });
}

TEST(ListItemPiece, NativeItemCarriesEverythingAndSendsChangedTexts) {
  on_fresh_thread([] {
    PieceHarness h;
    h.backend->set_capability(orv_core::Cap::ListItem, orv_core::Support::Supported);
    auto subtitle = Signal<std::string>::create("sub");
    ListItemPiece item{"Oslo"};
    item.subtitle = sources::TextSource::computed([subtitle] { return subtitle.get(); });
    item.icon = IconSource(sources::NameSource("globe"));
    item.checked = sources::FlagSource(1);
    const NodeId node = h.build(std::move(item));
    ASSERT_EQ(h.kind(node), "orv.list_item");
    const auto& props = h.props_of<tree::ListItemProps>(node);
    EXPECT_EQ(props.subtitle, "sub");
    EXPECT_EQ(props.icon, (IconText(std::string("globe"))));
    EXPECT_EQ(props.checked, 1);
    PieceHarness::write(subtitle, "");
    const auto sent = h.updates_of<tree::ListItemUpdate>(node);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<tree::ListItemUpdate::Subtitle>(sent[0].change).text, "");
  });
}

}  // namespace
}  // namespace orv_pieces::leaves
