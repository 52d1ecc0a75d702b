/*
 * Keeps the process's list of status items and mirrors it to the platform's tray as add, modify
 * and remove notices. status_item_set creates or updates an entry and connects the input handler
 * on first use; input then comes back by icon number and ends in the backend's callback, directly
 * or through a popup menu. The list, the number counter and the connected flag are shared without
 * a lock.
 */
#include "tray.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include "callbacks.hpp"
#include "menu_model.hpp"
#include "orv/base/utf8.hpp"
#include "shell_icons.hpp"
#include "utilities.hpp"
#include "window_settings.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr std::size_t kTitleUnits = 127;

struct StatusItem {
  std::string id;
  uint32_t icon_id = 0;
  platform_os::IconRef icon;
  std::string title, menu, glyph, image;
  uint64_t command = 0;
  int32_t template_image = 0;
};

std::vector<StatusItem> status_items;
// Counts up and is not reused after a removal; only clear_status_items starts it again at 1.
uint32_t next_status_icon_id = 1;
bool input_connected = false;

// Drawn from the glyph, else the image; else the application's own small
// icon (null stands for the system's standard one).
void rebuild_icon(StatusItem& item) {
  // Reset first, so a glyph that parses to 0 or an image that gives no icon ends at the fallback
  // below. The glyph is hexadecimal text: "e700" gives 0xE700. A non-empty glyph rules the image
  // out even when it fails.
  item.icon = nullptr;
  const int size = small_icon_size();
  if (!item.glyph.empty()) {
    uint16_t code = uint16_t(std::strtoul(item.glyph.c_str(), nullptr, 16));
    if (code) item.icon = glyph_icon(code, taskbar_glyph_colour(), size);
  } else if (!item.image.empty()) {
    item.icon = image_file_icon(item.image, item.template_image != 0, taskbar_glyph_colour(), size);
  }
  if (!item.icon) item.icon = app_small_icon();
}

void notify(const StatusItem& item, platform_os::TrayChange change) {
  platform_os::notify_tray({change, item.icon_id, item.title, item.icon});
}

std::vector<platform_os::TrayMenuItem> tray_items(const std::vector<menu_model::PopupItem>& items) {
  std::vector<platform_os::TrayMenuItem> out;
  for (const menu_model::PopupItem& item : items) {
    platform_os::TrayMenuItem t;
    t.id = item.id;
    t.title = item.title;
    t.enabled = item.enabled;
    t.checked = item.checked;
    t.separator = item.type == menu_model::PopupItem::Type::separator;
    t.children = tray_items(item.children);
    out.push_back(std::move(t));
  }
  return out;
}

void show_status_menu(const std::string& menu) {
  menu_model::PopupMenu popup = menu_model::parse_popup(menu);
  uint32_t chosen = platform_os::track_tray_menu(tray_items(popup.items));
  auto found = popup.commands.find(chosen);
  if (chosen == 0 || found == popup.commands.end()) return;  // dismissed
  // The first argument is 1 for the menu's exit entry and 0 for an ordinary command.
  if (OrvXamlStatusItemCallback handler = callbacks().status_item) handler(found->second.exit ? 1 : 0, found->second.command);
}

void tray_input(uint32_t icon_id, platform_os::TrayInput input) {
  auto item = std::ranges::find_if(status_items, [&](const StatusItem& s) { return s.icon_id == icon_id; });
  if (item == status_items.end()) return;
  // Copies: the handler may change the items.
  std::string menu = item->menu;
  uint64_t command = item->command;
  // A select on an item without a command falls through and opens the menu, as other input does.
  if (input == platform_os::TrayInput::select && command != 0) {
    if (OrvXamlStatusItemCallback handler = callbacks().status_item) handler(0, command);
    return;
  }
  show_status_menu(menu);
}

}  // namespace

// Cuts between whole code points, where one from 0x10000 up costs two units. With a limit of 3,
// "ab" and an emoji would need 4, so only "ab" stays.
std::string cut_to_utf16_units(std::string_view text, std::size_t limit) {
  std::size_t units = 0, pos = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    char32_t cp = orv::utf8::decode(text, next);
    std::size_t width = cp >= 0x10000 ? 2 : 1;
    if (units + width > limit) break;
    units += width;
    pos = next;
  }
  return orv::utf8::sanitize(text.substr(0, pos));
}

void status_item_set(const char* id, const char* title, const char* glyph, const char* image, int32_t template_image,
                     uint64_t command, const char* menu) {
  if (!input_connected) {
    platform_os::set_tray_input_handler(tray_input);
    input_connected = true;
  }
  std::string key = text_or_empty(id);
  auto found = std::ranges::find_if(status_items, [&](const StatusItem& s) { return s.id == key; });
  const bool existed = found != status_items.end();
  if (!existed) {
    status_items.push_back(StatusItem{key, next_status_icon_id++, nullptr, {}, {}, {}, {}, 0, 0});
    // push_back may have moved the items, so the earlier iterator can't be used.
    found = status_items.end() - 1;
  }
  StatusItem& item = *found;
  // The icon is redrawn only for a new item or a changed source; a new title or menu keeps the one
  // in hand.
  if (!existed || item.glyph != text_or_empty(glyph) || item.image != text_or_empty(image) || item.template_image != template_image) {
    item.glyph = text_or_empty(glyph);
    item.image = text_or_empty(image);
    item.template_image = template_image;
    rebuild_icon(item);
  }
  item.title = cut_to_utf16_units(text_or_empty(title), kTitleUnits);
  item.command = command;
  item.menu = text_or_empty(menu);
  // Comes last because the notice carries the item's title and icon as they stand now.
  notify(item, existed ? platform_os::TrayChange::modify : platform_os::TrayChange::add);
}

void status_item_retain(const char* ids) {
  std::set<std::string> keep;
  for (std::string& line : split_nonempty(ids, '\n')) keep.insert(std::move(line));
  // With a, b and c present, "a" and "c" in the list remove b; an empty list removes all. The
  // notice goes out while the item still holds its number.
  std::erase_if(status_items, [&](const StatusItem& item) {
    if (keep.contains(item.id)) return false;
    notify(item, platform_os::TrayChange::remove);
    return true;
  });
}

void taskbar_recreated() {
  // Adds each item again under its existing number with the icon already drawn.
  for (const StatusItem& item : status_items) notify(item, platform_os::TrayChange::add);
}

void clear_status_items() {
  status_items.clear();
  next_status_icon_id = 1;
  // Lets the next status_item_set connect the handler again after it is dropped here.
  input_connected = false;
  platform_os::set_tray_input_handler(nullptr);
  platform_os::testing::reset_shell();
}

}  // namespace orv_toolkit_xaml_sys::shim
