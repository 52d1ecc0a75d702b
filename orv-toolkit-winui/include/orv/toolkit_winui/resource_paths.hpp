#pragma once
// The application's identity and resources in the forms the shim takes:
// the identifier (single instance, jump list), the jump list's lines, image
// paths and file names, vector icon texts and font source URLs. Nothing
// here reports an error: an empty or absent answer makes the caller fall
// back.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orv/core/backend/backend_values.hpp"
#include "orv/core/toolbar/toolbar_lines.hpp"

namespace orv_toolkit_winui {

// ORV_APP_ID when set, valid and not empty, else the built-in identifier.
std::string app_identity_for_shim();

// (route path, title) pairs the tree's launcher-shortcut operation passes.
using JumpListEntries = std::vector<std::pair<std::string, std::string>>;

// The run-time shortcuts among the launcher items the tree hands over (its
// menu commands): the registered shortcuts are left to jump_list_text, which
// adds them itself, and items that open no shortcut have no line.
JumpListEntries jump_list_entries(const orv_core::LauncherShortcutItems& items);

// The jump list's lines: one "title<TAB>app URL" line per extra entry, then
// one per registered launcher shortcut (its title translated), joined by
// line feeds.
std::string jump_list_text(const JumpListEntries& extra);
// Hands jump_list_text to the shim with the application identifier.
void publish_jump_list(const JumpListEntries& extra);

// The resolved image file for `name` as text; empty when it does not resolve.
std::string image_path_text(std::string_view name);
// The last component of that path when it is a plain file name, else empty.
std::string image_file_name(std::string_view name);
// Far beyond any icon; a larger file (or a FIFO, a device) is no icon
// rather than a read that fills memory or never ends.
inline constexpr std::size_t kMaxVectorIconFileBytes = 4u << 20;
// The whole vector icon file found for `name`, when it exists, is readable,
// holds at most `kMaxVectorIconFileBytes` and is UTF-8.
std::optional<std::string> vector_icon_text(std::string_view name);
// "file:///…#Family": a font file as the shim's font family strings name it.
std::optional<std::string> font_source_url(std::string_view path, std::string_view family);
// "ms-appx:///fonts/<file>#Family": a label's font, named by the file's own
// name in the packaged fonts folder; none when that name is not UTF-8.
std::optional<std::string> packaged_font_source(const std::filesystem::path& file, std::string_view family);

// The toolbar writer's view of named icons, answered from the lookups above.
class WinuiIconFiles final : public orv_core::toolbar::IconFiles {
 public:
  std::optional<std::string> image_file_name(std::string_view name) override;
  std::optional<std::string> vector_icon_text(std::string_view name) override;
};

}  // namespace orv_toolkit_winui
