/*
 * Checks how a locale text is reduced to the language for map labels, and when the map's hint
 * becomes visible. The second test wires signals, a derived hint and an effect together inside one
 * scope, then records both what was read and what was shown, so that the order of the reads and
 * the number of updates can be compared exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"
#include "orv/travel/map_piece.hpp"
#include "support/travel_support.hpp"

namespace orv_travel {
namespace {

using orv_piece_map::MapState;
using orv_piece_map::MapStatus;

// The language is the part before the first hyphen or underscore, so pt_BR gives pt. An empty
// locale, or one that starts with the separator, gives an empty language.
TEST(MapPiece, TheLabelLanguageIsTheLocalesLanguage) {
  for (const auto& [locale, language] : {std::pair{"en-US", "en"}, std::pair{"zh-CN", "zh"}, std::pair{"ja", "ja"},
                                         std::pair{"pt_BR", "pt"}, std::pair{"", ""}, std::pair{"-x", ""}})
    EXPECT_EQ(label_language(locale), language) << locale;
}

TEST(MapPiece, TheHintWaitsForTheStyleThenReadsTheViewsValuesInOrder) {
  testing::on_fresh_thread([] {
    const orv_reactive::Scope scope = orv_reactive::Scope::new_child();
    orv_reactive::with_scope(scope, [] {
      const MapState state = MapState::create(0, 0, 1);
      const auto busy = orv_reactive::Signal<bool>::create(false);
      const auto closed = orv_reactive::Signal<bool>::create(false);
      auto reads = std::make_shared<std::vector<std::string>>();
      const auto hint = map_hint_visible(
          map_style_ready(state), [busy, reads] { reads->push_back("busy"); return busy.get(); },
          [closed, reads] { reads->push_back("closed"); return closed.get(); });
      auto shown = std::make_shared<std::vector<bool>>();
      orv_reactive::Effect::create([hint, shown] { shown->push_back(hint.get()); });
      const auto write = [](const auto& signal, auto value) { orv_reactive::batch([&] { signal.set(value); }); };

      EXPECT_TRUE(reads->empty()) << "nothing of the view is read before the style is ready";
      write(closed, true);
      EXPECT_TRUE(reads->empty()) << "so its values are not followed yet either";
      write(state.status, MapStatus::ready());
      // One entry each shows that the hint was computed once for this write, with busy read before
      // closed.
      EXPECT_EQ(*reads, (std::vector<std::string>{"busy", "closed"}));
      write(busy, true);
      write(state.status, MapStatus::failed("gone"));
      // Two writes came after the hint was shown, yet only one false follows: the effect does not
      // run again when the hint's value stays the same.
      EXPECT_EQ(*shown, (std::vector<bool>{false, true, false}));
    });
    scope.dispose();
  });
}

}  // namespace
}  // namespace orv_travel
