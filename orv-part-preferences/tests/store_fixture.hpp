/*
 * Points the store path at a temporary folder and lets tests write and read the file's raw text,
 * bypassing the escaping and the rename.
 */
#pragma once
// Each test gets its own store directory through ORV_PREFS_DIR.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "orv/preferences/store.hpp"
#include "orv/testing/file_contents.hpp"
#include "orv/testing/scoped_env.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_preferences::test {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.set("ORV_PREFS_DIR", dir_.path().string()).set("ORV_APP_ID", "test.app"); }

  std::filesystem::path store() const { return dir_ / "test.app.store"; }
  std::filesystem::path temp() const { return dir_ / "test.app.store.tmp"; }

  void write_file(const std::string& text) const {
    // The temporary stream closes as the statement ends, so a following load sees the whole text;
    // binary mode keeps line ends as given.
    std::ofstream(store(), std::ios::binary) << text;
  }
  std::string read_file() const { return orv::testing::file_contents(store()); }

  const orv::testing::TempFolder dir_{"orv-prefs"};
  orv::testing::ScopedEnv env_;
};

}  // namespace orv_part_preferences::test
