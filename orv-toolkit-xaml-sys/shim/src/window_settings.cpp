/*
 * Keeps the badge, progress and small icon in file-wide state, and hands jump lists and URLs to
 * the platform layer without storing them. Badge and progress are stored first and pushed only if
 * the main window exists, so values set earlier need apply_taskbar_state afterwards to show.
 */
#include "window_settings.hpp"

#include <algorithm>
#include <cmath>

#include "host.hpp"
#include "orv/base/ascii.hpp"
#include "records.hpp"
#include "shell_icons.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

struct Badge {
  int32_t kind = 0, count = 0;
};
Badge badge_state;
struct Progress {
  int32_t state = 0;
  double value = 0;
};
Progress progress_state;
platform_os::IconRef small_icon;

bool main_exists() {
  OrvHostWindow* main = host().main_record.get();
  return main && main->window;
}

void apply_badge() {
  if (!main_exists()) return;
  if (badge_state.kind == 0) return platform_os::set_taskbar_badge({});
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge number.
  platform_os::IconRef icon = badge_icon(badge_state.kind, uint32_t(std::max(badge_state.count, 0)));
  // Without an icon the badge already on the taskbar stays.
  if (!icon) return;
  platform_os::set_taskbar_badge(
      {icon, badge_state.kind == 1 ? std::to_string(badge_state.count) : std::string("\u2022")});
}

void apply_progress() {
  if (!main_exists()) return;
  int state = progress_state.state >= 0 && progress_state.state <= 4 ? progress_state.state : 0;
  int completed = 0;
  // Only states 2 to 4 carry an amount, in thousandths: 0.4567 becomes 457, and 1.7 is clamped to
  // 1000.
  if (state >= 2) completed = int(std::lround(std::clamp(progress_state.value, 0.0, 1.0) * 1000));
  platform_os::set_taskbar_progress({state, completed});
}

// A task's arguments: the URL is one argument in double quotes, which the
// started process splits back by the system's command-line rules.
std::string open_url_arguments(std::string url) {
  // A double quote inside would end the argument early, so each becomes a single quote.
  std::ranges::replace(url, '"', '\'');
  // With no quote left inside, only backslashes before the closing quote
  // change meaning: doubled, they read back as themselves.
  const std::size_t trailing = url.size() - (url.find_last_not_of('\\') + 1);
  // For a URL of nothing but backslashes the search gives npos, and npos + 1 wraps to 0, so all of
  // them are counted. Two trailing backslashes become four.
  url.append(trailing, '\\');
  return "--orv-open-url \"" + url + "\"";
}

}  // namespace

void set_alert_badge(int32_t kind, int32_t count) {
  // Kind 1 shows the count, so a count of 0 is stored as kind 0, which clears the badge.
  badge_state = {kind == 1 && count == 0 ? 0 : kind, count};
  apply_badge();
}

void set_app_progress(int32_t state, double value) {
  // A value that is not a number counts as none done.
  progress_state = {state, std::isnan(value) ? 0.0 : value};
  apply_progress();
}

void apply_taskbar_state() {
  apply_progress();
  apply_badge();
}

void set_app_icon(OrvHostWindow* window, const char* path) {
  if (!window || !window->window || !path || !*path) return;
  // A failed load keeps the previous icon.
  if (platform_os::IconRef icon = image_file_icon(path, false, 0, small_icon_size())) small_icon = icon;
}

platform_os::IconRef app_small_icon() { return small_icon; }

std::vector<platform_os::JumpTask> parse_jump_list(const char* lines) {
  std::vector<platform_os::JumpTask> tasks;
  for (const std::string& line : split_lines(lines)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    // A task needs two nonempty fields, the second being the URL; further fields are ignored.
    if (fields.size() < 2 || fields[0].empty() || fields[1].empty()) continue;
    tasks.push_back({fields[0], open_url_arguments(fields[1])});
  }
  return tasks;
}

void set_jump_list(const char* app_id, const char* lines) {
  platform_os::set_jump_list(app_id ? app_id : "", parse_jump_list(lines));
}

// The scheme matches in any case. Web URLs need "//" after the colon, mailto just something. Bytes
// are compared as unsigned, so those from 0x80 up pass.
bool is_openable_url(std::string_view url) {
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = orv::ascii::lowered(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 1);
  bool web = scheme == "http" || scheme == "https";
  if (!(web || scheme == "mailto") || rest.empty() || (web && !rest.starts_with("//"))) return false;
  // Nothing an opener could read as a second argument or a control.
  return std::ranges::none_of(url, [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

void open_url(const char* url) {
  if (url && is_openable_url(url)) platform_os::launch_url(url);
}

int32_t later_os_build() { return 0; }

// Resets the stored values only; the taskbar is not updated.
void clear_window_settings() {
  badge_state = {};
  progress_state = {};
  small_icon = nullptr;
}

}  // namespace orv_toolkit_xaml_sys::shim
