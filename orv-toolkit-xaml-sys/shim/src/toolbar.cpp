/*
 * Builds a window's toolbar from items described in text and lets the program change them by id
 * afterwards. Two maps keyed by the window pointer hold the state: one has the bar, the ordered
 * item records and the segment groups, the other the element that the setters reach for each id.
 * Inserting and removing only edit that state and the bar; toolbar_display then attaches the bar,
 * orders the overflow, lays out the window and fits the bar, so it belongs after a batch of
 * changes. User actions go out through the toolbar and menu callbacks, while a global flag mutes
 * toggles that this code changes itself.
 */
#include "toolbar.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "callbacks.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "island.hpp"
#include "item_icons.hpp"
#include "layout_reports.hpp"
#include "menus.hpp"
#include "nav_view.hpp"
#include "orv/ui/brush.hpp"
#include "orv/ui/drop_down_list.hpp"
#include "orv/ui/menu.hpp"
#include "records.hpp"
#include "toolbar_model.hpp"
#include "utilities.hpp"
#include "value_pickers.hpp"
#include "window_bars.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using toolbar_model::Item;

// Marks the text inside a button: label_of finds it by this name, and set_icon uses it to tell an
// icon from the label.
constexpr const char* kLabelName = "orv_toolbar_label";
constexpr const char* kSidebarToggle = "orv::sidebar_toggle";

// One record per inserted item, in toolbar order across all containers. The element is null for an
// item that only holds a position.
struct ItemRecord {
  std::string id;
  Ref<Element> element;
  int container = -1;  // -1 none, 0 content panel, 1 primary, 2 secondary
  int placement = 0;   // 0 default, 1 automatic, 2 primary, 3 the search container
};

// A segmented control shown as a menu button.
struct MenuGroup {
  Ref<Element> button;
  Ref<Element> flyout;
  // In the same order as the flyout's rows, so one index serves both.
  std::vector<toolbar_model::Segment> options;
  // Weak, so that a group does not keep its bar alive.
  std::weak_ptr<orv_ui::CommandBar> bar;
};
using ToggleGroup = std::vector<Ref<Element>>;

struct ToolbarState {
  std::shared_ptr<orv_ui::CommandBar> bar;
  std::vector<ItemRecord> items;
  // The holder around a search box among the primary commands. It stays null for a search box in
  // the content panel.
  Ref<Element> search_container;
  // Compared by address and not followed; toolbar_remove takes an entry out before dropping the
  // element's record.
  std::vector<const Element*> separators;
  // The handlers reach their group through weak references, so these maps keep the groups alive,
  // and erasing an entry turns its handlers off.
  std::map<std::string, std::shared_ptr<ToggleGroup>> toggle_groups;
  std::map<std::string, std::shared_ptr<MenuGroup>> menu_groups;
};

std::map<void*, ToolbarState> toolbar_states;
std::map<void*, std::map<std::string, Ref<Element>>> toolbar_elements;
// Set around the shim's own check changes, which report nothing.
bool suppress_toolbar_events = false;

// Restores the earlier value rather than false, so an inner scope that ends does not switch
// reporting back on for the outer one.
struct Suppressed {
  bool saved = suppress_toolbar_events;
  Suppressed() { suppress_toolbar_events = true; }
  ~Suppressed() { suppress_toolbar_events = saved; }
};

// Kinds used here: 0 a toggle with value 0 or 1, 1 edited search text, 2 a chosen segment's index,
// 3 a submitted query. The text pointer is good only during the call.
void report(uint64_t command, int32_t kind, int32_t value, const std::string& text) {
  if (OrvXamlToolbarCallback handler = callbacks().toolbar_search) handler(command, kind, value, text.c_str());
}

// The flag must match the real type behind the pointer, since the cast cannot check it.
Element* root_of_record(void* window, int32_t is_secondary) {
  if (!window) return nullptr;
  return is_secondary ? static_cast<OrvWindow2*>(window)->root_canvas.get()
                      : static_cast<OrvHostWindow*>(window)->root_canvas.get();
}

void tooltip(Element& e, const std::string& text) {
  // A handle on the stack is enough to call a function that takes one; it holds its reference only
  // for this call.
  ElementHandle borrowed{Ref<Element>(&e), 0};
  set_tooltip(&borrowed, text.c_str());
}

Element* label_of(Element& button) {
  Element* content = button.child();
  if (!content) return nullptr;
  for (const Ref<Element>& c : content->children())
    if (c->get_string(Prop::name) == kLabelName) return c.get();
  return nullptr;
}

void set_icon(Element& button, Ref<Element> icon) {
  Element* content = button.child();
  if (!content) return;
  // A first child that is not the label is the old icon. It goes even when the new icon is null,
  // which leaves the label alone.
  if (!content->children().empty() && content->children().front()->get_string(Prop::name) != kLabelName)
    (void)content->remove_child_at(0);
  if (icon) (void)content->insert_child(0, icon);
}

// An app bar button or toggle: an icon, then its label unless hidden.
Ref<Element> app_bar_button(Kind kind, Item& item) {
  toolbar_model::Display display = toolbar_model::display_of(item);
  Ref<Element> button = create_element(kind);
  Ref<Element> content = create_element(Kind::stack_panel);
  content->set(Prop::orientation, orv_ui::enum_value(orv_ui::Orientation::horizontal));
  content->set(Prop::spacing, 8.0);
  Ref<Element> label = create_element(Kind::text_block);
  label->set(Prop::name, std::string(kLabelName));
  label->set(Prop::text, item.label);
  label->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::center));
  // A hidden label is collapsed, not left out, so relabelling still finds it.
  if (display.label_collapsed) label->set(Prop::visibility, orv_ui::enum_value(orv_ui::Visibility::collapsed));
  (void)content->append_child(label);
  (void)button->set_child(content);
  // Runs after the label is in the panel; set_icon inserts at index 0 and so puts the icon in
  // front.
  if (display.icon) set_icon(*button, icon_from_spec(item.glyph.c_str(), item.image.c_str(), item.vector_icon.c_str()));
  button->set(Prop::is_enabled, item.enabled);
  if (!item.tooltip.empty()) tooltip(*button, item.tooltip);
  return button;
}

// The bar is made at the window's first insert and reused until the state is erased.
ToolbarState& state_for(void* window, Element& root) {
  ToolbarState& state = toolbar_states[window];
  if (!state.bar) {
    state.bar = orv_ui::CommandBar::make();
    Element& bar = state.bar->element();
    bar.set(Prop::name, std::string("orv_toolbar"));
    bar.set(Prop::canvas_left, 0.0);
    if (auto added = root.append_child(Ref<Element>(&bar)); !added) fail(added.error());
  }
  return state;
}

void add_element(void* window, ToolbarState& state, std::size_t position, Ref<Element> element, int container,
                 const std::string& id, int placement, std::string label) {
  // `position` counts items over all containers, while the bar wants an index within one. The walk
  // goes back to the nearest earlier item of the same container and takes the place after it. With
  // A primary, B secondary and C primary, a primary item at position 2 skips B, finds A at index 0
  // and lands at index 1, between A and C. Positions past the end append.
  std::size_t n = std::min(state.items.size(), position);
  int d = 0;
  for (std::size_t i = n; i-- > 0;) {
    const ItemRecord& r = state.items[i];
    if (r.element && r.container == container) {
      d = state.bar->index_of(container, *r.element) + 1;
      break;
    }
  }
  if (container == 1 && state.search_container) {
    // The search box stays last among the primary commands.
    int k = state.bar->index_of(1, *state.search_container);
    // The search holder itself goes to the end; other items are held at or before its index. With
    // A at 0 and the search at 1, an item meant for index 2 is put at 1.
    if (element == state.search_container) d = int(state.bar->commands(1).size());
    else if (k >= 0) d = std::min(d, k);
  }
  if (element && container >= 0) state.bar->insert(container, std::size_t(d), {element, std::move(label), 0});
  // Recorded even without an element, so that later positions still count this item. Such a record
  // always has container -1.
  state.items.insert(state.items.begin() + std::ptrdiff_t(n), ItemRecord{id, element, element ? container : -1, placement});
  // An item with an empty id gets no entry, so the setters cannot reach it.
  if (element && !id.empty()) toolbar_elements[window][id] = element;
}

// A button's menu opens below the button, or, for a button in the "…"
// menu (a secondary command, or one the bar has no room for), below the
// "…" it was chosen from.
void show_item_menu(Element& flyout, Element& button, const std::weak_ptr<orv_ui::CommandBar>& bar) {
  if (button.window() && button.is_shown_in_tree()) {
    orv_ui::show_menu_flyout_below(flyout, button);
  } else if (std::shared_ptr<orv_ui::CommandBar> b = bar.lock()) {
    orv_ui::show_menu_flyout_below(flyout, b->more_button());
  }
}

// The "…" menu shows an item's label too: its entry, in either container,
// follows the item's.
void relabel_overflow_entry(orv_ui::CommandBar& bar, const Element& element, const std::string& label) {
  for (int c : {1, 2})
    for (orv_ui::Command& command : bar.commands(c))
      if (command.element.get() == &element) command.label = label;
}

// Shows a choice without reporting it; the row's own handler does the reporting. An index outside
// the options changes nothing.
void group_menu_select(MenuGroup& group, int32_t index) {
  if (index < 0 || std::size_t(index) >= group.options.size()) return;
  auto rows = orv_ui::menu_rows(*group.flyout);
  // Each row is written, including the chosen one, so exactly one ends up checked even if a click
  // had just cleared it.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].element) rows[i].element->set(Prop::is_checked, int32_t(i) == index);
  const toolbar_model::Segment& option = group.options[std::size_t(index)];
  if (Element* label = label_of(*group.button)) label->set(Prop::text, option.label);
  if (std::shared_ptr<orv_ui::CommandBar> bar = group.bar.lock()) relabel_overflow_entry(*bar, *group.button, option.label);
  // The button takes on the segment's picture; where the segment yields no icon, the old one is
  // still removed.
  set_icon(*group.button, icon_from_spec(option.glyph.c_str(), option.image.c_str(), ""));
  set_automation_name(group.button.get(), option.label);
}

std::shared_ptr<MenuGroup> segmented_menu(ToolbarState& state, Item& item) {
  auto group = std::make_shared<MenuGroup>();
  group->options = item.segments;
  group->button = app_bar_button(Kind::button, item);
  std::vector<orv_ui::MenuEntry> entries;
  std::weak_ptr<MenuGroup> weak = group;
  for (std::size_t i = 0; i < item.segments.size(); ++i) {
    orv_ui::MenuEntry entry;
    entry.type = orv_ui::MenuEntry::Type::toggle;
    entry.text = item.segments[i].label;
    // Weak because the group owns the flyout that holds these entries; a strong reference would
    // keep the group alive through itself.
    entry.on_invoke = [weak, i, command = item.command](Element&) {
      auto g = weak.lock();
      if (!g) return;
      group_menu_select(*g, int32_t(i));
      report(command, 2, int32_t(i), "");
    };
    entries.push_back(std::move(entry));
  }
  group->flyout = orv_ui::make_menu_flyout(std::move(entries));
  // The flyout is owned by the handler, but the bar is weak: the bar holds the button, so owning
  // it here would form a cycle.
  group->button->add_handler(Event::click, [flyout = group->flyout, bar = std::weak_ptr(state.bar)](Element& self, EventArgs&) {
    show_item_menu(*flyout, self, bar);
  });
  group->bar = state.bar;
  state.menu_groups[item.id] = group;
  return group;
}

// Builds a row of toggle buttons that act as one choice. The two handlers below keep exactly one
// checked after a user's click and report only a real change.
Ref<Element> segmented_inline(ToolbarState& state, Item& item) {
  auto group = std::make_shared<ToggleGroup>();
  Ref<Element> panel = create_element(Kind::stack_panel);
  panel->set(Prop::orientation, orv_ui::enum_value(orv_ui::Orientation::horizontal));
  for (std::size_t i = 0; i < item.segments.size(); ++i) {
    const toolbar_model::Segment& s = item.segments[i];
    Ref<Element> icon = icon_from_spec(s.glyph.c_str(), s.image.c_str(), "");
    Ref<Element> toggle = create_element(Kind::toggle_button);
    if (icon) {
      (void)toggle->set_child(icon);
    } else {
      Ref<Element> text = create_element(Kind::text_block);
      text->set(Prop::text, s.label);
      (void)toggle->set_child(text);
    }
    // The label also names a segment that shows only an icon, both for automation and as a
    // tooltip.
    set_automation_name(toggle.get(), s.label);
    tooltip(*toggle, s.label);
    // Set before the handlers exist, so the starting choice is not reported. A value that matches
    // no index leaves all segments unchecked.
    toggle->set(Prop::is_checked, item.value == int32_t(i));
    (void)panel->append_child(toggle);
    group->push_back(toggle);
  }
  std::weak_ptr<ToggleGroup> weak = group;
  for (std::size_t i = 0; i < group->size(); ++i) {
    Element& toggle = *(*group)[i];
    toggle.add_handler(Event::checked, [weak, i, command = item.command](Element&, EventArgs&) {
      auto g = weak.lock();
      if (!g || suppress_toolbar_events) return;
      {
        // Without this, unchecking the others would run their unchecked handlers. The scope ends
        // before the report, so the flag is no longer set by it while the callback runs.
        Suppressed quiet;
        for (std::size_t j = 0; j < g->size(); ++j)
          if (j != i) (*g)[j]->set(Prop::is_checked, false);
      }
      report(command, 2, int32_t(i), "");
    });
    toggle.add_handler(Event::unchecked, [weak, i](Element&, EventArgs&) {
      auto g = weak.lock();
      if (!g || suppress_toolbar_events) return;
      // Another checked segment means the choice has moved on. Otherwise the user clicked the
      // chosen one, which is checked again quietly, and nothing is reported.
      if (std::ranges::any_of(*g, [](const Ref<Element>& t) { return t->get_bool(Prop::is_checked); })) return;
      // One segment always stays chosen.
      Suppressed quiet;
      (*g)[i]->set(Prop::is_checked, true);
    });
  }
  state.toggle_groups[item.id] = group;
  return panel;
}

Ref<Element> search_box(Item& item) {
  Ref<Element> box = create_element(Kind::auto_suggest_box);
  ElementHandle borrowed{box, 0};
  search_set_suggestions(&borrowed, item.suggestions.c_str());
  box->set(Prop::text, item.search_text);
  box->set(Prop::placeholder_text, item.placeholder);
  box->set(Prop::is_enabled, item.enabled);
  set_automation_name(box.get(), !item.label.empty() ? item.label : !item.placeholder.empty() ? item.placeholder : "Search");
  box->set(Prop::width, 240.0);
  box->set(Prop::margin, orv_ui::Thickness{4, 0, 4, 0});
  box->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::center));
  // With command 0 there is nobody to report to, so no handlers are added.
  if (item.command == 0) return box;
  // The last text the callback is known to have, shared by both handlers. The starting text counts
  // as known.
  auto shared_text = std::make_shared<std::string>(item.search_text);
  // Only typing reports the text: a programmatic change or a suggestion
  // picked from the list is no edit of the user's.
  box->add_handler(Event::text_changed, [shared_text, command = item.command](Element& self, EventArgs&) {
    if (self.get_int(Prop::text_change_reason) != std::int64_t(orv_ui::TextChangeReason::user_input)) return;
    *shared_text = self.get_string(Prop::text);
    report(command, 1, 0, *shared_text);
  });
  // Enter and a suggestion chosen from the list both submit; a query the
  // backend has not seen yet is reported as the text first.
  box->add_handler(Event::query_submitted, [shared_text, command = item.command](Element& self, EventArgs&) {
    std::string query = self.get_string(Prop::text);
    // If "ab" was typed and "abc" is then picked from the list, submitting reports kind 1 with
    // "abc" and then kind 3 with "abc". Had "abc" been typed, only kind 3 would follow.
    if (query != *shared_text) {
      *shared_text = query;
      report(command, 1, 0, query);
    }
    report(command, 3, 0, query);
  });
  return box;
}

// Picks the element by the item's kind: "-" a line, "F" a search box, "L" a text, "T" a toggle,
// "G" a segmented choice, "M" a menu button, and anything else a plain button. The placement gives
// the container, though some kinds override it below.
void insert_item(void* window, ToolbarState& state, std::size_t position, Item& item) {
  toolbar_model::Placement place = toolbar_model::placement_of(item.placement);
  auto by_placement = [&](Ref<Element> element, std::string label) {
    add_element(window, state, position, std::move(element), place.container, item.id, place.value, std::move(label));
  };
  if (item.kind == "-") {
    Ref<Element> line = create_element(Kind::border);
    line->set(Prop::width, 1.0);
    line->set(Prop::height, 20.0);
    if (place.container == 0) {
      line->set(Prop::margin, orv_ui::Thickness{6, 0, 6, 0});
      line->set(Prop::background, brush_from_argb(0x33808080));
    } else {
      line->set(Prop::margin, orv_ui::Thickness{4, 0, 4, 0});
      line->set(Prop::background, orv_ui::ThemeKey{"DividerStrokeColorDefaultBrush"});
      // Remembered for order_overflow, which treats lines apart from commands. Lines in the
      // content panel do not take part.
      state.separators.push_back(line.get());
    }
    by_placement(line, "");
    return;
  }
  if (item.kind == "F") {
    Ref<Element> box = search_box(item);
    if (place.container == 0) {
      add_element(window, state, position, box, 0, item.id, 0, item.label);
    } else {
      Ref<Element> holder = create_element(Kind::content_control);
      holder->set(Prop::is_tab_stop, false);
      (void)holder->set_child(box);
      // Must be set before add_element, which compares the new element with it to send the search
      // box to the end. This box goes to the primary commands even if its placement names the
      // secondary ones.
      state.search_container = holder;
      add_element(window, state, position, holder, 1, item.id, 3, item.label);
    }
    // Replaces the holder that add_element stored under this id, so text, suggestions, focus and
    // enabled changes reach the box. The item record keeps the holder, which is what the bar
    // contains.
    toolbar_elements[window][item.id] = box;
    return;
  }
  if (item.id == kSidebarToggle) {
    // Only the position is kept. Without an element this item does not make the toolbar show.
    add_element(window, state, position, nullptr, -1, item.id, 0, "");
    return;
  }
  if (item.kind == "L") {
    Ref<Element> label = create_element(Kind::text_block);
    label->set(Prop::text, item.label);
    label->set(Prop::vertical_alignment, orv_ui::enum_value(orv_ui::VerticalAlignment::center));
    label->set(Prop::margin, orv_ui::Thickness{8, 0, 8, 0});
    add_element(window, state, position, label, 0, item.id, 0, item.label);
    return;
  }
  if (item.kind == "T") {
    Ref<Element> toggle = app_bar_button(Kind::toggle_button, item);
    // Checked before the handlers are added, so the starting state is not reported.
    toggle->set(Prop::is_checked, item.value == 1);
    if (item.command != 0)
      for (Event e : {Event::checked, Event::unchecked})
        toggle->add_handler(e, [command = item.command](Element& self, EventArgs&) {
          if (!suppress_toolbar_events) report(command, 0, self.get_bool(Prop::is_checked) ? 1 : 0, "");
        });
    by_placement(toggle, item.label);
    return;
  }
  if (item.kind == "G") {
    // Among the secondary commands the choice becomes a button with a menu; elsewhere its segments
    // stand side by side.
    if (place.container == 2) {
      const auto group = segmented_menu(state, item);
      add_element(window, state, position, group->button, 2, item.id, place.value, item.label);
      // Comes after add_element because it also relabels the command, which must already be in the
      // bar. A value of -1 selects the first segment.
      group_menu_select(*group, std::max(item.value, 0));
    } else {
      Ref<Element> holder = create_element(Kind::content_control);
      holder->set(Prop::is_tab_stop, false);
      // The holder is what later enabled changes reach; its segments follow it.
      holder->set(Prop::is_enabled, item.enabled);
      (void)holder->set_child(segmented_inline(state, item));
      add_element(window, state, position, holder, place.container == 0 ? 0 : 1, item.id, place.value, item.label);
    }
    return;
  }
  Ref<Element> button = app_bar_button(Kind::button, item);
  if (item.kind == "M") {
    Ref<Element> flyout = menu_flyout_from_text(item.menu.c_str());
    button->add_handler(Event::click, [flyout, bar = std::weak_ptr(state.bar)](Element& self, EventArgs&) {
      show_item_menu(*flyout, self, bar);
    });
  } else if (item.command != 0) {
    // The callback is looked up at the click, so one registered after the button was made is still
    // used.
    button->add_handler(Event::click, [command = item.command](Element&, EventArgs&) {
      if (OrvXamlMenuCallback handler = callbacks().menu) handler(command);
    });
  }
  by_placement(button, item.label);
}

// Overflow orders 1, 2, 3 ... to the automatic items, then the primary
// ones, then the search box, each group from the last; separators take
// the order of the command before them.
void order_overflow(ToolbarState& state) {
  std::vector<orv_ui::Command>& primary = state.bar->commands(1);
  auto placement_of = [&](const Element* e) {
    for (const ItemRecord& r : state.items)
      if (r.element.get() == e) return r.placement;
    return 0;
  };
  auto is_separator = [&](const Element* e) { return std::ranges::find(state.separators, e) != state.separators.end(); };
  // Example: primary commands A automatic, B primary, C automatic, a line, then the search box.
  // Automatic items are numbered from the last, so C gets 1 and A gets 2; B gets 3 and the search
  // box 4. The line copies C's 1.
  int next = 1;
  for (int value = 1; value <= 3; ++value)
    for (std::size_t i = primary.size(); i-- > 0;)
      if (!is_separator(primary[i].element.get()) && placement_of(primary[i].element.get()) == value)
        primary[i].overflow_order = next++;
  // Needs the numbers from the pass above. Going left to right lets a second line in a row copy
  // the first one's number; a line at the very start gets 0.
  for (std::size_t i = 0; i < primary.size(); ++i)
    if (is_separator(primary[i].element.get())) primary[i].overflow_order = i ? primary[i - 1].overflow_order : 0;
}

ToolbarState* state_of(void* window) {
  auto found = toolbar_states.find(window);
  return found == toolbar_states.end() ? nullptr : &found->second;
}

orv_ui::Window* native_of(void* window, int32_t is_secondary) {
  if (!window) return nullptr;
  return is_secondary ? static_cast<OrvWindow2*>(window)->window : static_cast<OrvHostWindow*>(window)->window;
}

}  // namespace

void toolbar_insert(void* window, int32_t is_secondary, int32_t position, const char* text) {
  Element* root = root_of_record(window, is_secondary);
  if (!root || !text) return;
  ToolbarState& state = state_for(window, *root);
  // A negative position counts as 0; add_element limits the other end.
  for (Item& item : toolbar_model::parse(text)) insert_item(window, state, std::size_t(std::max(position, 0)), item);
}

void toolbar_remove(void* window, const char* id) {
  ToolbarState* state = state_of(window);
  if (!state || !id) return;
  auto found = std::ranges::find_if(state->items, [&](const ItemRecord& r) { return r.id == id; });
  if (found != state->items.end()) {
    // Cleared first, since a stale holder would still limit where add_element puts new primary
    // items.
    if (found->element && found->element == state->search_container) state->search_container = nullptr;
    if (found->element) {
      // Done while the record still owns the element, so the reference and the address stay valid
      // for both calls.
      state->bar->remove(*found->element);
      std::erase(state->separators, found->element.get());
    }
    state->items.erase(found);
  }
  if (auto elements = toolbar_elements.find(window); elements != toolbar_elements.end()) elements->second.erase(id);
  // Dropping the group also silences handlers that are still attached, because their weak
  // references expire.
  state->toggle_groups.erase(id);
  state->menu_groups.erase(id);
}

void toolbar_display(void* window, int32_t is_secondary) {
  Element* root = root_of_record(window, is_secondary);
  orv_ui::Window* native = native_of(window, is_secondary);
  if (!root || !native) return;
  ToolbarState* state = state_of(window);
  Ref<Element> host;
  if (state) {
    Element& bar = state->bar->element();
    // Items that only hold a position do not count.
    bool shows = std::ranges::any_of(state->items, [](const ItemRecord& r) { return bool(r.element); });
    if (shows) {
      // The bar may have been taken out by an earlier call that found nothing to show. It leaves a
      // different parent before it joins this root.
      if (bar.parent() != root) {
        if (bar.parent()) bar.parent()->remove_child(bar);
        if (auto added = root->append_child(Ref<Element>(&bar)); !added) fail(added.error());
      }
      order_overflow(*state);
      host = Ref<Element>(&bar);
    } else {
      root->remove_child(bar);
      // Records without elements keep the state, so their positions survive. Erasing the state
      // ends the use of `state` and `bar`.
      if (state->items.empty()) {
        toolbar_states.erase(window);
        toolbar_elements.erase(window);
      }
    }
  }
  // A null host is stored as well, so the layout that follows no longer counts on a toolbar.
  bars_for(native).toolbar = host;
  layout_window(*native);
  if (host) {
    // Fitted after the layout, once the overflow order is set. The fresh lookup skips a state that
    // was dropped during the layout instead of using a dead pointer.
    if (ToolbarState* s = state_of(window)) s->bar->fit(native->client_size().width);
  }
}

int32_t toggle_sidebar() { return toggle_first_sidebar() ? 1 : 0; }

// The pointer is borrowed and lasts only as long as the window's toolbar state.
orv_ui::CommandBar* toolbar_of(void* window) {
  ToolbarState* state = state_of(window);
  return state ? state->bar.get() : nullptr;
}

// Returns a borrowed element: the box itself for a search item, the holder for an inline choice.
// Null stands for an unknown window or id.
Element* toolbar_item(void* window, const char* id) {
  auto elements = toolbar_elements.find(window);
  if (!id || elements == toolbar_elements.end()) return nullptr;
  auto found = elements->second.find(id);
  return found == elements->second.end() ? nullptr : found->second.get();
}

void toolbar_focus(void* window, const char* id) {
  Element* e = toolbar_item(window, id);
  if (e && e->has(orv_ui::kControl) && e->window()) e->window()->focus(*e, orv_ui::FocusState::programmatic);
}

void toolbar_set_checked(void* window, const char* id, int32_t checked) {
  Element* e = toolbar_item(window, id);
  // An unchanged state returns early; a real change is made under the flag and so is not reported
  // back to the program that asked for it.
  if (!e || e->kind() != Kind::toggle_button || e->get_bool(Prop::is_checked) == (checked != 0)) return;
  Suppressed quiet;
  e->set(Prop::is_checked, checked != 0);
}

void toolbar_set_enabled(void* window, const char* id, int32_t enabled) {
  Element* e = toolbar_item(window, id);
  if (e && e->has(orv_ui::kControl)) e->set(Prop::is_enabled, enabled != 0);
}

// A text item or a button takes the new text; for a button the overflow entry changes with it. A
// null label clears the text, while a null tip leaves the tooltip as it was.
void toolbar_set_label(void* window, const char* id, const char* label, const char* tip) {
  Element* e = toolbar_item(window, id);
  if (!e) return;
  std::string text = label ? label : "";
  const auto relabel_command = [&] {
    if (ToolbarState* state = state_of(window)) relabel_overflow_entry(*state->bar, *e, text);
  };
  if (e->kind() == Kind::text_block) {
    if (e->get_string(Prop::text) != text) e->set(Prop::text, text);
  } else if (Element* l = (e->kind() == Kind::button || e->kind() == Kind::toggle_button) ? label_of(*e) : nullptr) {
    l->set(Prop::text, text);
    relabel_command();
  } else {
    // An inline picker's holder shows no label of its own; only its entry
    // in the overflow menu has one. Its tooltip stays.
    if (e->kind() == Kind::content_control) relabel_command();
    return;
  }
  if (tip) tooltip(*e, tip);
}

void toolbar_set_menu_selection(void* window, const char* id, int32_t index) {
  ToolbarState* state = state_of(window);
  if (!state || !id) return;
  // The map that holds the id tells which form the choice was built in. A negative index is
  // ignored in both.
  if (auto menu = state->menu_groups.find(id); menu != state->menu_groups.end()) {
    if (index >= 0) group_menu_select(*menu->second, index);
    return;
  }
  auto toggles = state->toggle_groups.find(id);
  if (toggles == state->toggle_groups.end() || index < 0 || std::size_t(index) >= toggles->second->size()) return;
  // Moving from segment 0 to 2 unchecks 0 first. Without the flag its handler would find nothing
  // checked and check it again.
  Suppressed quiet;
  for (std::size_t i = 0; i < toggles->second->size(); ++i)
    (*toggles->second)[i]->set(Prop::is_checked, int32_t(i) == index);
}

void toolbar_set_search_suggestions(void* window, const char* id, const char* suggestions) {
  Element* e = toolbar_item(window, id);
  if (!e || e->kind() != Kind::auto_suggest_box) return;
  ElementHandle borrowed{Ref<Element>(e), 0};
  search_set_suggestions(&borrowed, suggestions);
}

void toolbar_set_search_text(void* window, const char* id, const char* text) {
  Element* e = toolbar_item(window, id);
  std::string value = text ? text : "";
  // Writing the same text again is skipped. A different text goes unreported because the box's
  // handler passes on only changes made by user input.
  if (!e || e->kind() != Kind::auto_suggest_box || e->get_string(Prop::text) == value) return;
  Suppressed quiet;
  e->set(Prop::text, value);
}

// Both maps go together. An entry left behind would be taken up by a new window that happened to
// get the same address.
void forget_toolbar(void* window) {
  toolbar_states.erase(window);
  toolbar_elements.erase(window);
}

// Also clears the flag, so reporting starts switched on for the next toolbar.
void clear_toolbars() {
  toolbar_states.clear();
  toolbar_elements.clear();
  suppress_toolbar_events = false;
}

}  // namespace orv_toolkit_xaml_sys::shim
