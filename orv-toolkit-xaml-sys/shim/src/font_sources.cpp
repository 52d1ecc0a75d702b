#include "font_sources.hpp"

#include <filesystem>
#include <optional>

#include "orv/spec/asset_roots.hpp"
#include "orv/ui/font_config.hpp"
#include "transfer_formats.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// The file a location names. The backend writes a packaged file's name as
// it is, so "ms-appx:///" paths are not unescaped; "file:" URIs are.
std::optional<std::filesystem::path> font_file(std::string_view location) {
  constexpr std::string_view kPackaged = "ms-appx:///";
  if (location.starts_with(kPackaged)) {
    location.remove_prefix(kPackaged.size());
    const auto exe = orv_spec::executable_dir();
    if (!exe || location.empty()) return std::nullopt;
    return *exe / location;
  }
  const auto path = path_of_uri(location);
  if (!path || path->empty()) return std::nullopt;
  return std::filesystem::path(*path);
}

}  // namespace

std::string load_font_source(std::string_view source) {
  const std::size_t hash = source.rfind('#');
  if (hash == std::string_view::npos || source.find("://") >= hash) return std::string(source);
  if (const auto file = font_file(source.substr(0, hash))) orv_ui::add_application_font(*file);
  return std::string(source.substr(hash + 1));
}

}  // namespace orv_toolkit_xaml_sys::shim
