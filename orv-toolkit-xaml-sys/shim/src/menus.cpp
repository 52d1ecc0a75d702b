#include "menus.hpp"

#include "accelerators.hpp"
#include "callbacks.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "island.hpp"
#include "keys.hpp"
#include "layout_reports.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/content_dialog.hpp"
#include "records.hpp"
#include "window_bars.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using menu_model::Node;
using orv_ui::MenuEntry;

constexpr const char* kMenuBarName = "orv_menubar";

// Posted like a close message, so the close runs after the menu is gone.
void post_close(orv_ui::Window& window) {
  window.loop().enqueue_message(window, {orv_ui::WindowMessage::Type::close_requested, {}});
}

MenuEntry entry_of(const Node& node, bool register_punctuation) {
  MenuEntry entry;
  entry.text = node.title;
  switch (node.type) {
    case Node::Type::separator: entry.type = MenuEntry::Type::separator; return entry;
    case Node::Type::submenu:
      entry.type = MenuEntry::Type::submenu;
      entry.items = menu_entries(node.children, register_punctuation);
      return entry;
    case Node::Type::toggle: entry.type = MenuEntry::Type::toggle; break;
    case Node::Type::item: break;
  }
  entry.checked = node.checked;
  entry.enabled = node.enabled;
  if (node.glyph) orv::utf8::append(entry.glyph, node.glyph);

  std::function<void()> command;
  bool close_item = false;
  if (node.has_command) {
    command = [id = node.command] {
      if (OrvXamlMenuCallback handler = callbacks().menu) handler(id);
    };
  } else if (node.role == menu_model::kRoleExit) {
    command = [] {
      if (OrvHostWindow* main = host().main_record.get(); main && main->window) post_close(*main->window);
    };
  } else {
    close_item = node.role == menu_model::kRoleClose;
  }
  if (command || close_item) {
    // The backend owns check marks: a click puts the model's mark back.
    entry.on_invoke = [command, close_item, toggle = node.type == Node::Type::toggle, checked = node.checked](Element& row) {
      if (toggle) row.set(Prop::is_checked, checked);
      if (close_item) {
        if (orv_ui::Window* w = row.window()) post_close(*w);
        return;
      }
      command();
    };
  }

  if (node.key == 0) return entry;
  if (menu_model::is_punctuation_key(node.key)) {
    // The toolkit cannot carry these keys: the text shows them and the
    // loop's table runs them, for the main menu bar only.
    entry.accelerator_text = menu_model::punctuation_accelerator_text(node.key, node.modifiers, host().language);
    if (register_punctuation && node.modifiers != 0 && command && node.enabled)
      add_accelerator(node.key, node.modifiers, command);
    return entry;
  }
  entry.accelerators.push_back({std::uint32_t(node.key), menu_model::ui_modifiers(node.modifiers)});
  return entry;
}

Ref<Element> remove_menu_bar(Element& root) {
  for (const Ref<Element>& child : root.children()) {
    if (child->get_string(Prop::name) != kMenuBarName) continue;
    Ref<Element> old = child;
    root.remove_child(*old);
    return old;
  }
  return {};
}

// Keys that typing and editing use stay with the focused element: an
// accelerator needs Ctrl or Alt, unless it is a function key.
bool run_menu_shortcut(orv_ui::Window& window, const orv_ui::KeyInput& key, int32_t held_mask) {
  const std::uint32_t code = key.data.key;
  const bool function_key = code >= 0x70 && code <= 0x87;
  if (!(held_mask & (kAccelControl | kAccelAlt)) && !function_key) return false;
  return orv_ui::run_menu_accelerator(window, {code, menu_model::ui_modifiers(held_mask)});
}

// The platform's text boxes (password boxes, editable combo boxes) edit
// with keys of their own.
bool focus_is_text_box(const orv_ui::Window& window) {
  const Element* focused = window.focused();
  return focused && (focused->has(orv_ui::kEditable) ||
                     (focused->kind() == orv_ui::Kind::combo_box && focused->get_bool(Prop::is_editable)));
}

void host_menu_bar(orv_ui::Window& window, Element& root, const char* text, bool register_punctuation) {
  bars_for(&window).menu_bar = build_menu_bar(root, text, register_punctuation);
  layout_window(window);
}

}  // namespace

std::vector<MenuEntry> menu_entries(const std::vector<Node>& nodes, bool register_punctuation) {
  std::vector<MenuEntry> entries;
  entries.reserve(nodes.size());
  for (const Node& node : nodes) entries.push_back(entry_of(node, register_punctuation));
  return entries;
}

Ref<Element> menu_flyout_from_text(const char* text) {
  return orv_ui::make_menu_flyout(menu_entries(menu_model::parse_items(text ? text : ""), false));
}

Ref<Element> build_menu_bar(Element& root, const char* text, bool register_punctuation) {
  remove_menu_bar(root);
  if (!text || !*text) return {};
  std::vector<orv_ui::MenuBarEntry> menus;
  for (menu_model::BarMenu& menu : menu_model::parse_bar(text))
    menus.push_back({menu.title, menu.access_key, menu_entries(menu.items, register_punctuation)});
  Ref<Element> bar = orv_ui::make_menu_bar(std::move(menus));
  bar->set(Prop::name, std::string(kMenuBarName));
  bar->set(Prop::canvas_left, 0.0);
  bar->set(Prop::canvas_top, 0.0);
  if (auto added = root.append_child(bar); !added) fail(added.error());
  return bar;
}

bool run_menu_keys(orv_ui::Window& window, const orv_ui::KeyInput& key, int32_t held_mask) {
  if (!key.down) return false;
  WindowBars* bars = bars_of(&window);
  std::uint32_t code = key.data.key;
  if (bars && bars->menu_bar && held_mask == kAccelAlt && code >= 'A' && code <= 'Z' &&
      orv_ui::open_menu_by_access_key(*bars->menu_bar, std::string(1, char(code))))
    return true;
  // Typing goes on with the focus: a node of the backend that takes text
  // keeps every key, and a text box has its editing keys first (its turn
  // for the menus comes when it leaves a key unhandled).
  if (focus_takes_text(window) || focus_is_text_box(window)) return false;
  return run_menu_shortcut(window, key, held_mask);
}

bool preview_window_keys(orv_ui::Window& window, const orv_ui::KeyInput& key) {
  if (!key.down) return false;
  const int32_t held = held_accelerator_mask();
  // A dialog or a modal cover holds the keyboard while it shows: the
  // commands of the menu bar under it wait, as its menus' own accelerators do.
  const Element* page = window.content();
  const bool held_over = page && (orv_ui::under_dialog(*page) || window.behind_modal_layer(*page));
  return (!held_over && run_accelerator(int32_t(key.data.key), held)) || run_menu_keys(window, key, held);
}

bool run_menu_keys_left_by_text_box(orv_ui::Window& window, const orv_ui::KeyInput& key) {
  if (!key.down || !focus_is_text_box(window) || focus_takes_text(window)) return false;
  return run_menu_shortcut(window, key, held_accelerator_mask());
}

void set_app_menu(OrvHostWindow* window, const char* text) {
  if (!window || !window->window || !window->root_canvas) return;
  clear_accelerators();
  host_menu_bar(*window->window, *window->root_canvas, text, true);
}

void window_set_menu(OrvWindow2* window, const char* text) {
  if (!window || !window->window || !window->root_canvas) return;
  host_menu_bar(*window->window, *window->root_canvas, text, false);
}

void set_context_menu(ElementHandle* handle, const char* text) {
  Element* element = element_of(handle);
  if (!element) return;
  if (!text || !*text) {
    orv_ui::set_context_flyout(*element, nullptr);
    return;
  }
  make_hit_testable(*element);
  orv_ui::set_context_flyout(*element, menu_flyout_from_text(text));
}

void show_context_menu(ElementHandle* handle, const char* text) {
  Element* element = element_of(handle);
  if (!element || !text || !*text || !element->window()) return;
  // The layout's reports reach the program, which may take the element out
  // of the window and destroy its handle: the menu then stays shut.
  const Ref<Element> anchor(element);
  element->window()->update_layout();
  orv_ui::show_menu_flyout_below(*menu_flyout_from_text(text), *anchor);
}

}  // namespace orv_toolkit_xaml_sys::shim
