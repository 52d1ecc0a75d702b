/*
 * Drives the preference store through its set, get, save and load calls and compares the results
 * with the exact bytes on disk. A set loads the present file, changes one key and writes the whole
 * map back, so most tests plant a file by hand, call one entry point and then read the file again.
 * Refused operations are held to a stricter rule: they return false or nullopt and leave the
 * earlier file as it was. The tests share the fixture's folder and environment, and two of them
 * also change process-wide state, which they put back before they end.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "orv/process/identity.hpp"
#include "orv/testing/log_capture.hpp"
#include "store_file.hpp"
#include "store_fixture.hpp"

namespace orv_part_preferences {
namespace {

using test::StoreTest;

TEST_F(StoreTest, EveryEscapedCharacterSurvivesARoundTripOnOneLine) {
  const std::string key = "orv.nav.k=ey\\";
  const std::string value = "a=b\\c\nd\re\tf";
  ASSERT_TRUE(prefs_set(key, value));
  EXPECT_EQ(prefs_get(key), value);
  // The `=` inside the key is stored as `\e` and each backslash is doubled, so the first bare `=`
  // on a line can be taken as the separator. The tab needs no escape and stays a raw byte.
  EXPECT_EQ(read_file(), "orv.nav.k\\eey\\\\=a\\eb\\\\c\\nd\\re\tf\n");
  EXPECT_EQ(prefs_get("missing"), std::nullopt);
}

TEST_F(StoreTest, ReadsHandWrittenFiles) {
  struct Case {
    const char* name;
    std::string text;
    PrefsMap entries;
  };
  // Each row pairs raw file text with the map it must load as. `k=v=w` splits at the first `=` and
  // gives `v=w`; `junk` has no `=` and is dropped; `\t` is no known escape, so its backslash goes
  // and the letter `t` stays, not a tab.
  const Case cases[] = {
      {"crlf", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
      {"two equals", "k=v=w\n", {{"k", "v=w"}}},
      {"empty key", "=v\n", {{"", "v"}}},
      {"no equals and empty lines", "junk\n\nk=v\n", {{"k", "v"}}},
      {"last duplicate wins", "k=1\nk=2\n", {{"k", "2"}}},
      {"last line without line feed keeps its CR", "a=1\nb=2\r", {{"a", "1"}, {"b", "2\r"}}},
      {"unknown escape", "k=\\t\n", {{"k", "t"}}},
      {"empty file", "", {}},
      {"byte-order mark", "\xEF\xBB\xBF" "orv.nav.a=1\nb=2\n", {{"orv.nav.a", "1"}, {"b", "2"}}},
      {"only the first mark is the file's", "\xEF\xBB\xBF\xEF\xBB\xBF" "k=v\n", {{"\xEF\xBB\xBF" "k", "v"}}},
  };
  for (const Case& c : cases) {
    write_file(c.text);
    EXPECT_EQ(prefs_load(), c.entries) << c.name;
  }
}

TEST_F(StoreTest, AByteOrderMarkIsNeitherPartOfAKeyNorWrittenBack) {
  write_file("\xEF\xBB\xBF" "orv.nav.tab=2\n");
  EXPECT_EQ(prefs_get("orv.nav.tab"), "2");
  ASSERT_TRUE(prefs_set("orv.nav.b", "x"));
  // The set rewrote the whole file, so the mark read at its start is gone, and the new key stands
  // first because `b` sorts before `tab`.
  EXPECT_EQ(read_file(), "orv.nav.b=x\norv.nav.tab=2\n");
  // A key of its own that begins with U+FEFF survives being written first.
  std::filesystem::remove(store());
  const std::string key = "\xEF\xBB\xBF" "k";
  ASSERT_TRUE(prefs_set(key, "v"));
  // The backslash keeps the file from starting with the mark's bytes. On reading, an unknown
  // escape yields the byte after it, here 0xEF, so the key comes back whole.
  EXPECT_EQ(read_file(), "\\\xEF\xBB\xBF" "k=v\n");
  EXPECT_EQ(prefs_load(), (PrefsMap{{key, "v"}}));
}

TEST_F(StoreTest, ASaveWritesOneLinePerKeyInByteOrder) {
  write_file("k=1\nk=2\nb=x\n");
  ASSERT_TRUE(prefs_set("ab", "3"));
  ASSERT_TRUE(prefs_set("B", "4"));
  ASSERT_TRUE(prefs_set("a", "5"));
  // Bytes are compared, not letters: `B` (0x42) precedes `a` (0x61), and `a` precedes the longer
  // `ab`. The line `k=1` vanished at the first save, since loading had already kept just the later
  // duplicate.
  EXPECT_EQ(read_file(), "B=4\na=5\nab=3\nb=x\nk=2\n");
}

TEST_F(StoreTest, TheStoreIsPrivateAndNoTemporaryFileIsLeft) {
  ASSERT_TRUE(prefs_set("k", "v"));
  struct stat info {};
  ASSERT_EQ(::stat(store().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), store());
}

TEST_F(StoreTest, MissingFoldersOnTheWayAreMadePrivate) {
  // Under umask 022 a folder made with default permissions would get 0755, so finding 0700 below
  // shows that the mode was asked for explicitly.
  const mode_t old_umask = ::umask(022);
  const std::filesystem::path folder = dir_ / "config" / "test.app";
  // A non-fatal check, because a fatal one would return before the umask is restored and change
  // the modes of files made by later tests.
  EXPECT_TRUE(write_store(folder / "preferences.store", {{"k", "v"}}));
  ::umask(old_umask);
  for (const auto& made : {folder.parent_path(), folder}) {
    struct stat info {};
    ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
  }
}

TEST_F(StoreTest, AnUnreadableStoreIsNeverOverwritten) {
  const std::string not_utf8 = "a=1\nb=\xFF\xFE\n";
  write_file(not_utf8);
  orv::testing::LogCapture capture;
  // One bad byte makes the whole file unreadable: even the well-formed line `a=1` is not served.
  EXPECT_EQ(prefs_get("a"), std::nullopt);
  // Treating the failed read as an empty store would save `c` alone and destroy both existing
  // lines.
  EXPECT_FALSE(prefs_set("c", "3"));
  EXPECT_EQ(read_file(), not_utf8);
  // The failed get and the failed set together log a single line.
  EXPECT_EQ(capture.lines().size(), 1u);

  std::filesystem::remove(store());
  std::filesystem::create_directory(store());  // exists, but cannot be read as a file
  EXPECT_FALSE(prefs_set("c", "3"));
  EXPECT_TRUE(std::filesystem::is_directory(store()));
}

// A FIFO would block a plain open() for ever; mode 000 cannot stop root, so
// that case is skipped there with a message while the others still run.
TEST_F(StoreTest, NeitherEntryPointOverwritesAStoreItCannotRead) {
  struct Case {
    const char* name;
    std::function<void()> plant;
    bool needs_unprivileged_user;
  };
  const Case cases[] = {
      {"mode 000", [&] {
         write_file("a=1\n");
         std::filesystem::permissions(store(), std::filesystem::perms::none);
       }, true},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0); }, false},
      {"folder", [&] { std::filesystem::create_directory(store()); }, false},
      {"not UTF-8", [&] { write_file("a=\xFF\n"); }, false},
  };
  orv::testing::LogCapture capture;
  for (const Case& c : cases) {
    if (c.needs_unprivileged_user && ::geteuid() == 0) {
      std::cout << "[ SKIPPED  ] case \"" << c.name << "\": root reads any file whatever its mode\n";
      continue;
    }
    std::filesystem::remove_all(store());
    c.plant();
    // Status is taken without opening the entry, so a FIFO cannot block here.
    const auto before = std::filesystem::symlink_status(store());
    EXPECT_EQ(prefs_get("a"), std::nullopt) << c.name;
    EXPECT_FALSE(prefs_set("k", "v")) << c.name;
    // A save is handed the complete map and has no entries to merge, yet it must still refuse to
    // replace a store it cannot read.
    EXPECT_FALSE(prefs_save({{"k", "v"}})) << c.name;
    const auto after = std::filesystem::symlink_status(store());
    EXPECT_EQ(after.type(), before.type()) << c.name;
    EXPECT_EQ(after.permissions(), before.permissions()) << c.name;
    // Gives the owner access again after the mode 000 case, so the contents can be read. The
    // regular-file test then keeps read_file away from the FIFO and the folder.
    std::filesystem::permissions(store(), std::filesystem::perms::owner_all);
    if (std::filesystem::is_regular_file(store())) {
      EXPECT_NE(read_file().find("a="), std::string::npos) << c.name;
    }
  }
}

// The old fixed temporary name "<store>.tmp" was opened and truncated even
// when something was planted there; now each save creates a new name.
TEST_F(StoreTest, NothingPlantedAtATemporaryNameIsWrittenThrough) {
  const auto victim = dir_ / "victim";
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"hard link", [&] { std::filesystem::create_hard_link(victim, temp()); }},
      {"symbolic link", [&] { std::filesystem::create_symlink(victim, temp()); }},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(temp().c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(temp());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before anything is linked to it.
    std::ofstream(victim) << "victim's text";
    c.plant();
    EXPECT_TRUE(prefs_set("k", c.name)) << c.name;
    EXPECT_EQ(prefs_get("k"), c.name);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim's text") << c.name;
    const auto files = std::distance(std::filesystem::directory_iterator(dir_.path()),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 3) << c.name << ": the store, the victim and what was planted, no temporary left";
  }
}

// A store the user keeps elsewhere (a folder of dotfiles) behind a link
// is read through the link, so it is saved through it too: the link stays
// and the file it names holds every entry.
TEST_F(StoreTest, AStoreBehindALinkIsSavedWhereTheLinkLeads) {
  const auto elsewhere = dir_ / "dotfiles";
  std::filesystem::create_directory(elsewhere);
  std::ofstream(elsewhere / "orv.store") << "kept=1\n";
  // A relative target is resolved from the link's own folder, not from the working directory of
  // the process.
  std::filesystem::create_symlink("dotfiles/orv.store", store());
  ASSERT_TRUE(prefs_set("added", "2"));
  // Renaming a new file onto the link's own path would have replaced the link with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(store()));
  EXPECT_EQ(orv::testing::file_contents(elsewhere / "orv.store"), "added=2\nkept=1\n");
  EXPECT_EQ(prefs_get("kept"), "1");
  for (const auto& folder : {dir_.path(), elsewhere}) {
    const auto files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    // The top folder holds the link and `dotfiles`, hence 2; `dotfiles` holds the real store,
    // hence 1.
    EXPECT_EQ(files, folder == elsewhere ? 1 : 2) << folder << ": no temporary left";
  }
}

TEST_F(StoreTest, AFailedRenameLeavesThePreviousStoreWhole) {
  ASSERT_TRUE(prefs_set("kept", "old"));
  const std::string before = read_file();
  // Swaps in a rename that always fails. The hook outlives this test, so the check before it is
  // restored must not be a fatal one.
  RenameFunction saved = std::exchange(store_rename(), [](const char*, const char*) { return -1; });
  EXPECT_FALSE(prefs_set("kept", "new"));
  store_rename() = saved;
  EXPECT_EQ(read_file(), before);
  EXPECT_EQ(prefs_get("kept"), "old");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), store());
}

TEST_F(StoreTest, AFailedTemporaryWriteLeavesThePreviousStoreWhole) {
  // A store name of 246 bytes fits a file name; its temporary name, eleven
  // bytes longer, does not, so the temporary file cannot be created (even by root).
  env_.set("ORV_APP_ID", std::string(240, 'a'));
  ASSERT_TRUE(prefs_store_path());
  // Planted directly, because prefs_set could not create its temporary file under this name: 240 +
  // 6 + 11 = 257 bytes, over the usual limit of 255.
  std::ofstream(*prefs_store_path()) << "kept=old\n";
  EXPECT_FALSE(prefs_set("kept", "new"));
  EXPECT_EQ(prefs_get("kept"), "old");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) EXPECT_EQ(entry.path(), *prefs_store_path());
}

TEST_F(StoreTest, TextThatIsNotUtf8IsRefusedSoTheStoreStaysReadable) {
  ASSERT_TRUE(prefs_set("a", "1"));
  // 0xC3 opens a two-byte sequence that never ends. Once saved, it would make the whole file
  // unreadable, `a` included.
  EXPECT_FALSE(prefs_set("b", "\xC3"));
  EXPECT_FALSE(prefs_set("\xFF", "v"));
  EXPECT_EQ(prefs_get("a"), "1");
}

TEST_F(StoreTest, AStoreTooLargeToReadBackIsNeverWritten) {
  ASSERT_TRUE(prefs_set("kept", "old"));
  orv::testing::LogCapture log;
  EXPECT_FALSE(prefs_set("big", std::string(17 << 20, 'x')));
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_NE(log.messages()[0].find("nothing is saved"), std::string::npos);
  EXPECT_EQ(prefs_get("kept"), "old");
  EXPECT_TRUE(prefs_set("next", "v"));
  EXPECT_EQ(read_file(), "kept=old\nnext=v\n");
  // The limit is exact: a store of 16 MiB is written and read back, one
  // byte more is refused.
  const std::size_t room = (std::size_t{16} << 20) - std::string("big=\nkept=old\nnext=v\n").size();
  EXPECT_FALSE(prefs_set("big", std::string(room + 1, 'x')));
  EXPECT_EQ(prefs_get("kept"), "old");
  ASSERT_TRUE(prefs_set("big", std::string(room, 'x')));
  EXPECT_EQ(prefs_get("big").value_or("").size(), room);
}

TEST_F(StoreTest, ConcurrentWritersLoseNothing) {
  constexpr int kPerThread = 150;
  auto writer = [](char prefix) {
    // Each set rewrites the whole file, so two overlapping ones could drop each other's key. The
    // threads use separate keys, x0 to x149 and y0 to y149, and a lost or failed set shows as a
    // total below 300.
    for (int i = 0; i < kPerThread; ++i) prefs_set(std::string(1, prefix) + std::to_string(i), "v");
  };
  std::thread first(writer, 'x'), second(writer, 'y');
  first.join();
  second.join();
  EXPECT_EQ(prefs_load().size(), 2u * kPerThread);
}

TEST_F(StoreTest, ThePathFollowsTheEnvironment) {
  env_.unset("ORV_APP_ID");
  EXPECT_EQ(prefs_store_path(), dir_ / (std::string(orv_process::builtin_app_id()) + ".store"));
  env_.set("ORV_APP_ID", "../../escape");
  // Each `/` becomes `_`, so the id stays a single file name and cannot climb out of the folder.
  EXPECT_EQ(prefs_store_path(), dir_ / ".._.._escape.store");

  // With no store folder named, the layout changes: the id, its `:` replaced, names a folder under
  // the configuration home, and the file name is fixed.
  env_.unset("ORV_PREFS_DIR").unset("ORV_DATA_DIR").set("ORV_APP_ID", "a:b");
  env_.set("XDG_CONFIG_HOME", dir_.path().string());
  EXPECT_EQ(prefs_store_path(), dir_ / "a_b" / "preferences.store");
  env_.set("ORV_PREFS_DIR", "");  // set but empty: as if unset
  EXPECT_EQ(prefs_store_path(), dir_ / "a_b" / "preferences.store");
  ASSERT_TRUE(prefs_set("k", "v"));  // creates the missing directory
  EXPECT_EQ(prefs_get("k"), "v");

  env_.unset("XDG_CONFIG_HOME").unset("HOME");
  // ORV_PREFS_DIR is still empty and so counts as unset. With no base folder left there is no
  // path, and reads and writes fail instead of falling back to some other place.
  EXPECT_EQ(prefs_store_path(), std::nullopt);
  EXPECT_EQ(prefs_get("k"), std::nullopt);
  EXPECT_FALSE(prefs_set("k", "v"));
}

}  // namespace
}  // namespace orv_part_preferences
