#include "font_sources.hpp"

#include <filesystem>
#include <optional>
#include <system_error>

#include "orv/spec/asset_roots.hpp"
#include "orv/ui/font_config.hpp"
#include "transfer_formats.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPackaged = "ms-appx:///";
constexpr std::string_view kPackagedFonts = "ms-appx:///fonts/";

// One file name, naming no folder and no step out of one.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A packaged font is looked for where the backend found it, the font root,
// then in "fonts" beside the executable.
std::optional<fs::path> packaged_font(std::string_view name) {
  if (!is_plain_file_name(name)) return std::nullopt;
  std::optional<fs::path> folders[] = {orv_spec::font_root(), std::nullopt};
  if (const auto exe = orv_spec::executable_dir()) folders[1] = *exe / "fonts";
  for (const auto& folder : folders) {
    if (!folder) continue;
    fs::path file = *folder / name;
    std::error_code error;
    if (fs::is_regular_file(file, error)) return file;
  }
  return std::nullopt;
}

// The file a location names. The backend writes a packaged file's name as
// it is, so "ms-appx:///" paths are not unescaped; "file:" URIs are.
std::optional<fs::path> font_file(std::string_view location) {
  if (location.starts_with(kPackagedFonts)) return packaged_font(location.substr(kPackagedFonts.size()));
  if (location.starts_with(kPackaged)) {
    location.remove_prefix(kPackaged.size());
    const auto exe = orv_spec::executable_dir();
    if (!exe || location.empty() || !orv_spec::stays_inside_root(location)) return std::nullopt;
    return *exe / location;
  }
  const auto path = path_of_uri(location);
  if (!path || path->empty()) return std::nullopt;
  return fs::path(*path);
}

}  // namespace

std::string load_font_source(std::string_view source) {
  const std::size_t hash = source.rfind('#');
  if (hash == std::string_view::npos || source.find("://") >= hash) return std::string(source);
  if (const auto file = font_file(source.substr(0, hash))) orv_ui::add_application_font(*file);
  return std::string(source.substr(hash + 1));
}

}  // namespace orv_toolkit_xaml_sys::shim
