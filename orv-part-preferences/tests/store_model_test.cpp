// The store under random use: writes of awkward keys and values, whole
// saves, saves cut short before their rename, by a full disk or by the
// process being killed, and the file damaged between runs, each followed by a fresh read compared with a
// plain model of what the store must hold; then several threads, and two
// processes, writing at once.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/model_seeds.hpp"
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

// prefs_set in a child process whose files may grow to `limit` bytes, as on
// a full disk: its result as seen there.
bool prefs_set_with_file_size_limit(const std::string& key, const std::string& value, rlim_t limit) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    const rlimit small{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(2);
    ::_exit(prefs_set(key, value) ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    ADD_FAILURE() << "the child did not finish";
    return true;
  }
  EXPECT_NE(WEXITSTATUS(status), 2) << "cannot limit the file size";
  return WEXITSTATUS(status) == 1;
}

TEST_F(StoreTest, RandomUseReadsBackWhatWasLastWrittenWhole) {
  orv::testing::for_each_model_seed(0, 20, [&](std::uint64_t seed) {
    std::filesystem::remove(store());
    std::mt19937_64 random(seed);
    PrefsMap model;
    bool damaged = false;  // not UTF-8: unreadable, and never overwritten
    for (int turn = 0; turn < 60 && !HasFailure(); ++turn) {
      SCOPED_TRACE(::testing::Message() << "turn " << turn);
      const std::string key = awkward_text(random), value = awkward_text(random);
      switch (random() % 8) {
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
        case 6: {
          // The disk fills up halfway through the new file.
          const std::string big = value + std::string(8192, 'v');
          EXPECT_EQ(prefs_set_with_file_size_limit(key, big, 4096), false);
          break;
        }
        case 7: {
          // Killed once the new file is written, before its rename: the old
          // store stays whole; what the killed save left is its own file.
          const pid_t child = ::fork();
          if (child == 0) {
            store_rename() = [](const char*, const char*) -> int { ::_exit(0); };
            ::_exit(prefs_set(key, value) ? 1 : 2);
          }
          int status = 0;
          ASSERT_EQ(::waitpid(child, &status, 0), child);
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (damaged ? 2 : 0));
          for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
            if (entry.path() == store()) continue;
            EXPECT_TRUE(entry.path().string().starts_with(store().string() + ".") &&
                        entry.path().string().ends_with(".tmp"))
                << entry.path();
            std::filesystem::remove(entry.path());
          }
          break;
        }
        case 5: EXPECT_EQ(prefs_get(key), damaged || !model.contains(key) ? std::nullopt : std::optional(model[key])); break;
      }
      // A new run reads the store afresh.
      EXPECT_EQ(prefs_load(), damaged ? PrefsMap{} : model);
    }
  });
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), store());
}

// Each thread writes and reads keys of its own, another reads the whole
// store meanwhile: every thread reads back what it last wrote, a reader only
// ever sees values that were written, each key's never older than one seen
// before, and in the end the store holds every thread's last values.
TEST_F(StoreTest, RandomWritersOnSeveralThreadsEachReadBackTheirOwn) {
  constexpr int kWriters = 3, kTurns = 80;
  std::vector<PrefsMap> models(kWriters);
  std::atomic<bool> writing{true};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      std::mt19937_64 random(w);
      PrefsMap& model = models[w];
      for (int turn = 0; turn < kTurns; ++turn) {
        const std::string key = "w" + std::to_string(w) + "." + awkward_text(random);
        if (random() % 3) {
          // Values grow per thread, so a reader can tell an older one.
          const std::string value = std::to_string(1000 + turn) + awkward_text(random);
          EXPECT_TRUE(prefs_set(key, value));
          model.insert_or_assign(key, value);
        }
        const auto expected = model.contains(key) ? std::optional(model.at(key)) : std::nullopt;
        EXPECT_EQ(prefs_get(key), expected) << "writer " << w << ", turn " << turn;
      }
    });
  }
  std::thread reader([&] {
    std::map<std::string, std::string> seen;
    while (writing) {
      for (const auto& [key, value] : prefs_load()) {
        EXPECT_TRUE(key.size() >= 3 && key[0] == 'w' && key[2] == '.') << key;
        EXPECT_GE(value.substr(0, 4), seen[key].substr(0, 4)) << key;
        seen[key] = value;
      }
    }
  });
  for (auto& thread : threads) thread.join();
  writing = false;
  reader.join();
  PrefsMap all;
  for (const PrefsMap& model : models) all.insert(model.begin(), model.end());
  EXPECT_EQ(prefs_load(), all);
}

// Processes are not coordinated, so one may replace what the other just
// wrote; but each read finds one whole save, never a mix or a part of one.
TEST_F(StoreTest, TwoProcessesSavingAtOnceNeverLeaveAMixedOrPartialStore) {
  constexpr int kKeys = 20, kSaves = 60;
  std::vector<pid_t> children;
  for (char writer : {'a', 'b'}) {
    const pid_t child = ::fork();
    if (child == 0) {
      bool saved = true;
      for (int save = 0; save < kSaves; ++save) {
        PrefsMap entries;
        const std::string value = std::string(1, writer) + std::to_string(save) + std::string(500, '=');
        for (int k = 0; k < kKeys; ++k) entries["key" + std::to_string(k)] = value;
        saved = prefs_save(entries) && saved;
      }
      ::_exit(saved ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  int reads = 0, mixed = 0;
  while (!children.empty()) {
    std::erase_if(children, [](pid_t child) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == 0) return false;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
      return true;
    });
    const PrefsMap entries = prefs_load();
    if (entries.empty()) continue;
    ++reads;
    const bool whole = entries.size() == kKeys && std::all_of(entries.begin(), entries.end(), [&](const auto& entry) {
                         return entry.second == entries.begin()->second;
                       });
    mixed += !whole;  // counted, not asserted: the children are still to be reaped
  }
  EXPECT_GT(reads, 0);
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), store());
}

}  // namespace
}  // namespace orv_part_preferences
