#include "orv/core/windows/window_change.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace orv_core::windows {
namespace {

// The backends share the numbering 0 to 13: every setting has its own tag
// and every tag stands for one setting.
TEST(WindowChange, EveryTagFrom0To13NamesOneSetting) {
  using B = CaptionButton;
  const WindowChange changes[] = {
      StateChange{},
      ContentProtectionChange{},
      ContentSizeChange{},
      LimitsChange{},
      CaptionButtonChange{B::AlwaysOnTop, true},
      ReservedChange{},
      CaptionButtonChange{B::SkipTaskbar, true},
      CaptionButtonChange{B::Resizable, true},
      CaptionButtonChange{B::MinimiseButton, true},
      CaptionButtonChange{B::MaximiseButton, true},
      CaptionButtonChange{B::Closable, true},
      CaptionButtonChange{B::Visible, true},
      AppearanceChange{},
      AttentionChange{},
  };
  std::vector<int> tags;
  for (const WindowChange& change : changes) tags.push_back(tag_of(change));
  std::vector<int> expected(std::size(changes));
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  EXPECT_EQ(tags, expected);
}

}  // namespace
}  // namespace orv_core::windows
