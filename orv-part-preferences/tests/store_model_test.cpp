// The store under random use: writes of awkward keys and values, whole
// saves, saves cut short before their rename, and the file damaged between
// runs, each followed by a fresh read compared with a plain model of what
// the store must hold.

#include <array>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "store_file.hpp"
#include "store_fixture.hpp"

namespace orv_part_preferences {
namespace {

using test::StoreTest;

// Texts made of the characters the file format escapes, and others.
std::string awkward_text(std::mt19937_64& random) {
  static constexpr std::array<const char*, 9> pieces{"a", "=", "\\", "\n", "\r", "é", "\\e", " ", "\r\n"};
  std::string text;
  for (auto n = random() % 4; n > 0; --n) text += pieces[random() % pieces.size()];
  return text;
}

TEST_F(StoreTest, RandomUseReadsBackWhatWasLastWrittenWhole) {
  for (std::uint64_t seed = 0; seed < 20 && !HasFailure(); ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::filesystem::remove(store());
    std::mt19937_64 random(seed);
    PrefsMap model;
    bool damaged = false;  // not UTF-8: unreadable, and never overwritten
    for (int turn = 0; turn < 60 && !HasFailure(); ++turn) {
      SCOPED_TRACE(::testing::Message() << "turn " << turn);
      const std::string key = awkward_text(random), value = awkward_text(random);
      switch (random() % 6) {
        case 0:
        case 1:
          EXPECT_EQ(prefs_set(key, value), !damaged);
          if (!damaged) model.insert_or_assign(key, value);
          break;
        case 2: {
          PrefsMap entries = damaged ? model : prefs_load();
          entries.erase(entries.empty() ? key : entries.begin()->first);
          entries.insert_or_assign(key, value);
          EXPECT_EQ(prefs_save(entries), !damaged);
          if (!damaged) model = entries;
          break;
        }
        case 3: {
          // Cut short before the rename, as by a crash: the old store stays.
          RenameFunction kept = std::exchange(store_rename(), [](const char*, const char*) { return -1; });
          EXPECT_FALSE(prefs_set(key, value));
          store_rename() = kept;
          break;
        }
        case 4:
          if (random() % 4 == 0) {
            // Damaged between runs: a byte that is not UTF-8.
            std::ofstream(store(), std::ios::binary | std::ios::app) << "x=\xC3\n";
            damaged = true;
          } else if (damaged) {
            // Put right by hand.
            std::filesystem::remove(store());
            model.clear();
            damaged = false;
          }
          break;
        case 5: EXPECT_EQ(prefs_get(key), damaged || !model.contains(key) ? std::nullopt : std::optional(model[key])); break;
      }
      // A new run reads the store afresh.
      EXPECT_EQ(prefs_load(), damaged ? PrefsMap{} : model);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), store());
}

}  // namespace
}  // namespace orv_part_preferences
