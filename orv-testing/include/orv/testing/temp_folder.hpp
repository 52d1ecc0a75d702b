#pragma once
// A fresh private folder for a test's files under the system's temporary
// directory ($TMPDIR when it names one), removed with everything in it when
// the object goes, so no run sees another's files or leaves its own behind.

#include <filesystem>
#include <string_view>

namespace orv::testing {

class TempFolder {
 public:
  // Makes <temporary directory>/<prefix>-XXXXXX, mode 0700, under a name
  // nobody can predict. Throws std::system_error naming the place and the
  // reason when it cannot, which fails the test that asked for it before it
  // writes anywhere else.
  explicit TempFolder(std::string_view prefix);
  // The same under `parent`.
  TempFolder(std::string_view prefix, const std::filesystem::path& parent);
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // Removes the folder and its contents (links, not what they point to). A
  // folder that cannot be removed is reported on stderr; cleaning up never
  // throws.
  ~TempFolder();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace orv::testing
