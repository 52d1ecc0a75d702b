#include <algorithm>
#include <climits>

#include "orv/core/menu/menu_lines.hpp"
#include "orv/core/menu/standard_menus.hpp"
#include "orv/core/status/status_item.hpp"
#include "orv/core/toolbar/toolbar_lines.hpp"
#include "orv/core/toolbar/toolbar_ops.hpp"
#include "orv/toolkit_winui/registry_operations.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Menus, toolbars and tray icons as the shim takes them: menu-model lines
// for every menu, toolbar item lines inserted and removed one by one, and
// the tray's whole set at once.

namespace orv_toolkit_winui {
namespace {

// This platform's menu bar: Help last, no Window menu.
constexpr orv_core::menu::MenuBarStyle kMenuBarStyle = 3;

std::string menu_text(const orv_core::menu::MenuItems& items) {
  std::string lines;
  orv_core::menu::write_menu_lines(items, lines);
  return to_shim_text(lines);
}

// The shim reads the tray's ids one a line, so an id keeps to one line
// wherever it is sent.
std::string single_line(std::string_view text) {
  std::string line = to_shim_text(text);
  std::ranges::replace_if(line, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

// The shim knows a toolbar item by the id its line carried, which kept to
// one field of that line.
std::string toolbar_item_id(std::string_view id) { return to_shim_text(orv_core::toolbar::line_field(id)); }

}  // namespace

void WinuiBackend::set_menu_bar(const orv_core::menu::MenuItems& items) {
  // Before the main window the text is not kept either: a window opened
  // later gets no menu from a bar that was never shown.
  if (main_window == nullptr) return;
  menu_bar_text = menu_text(orv_core::menu::assemble_menu_bar(kMenuBarStyle, items));
  orv_xaml_set_app_menu(main_window, menu_bar_text.c_str());
  for (const SecondaryWindow& window : windows)
    if (!window.no_menu) orv_xaml_window_set_menu(window.window, menu_bar_text.c_str());
}

void WinuiBackend::set_context_menu(orv_core::NativeHandle view, orv_core::tree::NodeId /*node*/,
                                    const orv_core::menu::MenuItems& items) {
  const std::string text = menu_text(items);
  orv_xaml_set_context_menu(element_of(view), text.c_str());
}

// A clicked button shows the menu instead of clicking (on_button_click).
void WinuiBackend::set_context_menu_provider(
    orv_core::NativeHandle view, orv_core::tree::NodeId node,
    const std::shared_ptr<const std::function<orv_core::menu::MenuItems()>>& builder) {
  set_button_menu(node.to_word(), element_of(view), builder);
}

std::uint32_t WinuiBackend::set_toolbar_items(orv_core::NativeHandle view, const orv_core::AnyValue& items) {
  namespace toolbar = orv_core::toolbar;
  void* window = window_or_main(element_of(view));
  const auto* ops = items.get_if<toolbar::ToolbarOps>();
  if (window == nullptr || ops == nullptr) return 0;
  const std::int32_t secondary = window != main_window ? 1 : 0;
  WinuiIconFiles icons;
  for (const toolbar::ToolbarOp& op : *ops) {
    if (const auto* removed = std::get_if<toolbar::RemoveOp>(&op)) {
      const std::string id = toolbar_item_id(removed->id);
      orv_xaml_toolbar_remove(window, id.c_str());
    } else {
      const auto& inserted = std::get<toolbar::InsertOp>(op);
      const std::string text = to_shim_text(toolbar::toolbar_item_lines({inserted.item}, &icons));
      const auto position = static_cast<std::int32_t>(std::min<std::uint32_t>(inserted.index, INT32_MAX));
      orv_xaml_toolbar_insert(window, secondary, position, text.c_str());
    }
  }
  orv_xaml_toolbar_display(window, secondary);
  return 1;
}

void WinuiBackend::set_toolbar(orv_core::NativeHandle view, const orv_core::AnyValue& model) {
  namespace toolbar = orv_core::toolbar;
  void* window = window_or_main(element_of(view));
  const auto* update = model.get_if<toolbar::ToolbarItemUpdate>();
  if (window == nullptr || update == nullptr) return;
  const std::string id = toolbar_item_id(update->id);
  const char* item = id.c_str();
  std::visit(
      [&]<class Change>(const Change& change) {
        if constexpr (std::is_same_v<Change, toolbar::FocusUpdate>) {
          orv_xaml_toolbar_focus(window, item);
        } else if constexpr (std::is_same_v<Change, toolbar::SetText>) {
          orv_xaml_toolbar_set_search_text(window, item, to_shim_text(change.text).c_str());
        } else if constexpr (std::is_same_v<Change, toolbar::SetChecked>) {
          orv_xaml_toolbar_set_checked(window, item, change.checked ? 1 : 0);
        } else if constexpr (std::is_same_v<Change, toolbar::SetSelected>) {
          const auto index = static_cast<std::int32_t>(std::min<std::uint64_t>(change.index, INT32_MAX));
          orv_xaml_toolbar_set_menu_selection(window, item, index);
        } else if constexpr (std::is_same_v<Change, toolbar::SetEnabled>) {
          orv_xaml_toolbar_set_enabled(window, item, change.enabled ? 1 : 0);
        } else if constexpr (std::is_same_v<Change, toolbar::SetSuggestions>) {
          const std::string joined = to_shim_text(join_items(change.suggestions, '\x1F'));
          orv_xaml_toolbar_set_search_suggestions(window, item, joined.c_str());
        } else if constexpr (std::is_same_v<Change, toolbar::SetLabel>) {
          const std::string label = to_shim_text(change.label);
          const std::string tooltip = to_shim_text(change.tooltip.value_or(""));
          orv_xaml_toolbar_set_label(window, item, label.c_str(), change.tooltip ? tooltip.c_str() : nullptr);
        }
        // A placeholder change stays with the shell's model: the shim keeps
        // the one the item was inserted with.
      },
      update->change);
}

bool WinuiBackend::dismiss_toolbar_flyout() { return orv_xaml_toggle_sidebar() != 0; }

void WinuiBackend::set_status_items(const orv_core::StatusItems& items) {
  namespace status = orv_core::status;
  const auto* list = items.get_if<status::StatusItemList>();
  if (list == nullptr) return;
  std::vector<std::string> ids;
  for (const status::StatusItem& item : *list) {
    std::string glyph, image;
    if (const auto* symbol = std::get_if<orv_core::menu::SymbolIcon>(&item.icon))
      glyph = orv_core::menu::icon_glyph_code(symbol->code);
    else if (const auto* named = std::get_if<orv_core::menu::NamedIcon>(&item.icon))
      image = to_shim_text(image_path_text(named->name));
    std::string id = single_line(item.id);
    const std::string shown = to_shim_text(item.subtitle.empty() ? item.title : item.subtitle);
    const std::string menu = menu_text(item.menu);
    orv_xaml_status_item_set(id.c_str(), shown.c_str(), glyph.c_str(), image.c_str(),
                             item.template_image ? 1 : 0, item.command, menu.c_str());
    ids.push_back(std::move(id));
  }
  const std::string kept = join_lines(ids);
  orv_xaml_status_item_retain(kept.c_str());
}

}  // namespace orv_toolkit_winui
