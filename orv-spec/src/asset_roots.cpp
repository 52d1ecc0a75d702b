/*
 * Finds image, vector and font files by looking through an ordered list of root folders: those
 * named by environment variables come first, then folders placed relative to the running
 * executable. Image and vector names pass through one filter that drops names leaving the root and
 * adds a fallback without the weight suffix. Fonts are instead matched by the names stored inside
 * the files of a single font folder. Nothing is cached, so every lookup reads the environment and
 * the disk again.
 */
#include "orv/spec/asset_roots.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <system_error>

#include "orv/base/ascii.hpp"
#include "orv/base/utf8.hpp"
#include "orv/spec/sfnt_names.hpp"
#include "platform/os/temp_directory.hpp"

namespace orv_spec {
namespace {

namespace fs = std::filesystem;

// The order is the order of guessing: with both logo.png and logo.svg in a root, "logo" finds the
// png.
constexpr std::array<std::string_view, 8> kImageExtensions = {"png", "jpg", "jpeg", "gif", "bmp", "webp", "pdf", "svg"};
constexpr std::array<std::string_view, 6> kImageFolders = {
    "../Resources/images", "../Resources/vectors/raster", "../Resources/assets", "images", "vectors/raster", "assets"};
constexpr std::array<std::string_view, 3> kFontFolders = {"../Resources/fonts", "Resources/fonts", "fonts"};
constexpr std::array<std::string_view, 3> kFontExtensions = {"ttf", "otf", "ttc"};

// Unset or not valid UTF-8 counts as absent; an empty value is a root too.
std::optional<fs::path> env_root(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || !orv::utf8::is_valid(value)) return std::nullopt;
  return fs::path(value);
}

// The error_code overload keeps a failed lookup, such as an unreadable folder, from throwing; it
// counts as no file.
bool existing_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool existing_dir(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The last component holds a "." after its first character ("." and ".."
// hold none).
bool has_extension(std::string_view name) {
  // Only the last component counts: "v1.2/icon" and ".hidden" have no extension, "icon.png" has
  // one.
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (last == "." || last == "..") return false;
  return last.size() > 1 && last.find('.', 1) != std::string_view::npos;
}

// Names to try, best first: the name as given, then its stem without the weight suffix. A name
// that leaves the root gives an empty list, so the finders return nothing. The views point into
// the caller's text, which must outlive them.
std::vector<std::string_view> candidates(std::string_view name) {
  std::vector<std::string_view> names;
  if (!stays_inside_root(name)) return names;
  names.push_back(name);
  // "sub/..__bold" stems to "sub/..".
  if (auto stem = weight_stem(name); stem && stays_inside_root(*stem)) names.push_back(*stem);
  return names;
}

// One per thread: an override set on one thread leaves the others on the temporary directory.
thread_local std::optional<fs::path> base_dir_override;

}  // namespace

// Judged by whole path components, so "a..b" passes while "a/../b" is refused even though it would
// end up inside. A NUL is refused because the system's file calls would stop reading the path
// there.
bool stays_inside_root(std::string_view name) {
  if (name.starts_with('/') || name.find('\0') != std::string_view::npos) return false;
  for (const fs::path& part : fs::path(name))
    if (part == "..") return false;
  return true;
}

std::optional<fs::path> executable_dir() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (error || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path();
}

// The name must be longer than the suffix, so a stem is never empty: "icon__bold" gives "icon",
// while "__bold" alone gives nothing. The result is a view into the name passed in.
std::optional<std::string_view> weight_stem(std::string_view name) {
  for (std::string_view suffix : {std::string_view("__light"), std::string_view("__bold")})
    if (name.size() > suffix.size() && name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
  return std::nullopt;
}

std::vector<fs::path> image_roots() {
  std::vector<fs::path> roots;
  for (const char* variable : {"ORV_IMAGE_ROOT", "ORV_VECTOR_RASTER_ROOT", "ORV_ASSET_ROOT"})
    if (auto root = env_root(variable)) roots.push_back(*root);
  if (auto exe = executable_dir())
    for (std::string_view folder : kImageFolders) roots.push_back(*exe / folder);
  return roots;
}

std::optional<fs::path> find_image_asset(std::string_view name) {
  const bool named_extension = has_extension(name);
  const std::vector<fs::path> roots = image_roots();
  // Candidates are the outer loop, so "icon__bold" in the last root still wins over plain "icon"
  // in the first.
  for (std::string_view candidate : candidates(name)) {
    for (const fs::path& root : roots) {
      const fs::path exact = root / candidate;
      if (existing_file(exact)) return exact;
      // Decided once from the full name and used for the stem too: "logo.png__bold" falls back to
      // exactly "logo.png", never to "logo.png.png".
      if (named_extension) continue;
      for (std::string_view extension : kImageExtensions) {
        fs::path guess = root / (std::string(candidate) + "." + std::string(extension));
        if (existing_file(guess)) return guess;
      }
    }
  }
  return std::nullopt;
}

std::vector<fs::path> vector_roots() {
  std::vector<fs::path> roots;
  if (auto root = env_root("ORV_VECTOR_XAML_ROOT")) roots.push_back(*root);
  if (auto exe = executable_dir()) roots.push_back(*exe / "vectors/xaml");
  return roots;
}

std::optional<fs::path> find_vector_xaml(std::string_view name) {
  const std::vector<fs::path> roots = vector_roots();
  for (std::string_view candidate : candidates(name))
    for (const fs::path& root : roots) {
      fs::path file = root / (std::string(candidate) + ".xamlgeom");
      if (existing_file(file)) return file;
    }
  return std::nullopt;
}

std::optional<fs::path> font_root() {
  // A variable naming something other than an existing directory is passed over, and the search
  // goes on beside the executable.
  if (auto root = env_root("ORV_FONT_ROOT"); root && existing_dir(*root)) return root;
  if (auto exe = executable_dir())
    for (std::string_view folder : kFontFolders)
      if (existing_dir(*exe / folder)) return *exe / folder;
  return std::nullopt;
}

std::vector<fs::path> font_root_files() {
  std::vector<fs::path> files;
  const auto root = font_root();
  if (!root) return files;
  std::error_code error;
  fs::directory_iterator it(*root, error), end;
  // An error while listing ends the loop but keeps the files found so far.
  for (; !error && it != end; it.increment(error)) {
    std::error_code entry_error;
    if (!it->is_regular_file(entry_error)) continue;
    const std::string extension = it->path().extension().string();
    if (extension.empty() || !orv::utf8::is_valid(extension)) continue;
    const std::string lowered = orv::ascii::lowered(std::string_view(extension).substr(1));
    for (std::string_view wanted : kFontExtensions)
      if (lowered == wanted) files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the same file win each time when two fonts carry
  // the same family name.
  std::sort(files.begin(), files.end());
  return files;
}

// Opens the font files one by one until a name matches, so a miss costs a read of them all. Files
// whose names cannot be read are skipped.
std::optional<fs::path> find_font_by_family(std::string_view family) {
  for (const fs::path& file : font_root_files()) {
    const auto names = read_font_file_names(file);
    if (!names) continue;
    if (orv::ascii::equals_ignoring_case(names->family, family)) return file;
    if (names->postscript_name && orv::ascii::equals_ignoring_case(*names->postscript_name, family)) return file;
  }
  return std::nullopt;
}

fs::path relative_path_base_dir() {
  if (base_dir_override) return *base_dir_override;
  return platform_os::temp_directory();
}

// Passing nothing removes the override and brings back the temporary directory.
void set_relative_path_base_dir(std::optional<fs::path> dir) { base_dir_override = std::move(dir); }

}  // namespace orv_spec
