#include "orv/core/list/display_layout.hpp"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

namespace orv_core::list {
namespace {

using Keys = std::vector<std::uint64_t>;

// The keys the native list reads through a built layout, entry by entry.
Keys keys_through_layout(const Keys& rows, const Keys* sections, DecorationFlags flags) {
  SectionKeyFn section_key = [sections](std::uint64_t row) {
    return row < sections->size() ? (*sections)[row] : 0;
  };
  auto layout = DisplayLayout::build(rows.size(), sections ? &section_key : nullptr, flags);
  Keys keys;
  for (std::uint64_t i = 0; i < layout.len(); ++i)
    keys.push_back(layout.display_key(i, [&](std::uint64_t row) { return rows[row]; }));
  return keys;
}

RC_GTEST_PROP(DisplayKeys, MatchTheKeysOfTheBuiltLayout, ()) {
  // Few section keys, so sections come back and repeat; section keys may
  // run out before the rows do.
  const auto rows = *rc::gen::container<Keys>(rc::gen::inRange<std::uint64_t>(0, 1000));
  const auto sections = *rc::gen::container<Keys>(rc::gen::inRange<std::uint64_t>(0, 4));
  const bool sectioned = *rc::gen::arbitrary<bool>();
  const DecorationFlags flags{*rc::gen::arbitrary<bool>(), *rc::gen::arbitrary<bool>(),
                              *rc::gen::arbitrary<bool>(), *rc::gen::arbitrary<bool>(),
                              *rc::gen::arbitrary<bool>()};
  const Keys* section_keys = sectioned ? &sections : nullptr;
  RC_ASSERT(display_keys_for(rows, section_keys, flags) == keys_through_layout(rows, section_keys, flags));
}

}  // namespace
}  // namespace orv_core::list
