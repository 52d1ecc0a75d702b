#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "orv/toolkit_winui/drag_drop_callbacks.hpp"
#include "orv/toolkit_winui/element_tables.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

class DragDropCallbacks : public ::testing::Test, public testing::WinuiFixture {};

// A drop the target cannot read is refused, and it still ends the hover:
// the target stops showing the drag, and the next drag enters it again.
TEST_F(DragDropCallbacks, ADropThatCannotBeReadEndsTheHover) {
  // The magic, then counts and a length that promise more than follows.
  constexpr std::uint8_t kCut[] = {1, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0};
  std::vector<std::uint8_t> truncated(orv_spec::kDragMagic.size() + std::size(kCut));
  std::ranges::copy(kCut, std::ranges::copy(orv_spec::kDragMagic, truncated.begin()).out);
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'd', 'r', 'a', 'g'};
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* bytes;
    std::uint64_t length;
  } const cases[] = {
      {"a truncated container", &truncated, truncated.size()},
      {"no container", &garbage, garbage.size()},
      {"nothing", nullptr, 0},
      {"past the limit", &garbage, kMaxDropBytes + 1},  // never read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementHandle* element = orv_xaml_container_new();
    std::string heard;
    orv_spec::DropTarget target{{"text/plain"}};
    target.enter = std::make_shared<const std::function<void(const orv_spec::DragInfo&)>>(
        [&](const orv_spec::DragInfo&) { heard += "enter;"; });
    target.leave = std::make_shared<const std::function<void()>>([&] { heard += "leave;"; });
    target.on_drop_handler = std::make_shared<const std::function<std::uint8_t(orv_spec::DropEvent)>>(
        [&](orv_spec::DropEvent) -> std::uint8_t { return heard += "drop;", 1; });
    drop_target_note(element, target);
    EXPECT_TRUE(drop_target_over(element, 1, 1, "text/plain\n", false));
    EXPECT_FALSE(drop_target_drop(element, 1, 1, c.bytes ? c.bytes->data() : nullptr, c.length, false));
    EXPECT_EQ(heard, "enter;leave;");
    drop_target_leave(element);  // a leave after the drop is not heard again
    EXPECT_TRUE(drop_target_over(element, 1, 1, "text/plain\n", false));
    EXPECT_EQ(heard, "enter;leave;enter;");
    drop_targets().take(element);
  }
}

}  // namespace
}  // namespace orv_toolkit_winui
