#pragma once
// The desktop shell's surfaces that have no common Linux counterpart, as
// recorded models a test (or automation) reads back and drives: icons in
// the notification area with their menus, the taskbar button's overlay
// badge and progress, and the launcher's jump list. Opening a URL starts
// the desktop's opener. UI thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform_os {

// A square icon: premultiplied 0xAARRGGBB pixels, row by row.
struct IconImage {
  int size = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};
using IconRef = std::shared_ptr<const IconImage>;

// --- Notification area ----------------------------------------------------
enum class TrayChange { add, modify, remove };
struct TrayRecord {
  TrayChange change;
  std::uint32_t icon_id;
  std::string tooltip;
  IconRef icon;
};
void notify_tray(TrayRecord record);

// What the user did to an icon: a primary click (or Enter) or a request
// for its menu.
enum class TrayInput { select, context_menu };
void set_tray_input_handler(std::function<void(std::uint32_t icon_id, TrayInput)> handler);

struct TrayMenuItem {
  std::uint32_t id = 0;  // 0 for separators and submenus
  std::string title;
  bool enabled = true, checked = false, separator = false;
  std::vector<TrayMenuItem> children;
};
// Shows an icon's menu and answers the chosen id, 0 when it was dismissed.
std::uint32_t track_tray_menu(std::vector<TrayMenuItem> items);

// --- Taskbar button -------------------------------------------------------
struct TaskbarBadge {
  IconRef icon;             // null: no badge
  std::string description;  // read by assistive technology
};
void set_taskbar_badge(TaskbarBadge badge);
// 0 none, 1 indeterminate, 2 normal, 3 paused, 4 error; `completed` of 1000.
struct TaskbarProgress {
  int state = 0;
  int completed = 0;
  friend bool operator==(const TaskbarProgress&, const TaskbarProgress&) = default;
};
void set_taskbar_progress(TaskbarProgress progress);

// --- Jump list ------------------------------------------------------------
struct JumpTask {
  std::string title, arguments;
  friend bool operator==(const JumpTask&, const JumpTask&) = default;
};
// Replaces the tasks of `app_id`'s list; no tasks deletes the list.
void set_jump_list(std::string_view app_id, std::vector<JumpTask> tasks);

// --- URLs -----------------------------------------------------------------
// Starts the desktop's URL opener with the URL as its one argument (no
// shell); false when it is not an absolute URL (a scheme and a colon first),
// holds a NUL, or the opener cannot be started.
bool launch_url(std::string_view url);

namespace testing {
std::vector<TrayRecord> tray_records();
void click_tray_icon(std::uint32_t icon_id, TrayInput input);
// The menus shown, and the choice the next menu gets (0 dismisses it).
std::vector<std::vector<TrayMenuItem>> shown_tray_menus();
void choose_in_next_tray_menu(std::uint32_t id);
std::optional<TaskbarBadge> taskbar_badge();
TaskbarProgress taskbar_progress();
// The app id's tasks; none once deleted or never set.
std::optional<std::vector<JumpTask>> jump_list(std::string_view app_id);
// While recorded, launch_url records instead of starting the opener.
void record_launches(bool on);
std::vector<std::string> launched_urls();
void reset_shell();
}  // namespace testing

}  // namespace platform_os
