/*
 * Builds navigation and inspector elements through the shim and keeps the records that tie each
 * one to its pages, menu rows and nodes. A navigation that is no stack waits as pending until the
 * next menu creation claims it, or until a collection takes over its content page. Children arrive
 * through attach_hosted, which tries the parent as a navigation and then as an inspector; updates
 * later change the record first and reapply visibility, header or rows from a copy. The maps in
 * winui_state() are shared by all of this, so most functions keep a borrow short and call the shim
 * after it ends.
 */
#include "orv/toolkit_winui/navigation_hosting.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "orv/core/settings/system_settings.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/toolkit_winui/control_callbacks.hpp"
#include "orv/toolkit_winui/event_delivery.hpp"
#include "orv/toolkit_winui/own_writes.hpp"
#include "orv/toolkit_winui/resource_paths.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/theme_colors.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"

namespace orv_toolkit_winui {
namespace {

namespace kind = orv_core::tree::event_kind;
using orv_core::tree::NavMenuItems;
using orv_core::tree::NavMenuUpdate;
using orv_core::tree::NavUpdate;

constexpr std::int32_t kNoSelection = -1;  // 0xFFFFFFFF as the shim reads it

std::int32_t menu_selection(const std::optional<std::uint32_t>& selected) {
  return selected ? static_cast<std::int32_t>(*selected) : kNoSelection;
}

// Returns a copy, so the borrow of the map ends here and the caller can make shim calls or change
// the map afterwards. An element without a record gives nullopt.
std::optional<NavHost> host_copy(Element nav) {
  const auto hosts = winui_state().nav_hosts.borrow("navigation hosts already borrowed");
  const auto it = hosts->find(nav);
  if (it == hosts->end()) return std::nullopt;
  return it->second;
}

// Runs `change` on the element's navigation record; false without one.
template <class Change>
bool with_host(Element nav, Change change) {
  // The map stays mutably borrowed while `change` runs, so `change` must not reach nav_hosts
  // again, be it through host_copy or a nested with_host. Callers that need the result copy the
  // record into a local and act on it after this returns.
  auto hosts = winui_state().nav_hosts.borrow_mut("navigation hosts already borrowed");
  const auto it = hosts->find(nav);
  if (it == hosts->end()) return false;
  change(it->second);
  return true;
}

void apply_visibility(const std::vector<std::pair<Element, bool>>& plan) {
  for (const auto& [element, visible] : plan) orv_xaml_set_visible(element, visible ? 1 : 0);
}

// In stack mode only the top page shows, behind a back button from the
// second page on, under the top page's title.
void refresh_stack(const NavHost& host) {
  // With three pages, i + 1 is 1, 2 and 3, so the third page is shown and the first two are
  // hidden.
  for (std::size_t i = 0; i < host.pages.size(); ++i)
    orv_xaml_set_visible(host.pages[i].element, i + 1 == host.pages.size() ? 1 : 0);
  // One page gives no back button; two or more do.
  orv_xaml_nav_set_back(host.element, host.pages.size() > 1 ? 1 : 0);
  // An empty stack has no top page to read a title from, so the header keeps its last text.
  if (!host.pages.empty()) orv_xaml_nav_set_header(host.element, to_shim_text(host.pages.back().title).c_str());
}

// Brings the screen in line with a record whose pages changed. A navigation that is neither a
// stack nor tabbed has no rule here, and its pages keep the visibility they have.
void refresh_pages(const NavHost& host) {
  if (host.stack_mode) {
    refresh_stack(host);
  } else if (host.tabbed) {
    apply_visibility(nav_visibility_plan(host));
  }
}

// Gives exactly `rows` lines, whatever the length of the column, so that line n of each joined
// column belongs to row n. With rows = 3 and a column of {"a", nullopt} the result is
// {convert("a"), "", ""}; entries beyond `rows` are dropped.
std::vector<std::string> lines_of(const std::vector<std::optional<std::string>>& column, std::size_t rows,
                                  auto convert) {
  std::vector<std::string> lines(rows);
  for (std::size_t i = 0; i < rows && i < column.size(); ++i)
    if (column[i]) lines[i] = convert(*column[i]);
  return lines;
}

std::string icon_paths(const std::vector<std::optional<std::string>>& icons, std::size_t rows) {
  return join_items(lines_of(icons, rows, [](const std::string& name) { return image_path_text(name); }), '\n');
}

// A vector icon's description keeps its own line breaks as U+001F.
std::string icon_vectors(const std::vector<std::optional<std::string>>& icons, std::size_t rows) {
  return join_items(lines_of(icons, rows,
                             [](const std::string& name) {
                               std::string text = vector_icon_text(name).value_or(std::string());
                               // The rows are joined with line breaks, so a break left inside a
                               // description would be read as the start of the next row and shift
                               // every icon after it.
                               std::replace(text.begin(), text.end(), '\n', '\x1F');
                               return text;
                             }),
                    '\n');
}

std::string icon_tints(const std::vector<std::optional<orv_spec::ColorRef>>& tints, std::size_t rows,
                       const orv_spec::ThemePalette& palette) {
  // "0" stands for a row without a tint. Filling it in first covers a tint column shorter than the
  // rows: three rows with one tint give that colour's number, then "0" and "0".
  std::vector<std::string> lines(rows, "0");
  for (std::size_t i = 0; i < rows && i < tints.size(); ++i)
    lines[i] = tints[i] ? std::to_string(pack_argb(tints[i]->resolve(palette))) : "0";
  return join_items(lines, '\n');
}

// The native menu and list take, per row, the title of the section that
// row opens, shown as a header above it (a row of 32 pixels); an empty line
// shows none. A row's glyph has no place there.
std::vector<std::string> header_lines(const NavMenuItems& items) {
  // Each title is converted before the lines are joined, so header_count judges the very text the
  // list is sent.
  return lines_of(items.section_titles, items.titles.size(), [](const std::string& t) { return to_shim_text(t); });
}

// The headers the list shows, as it decides: a title that is empty once
// sent heads nothing and takes no room.
std::size_t header_count(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(std::ranges::count_if(lines, [](const std::string& line) { return !line.empty(); }));
}

// The menu's rows with their tints as resolved now, then the row that is
// to stand selected (rebuilding the rows clears the selection).
void send_menu_rows(Element nav, const NavMenuItems& items, const MenuIconTints& tints, std::int32_t row) {
  // The titles decide the number of rows; the icon, tint and header columns are padded or cut to
  // it.
  const std::size_t rows = items.titles.size();
  const std::string titles = to_shim_text(join_items(items.titles, '\n'));
  orv_xaml_nav_set_items(nav, titles.c_str(), to_shim_text(icon_paths(items.icons, rows)).c_str(),
                         to_shim_text(icon_vectors(items.icons, rows)).c_str(), tints.first.c_str(),
                         to_shim_text(icon_paths(items.second_icons, rows)).c_str(),
                         to_shim_text(icon_vectors(items.second_icons, rows)).c_str(), tints.second.c_str(),
                         join_items(header_lines(items), '\n').c_str());
  orv_xaml_nav_set_selected(nav, row);
}

// The tints as the theme the navigation shows resolves them.
MenuIconTints resolved_tints(Element nav, const NavMenuItems& items) {
  const std::size_t rows = items.titles.size();
  const orv_spec::ThemePalette palette = window_palette(nav);
  return {icon_tints(items.icon_tints, rows, palette), icon_tints(items.second_icon_tints, rows, palette)};
}

// Sends the items to the navigation that hosts the menu and remembers what was sent. The tints are
// resolved once, used for the rows and then stored, so that resend_if_stale compares against what
// is really on screen. The record is written after the shim calls, when the tints can be moved
// into it.
void send_hosted_items(Element nav, const NavMenuItems& items) {
  // The tab texts are joined with U+001F, while the menu rows below use line breaks.
  orv_xaml_doc_tabs_sync(nav, to_shim_text(join_items(items.titles, '\x1F')).c_str(),
                         to_shim_text(join_items(items.tab_ids, '\x1F')).c_str());
  MenuIconTints tints = resolved_tints(nav, items);
  const std::int32_t row = menu_selection(items.selected);
  send_menu_rows(nav, items, tints, row);
  with_host(nav, [&](NavHost& host) {
    host.menu_row = row;
    // With document tabs no menu is stored, so the theme refresh passes such a navigation by. The
    // stored menu is const and shared: an update swaps the pointer, and a snapshot that still
    // holds the old one stays valid.
    if (!host.document_tabs) host.menu = std::make_shared<const HostedMenu>(HostedMenu{items, std::move(tints)});
  });
}

void send_list_items(Element list, const NavMenuItems& items) {
  // The list reports the selection a refill clears and sets, as a choice.
  const OwnWrite own;
  // The same lines serve the shim call and the count below, so both agree on which headers are
  // there.
  const std::vector<std::string> headers = header_lines(items);
  orv_xaml_navlist_set_items(list, to_shim_text(join_items(items.titles, '\n')).c_str(),
                             join_items(headers, '\n').c_str());
  orv_xaml_navlist_set_selected(list, menu_selection(items.selected));
  // Kept as row count and header count. Three titles with the section titles {"X", nullopt, ""}
  // are recorded as {3, 1}, since an empty header is not counted.
  winui_state().navlist_counts.borrow_mut("navigation list counts already borrowed")->insert_or_assign(
      list, std::pair<std::uint64_t, std::uint64_t>{items.titles.size(), header_count(headers)});
}

// Finds the navigation behind a placeholder that create_nav_menu returned. With nullopt the menu
// is a list of its own and is addressed directly.
std::optional<Element> menu_host(Element menu) {
  const auto placeholders = winui_state().nav_placeholders.borrow("navigation placeholders already borrowed");
  const auto it = placeholders->find(menu);
  if (it == placeholders->end()) return std::nullopt;
  return it->second;
}

// Once the stacked page is laid out, its node hears the size of the pages'
// host, if the page is still there by then.
void post_page_size(ContextWord nav_node, ContextWord page_node) {
  if (page_node == 0) return;  // a child that is no page node has nobody to tell
  // The call runs later, when the navigation or the page may be gone. It therefore captures the
  // nodes rather than elements and looks everything up again.
  post_call([nav_node, page_node] {
    Element nav = nullptr;
    {
      const auto nodes = winui_state().nav_nodes.borrow("navigation nodes already borrowed");
      const auto it = nodes->find(nav_node);
      if (it == nodes->end()) return;
      nav = it->second;
    }
    const std::optional<NavHost> host = host_copy(nav);
    // The element is looked up in a second map, where create_nav overwrites the record of an equal
    // handle; comparing the node makes sure the record still belongs to the navigation that posted
    // this.
    if (!host || host->node != nav_node) return;
    if (std::none_of(host->pages.begin(), host->pages.end(),
                     [&](const NavPage& page) { return page.page_node == page_node; }))
      return;
    // A size of zero in either direction is not reported to the page.
    double width = 0, height = 0;
    orv_xaml_width_height(host->pages_host, &width, &height);
    if (width > 0 && height > 0)
      emit_native_event(page_node, native_event(kind::resized, orv_core::tree::SizeReport{width, height}));
  });
}

// Returns false when `nav` has no navigation record, which lets attach_hosted go on to the
// inspector. Otherwise the child becomes either the content page or an entry in `pages`, and its
// node is recorded with it for size reports.
bool attach_to_nav(Element nav, Element child, std::size_t index) {
  WinuiState& state = winui_state();
  ContextWord page_node = 0;
  {
    const auto pages = state.nav_pages.borrow("navigation pages already borrowed");
    if (const auto it = pages->find(child); it != pages->end()) page_node = it->second;
  }
  bool stacked = false;
  NavHost after;
  if (!with_host(nav, [&](NavHost& host) {
        // In stack mode every child is a stacked page. Otherwise index 0 is the content page and
        // later indices join the pages' host: outside a stack, index 0 goes to set_page and index
        // 1 to pages_host.
        stacked = host.stack_mode || index != 0;
        if (stacked) {
          // The title given at creation belongs to the first page of a stack. A later page starts
          // with an empty title until update_nav writes one to the top page.
          std::string title = host.stack_mode && host.pages.empty() ? host.root_title : std::string();
          // A page is appended whatever its index; its place changes through a PageOrder update.
          host.pages.push_back({child, page_node, std::move(title)});
        } else {
          host.has_content = true;
          host.content_page = child;
          host.content_page_node = page_node;
        }
        after = host;
      }))
    return false;
  if (!stacked) {
    orv_xaml_nav_set_page(after.element, child);
    // Marks the child as a hosted content page; detaching it or handing it to a collection takes
    // the mark off again.
    state.hosted_pages.borrow_mut("hosted pages already borrowed")->insert(child);
    return true;
  }
  orv_xaml_add_child(after.pages_host, child);
  // Only posted here, so the size is read after the page has been added and refresh_pages has run.
  post_page_size(after.node, page_node);
  refresh_pages(after);
  return true;
}

// Removes the child from whichever role it has in the record, then from the screen. Returns false
// without a navigation record, so detach_hosted can try the inspector.
bool detach_from_nav(Element nav, Element child) {
  NavHost after;
  if (!with_host(nav, [&](NavHost& host) {
        std::erase_if(host.pages, [&](const NavPage& page) { return page.element == child; });
        // A content page that left is never handed on as the content later.
        if (host.content_page == child) {
          host.content_page = nullptr;
          host.content_page_node = 0;
        }
        after = host;
      }))
    return false;
  winui_state().hosted_pages.borrow_mut("hosted pages already borrowed")->erase(child);
  orv_xaml_remove_child(after.pages_host, child);
  // The copy was taken after the removal, so the next page comes up: when C leaves the stack A, B,
  // C, page B is shown with its title, and the back button stays because two pages remain.
  refresh_pages(after);
  return true;
}

bool attach_to_inspector(Element inspector, Element child, std::size_t index) {
  WinuiState& state = winui_state();
  std::optional<InspectorParts> parts;
  {
    const auto inspectors = state.inspectors.borrow("inspectors already borrowed");
    if (const auto it = inspectors->find(inspector); it != inspectors->end()) parts = it->second;
  }
  if (!parts) return false;
  // The index decides the side just for a child without a slot; one made by create_inspector_pane
  // brings its own side, which replaces this value below.
  std::uint8_t side = index == 1 ? 1 : 0;
  ContextWord pane_node = 0;
  {
    const auto slots = state.inspector_slots.borrow("inspector slots already borrowed");
    if (const auto it = slots->find(child); it != slots->end()) {
      side = it->second.side;
      pane_node = it->second.pane_node;
    }
  }
  // Any side other than 1 means the content.
  Element target = side == 1 ? parts->pane : parts->content;
  orv_xaml_add_child(target, child);
  {
    auto children = state.inspector_children.borrow_mut("inspector children already borrowed");
    // Entries are keyed by the inspector's node, not its element, and the lookup creates one if
    // there is none yet.
    InspectorChildren& entry = (*children)[parts->node];
    (side == 1 ? entry.pane_side : entry.content_side) = pane_node;
  }
  // Detaching takes the child from the side it went to, whatever the index.
  state.inspector_attached.borrow_mut("inspector children already borrowed")->insert_or_assign(child, target);
  // If the side has a size already, the pane is told now, since attaching it need not change that
  // size.
  double width = 0, height = 0;
  orv_xaml_width_height(target, &width, &height);
  if (pane_node != 0 && width > 0 && height > 0)
    emit_native_event(pane_node, native_event(kind::resized, orv_core::tree::SizeReport{width, height}));
  return true;
}

bool detach_from_inspector(Element inspector, Element child) {
  WinuiState& state = winui_state();
  Element content = nullptr;
  ContextWord node = 0;
  {
    const auto inspectors = state.inspectors.borrow("inspectors already borrowed");
    const auto it = inspectors->find(inspector);
    if (it == inspectors->end()) return false;
    content = it->second.content;
    node = it->second.node;
  }
  // A child without an attachment record is taken from the content side.
  Element side = content;
  {
    auto attached = state.inspector_attached.borrow_mut("inspector children already borrowed");
    if (const auto it = attached->find(child); it != attached->end()) {
      side = it->second;
      // Forgotten before the removal, so a later attachment of the same child starts without an
      // old side.
      attached->erase(it);
    }
  }
  orv_xaml_remove_child(side, child);
  // A pane that left hears no more of its side's sizes; a pane attached to
  // that side since keeps its own.
  std::optional<ContextWord> pane_node;
  {
    const auto slots = state.inspector_slots.borrow("inspector slots already borrowed");
    if (const auto it = slots->find(child); it != slots->end() && it->second.pane_node != 0)
      pane_node = it->second.pane_node;
  }
  if (pane_node) {
    auto children = state.inspector_children.borrow_mut("inspector children already borrowed");
    // Both sides are checked by node. If pane A leaves after pane B took over its side, the entry
    // holds B, differs from A and is kept.
    if (const auto it = children->find(node); it != children->end())
      for (std::optional<ContextWord>* recorded : {&it->second.content_side, &it->second.pane_side})
        if (*recorded == pane_node) recorded->reset();
  }
  return true;
}

}  // namespace

// Pairs each page with whether it is to show, without touching the screen; for a list that is not
// empty, one position is true.
std::vector<std::pair<Element, bool>> nav_visibility_plan(const NavHost& host) {
  std::vector<std::pair<Element, bool>> plan;
  // Must come before the next line, where size() - 1 on an empty list would wrap round to a huge
  // index.
  if (host.pages.empty()) return plan;
  // An index past the end falls back to the last page: selected = 5 with three pages gives min(5,
  // 2) = 2.
  const std::size_t shown = std::min<std::uint64_t>(host.selected, host.pages.size() - 1);
  for (std::size_t i = 0; i < host.pages.size(); ++i) plan.emplace_back(host.pages[i].element, i == shown);
  return plan;
}

// Creates the native navigation and its record. The record has to be in place before a menu or a
// child is attached, because both look it up by element.
ElementHandle* create_nav(const orv_core::tree::NavProps& props, ContextWord context) {
  const bool stack = props.mode == 1;
  ElementHandle* pages_host = nullptr;
  // The entry's options: minimal style, right to left, document tabs, add
  // button, add-button label. A stack is the minimal style: no pane, only
  // its pages. Document tabs bring their add button's flag and label; a
  // menu has no add button.
  const std::optional<orv_core::tree::NavDocumentTabs>& tabs = props.document_tabs;
  ElementHandle* nav = orv_xaml_nav_new(context, on_nav_selected, on_nav_content_resized, on_nav_back, &pages_host,
                                        stack ? 1 : 0, orv_core::settings::layout_is_rtl() ? 1 : 0, tabs ? 1 : 0,
                                        tabs ? tabs->flag : 0, to_shim_text(tabs ? tabs->first : "").c_str(),
                                        on_tab_event);
  // Tabs put the destinations in a row across the top, a rail in a column of icons.
  if (props.mode == 2 || props.mode == 3) orv_xaml_nav_set_pane(nav, props.mode);
  NavHost host;
  // Held back for the first page attached; the other modes have no use for it.
  host.root_title = stack ? props.title : std::string();
  host.node = context;
  host.element = nav;
  host.pages_host = pages_host;
  host.stack_mode = stack ? 1 : 0;
  host.tabbed = props.mode > 1 ? 1 : 0;  // tabs and rail show one page at a time
  host.document_tabs = tabs ? 1 : 0;
  WinuiState& state = winui_state();
  state.nav_hosts.borrow_mut("navigation hosts already borrowed")->insert_or_assign(nav, std::move(host));
  state.nav_nodes.borrow_mut("navigation nodes already borrowed")->insert_or_assign(context, nav);
  // A later navigation replaces the one waiting here, so the menu that follows joins the latest. A
  // stack has no menu and leaves the slot as it was.
  if (!stack) *state.pending_nav.borrow_mut("pending navigation already borrowed") = nav;
  return nav;
}

// Makes either the menu of the pending navigation or, without one, a list of its own. Creation
// order therefore matters: the navigation comes first, then its menu.
ElementHandle* create_nav_menu(const NavMenuItems& items, ContextWord context) {
  WinuiState& state = winui_state();
  // Taking the value empties the slot, so a second menu cannot claim the same navigation.
  std::optional<Element> nav = std::exchange(*state.pending_nav.borrow_mut("pending navigation already borrowed"),
                                             std::nullopt);
  // A navigation whose record is gone by now is dropped, and the menu becomes a list.
  if (nav && !host_copy(*nav)) nav.reset();
  if (!nav) {
    ElementHandle* list = orv_xaml_navlist_new(context, on_index_selected);
    send_list_items(list, items);
    return list;
  }
  send_hosted_items(*nav, items);
  NavHost after;
  with_host(*nav, [&](NavHost& host) {
    host.menu_node = context;
    // Without a selection the menu stands at -1, but the pages still need one to show, so the
    // first is taken.
    host.selected = items.selected.value_or(0);
    after = host;
  });
  apply_visibility(nav_visibility_plan(after));
  // The navigation shows the rows itself, yet the caller needs a handle for this menu. An empty
  // container serves as one, and menu_host leads from it back to the navigation.
  ElementHandle* placeholder = orv_xaml_container_new();
  state.nav_placeholders.borrow_mut("navigation placeholders already borrowed")->insert_or_assign(placeholder, *nav);
  return placeholder;
}

// Claims the pending navigation in place of a menu and hands its content page to
// orv_xaml_nav_content. The slot is emptied even when there is no record or no content page, so a
// later menu does not pick that navigation up.
void take_pending_nav_for_collection() {
  WinuiState& state = winui_state();
  const std::optional<Element> nav =
      std::exchange(*state.pending_nav.borrow_mut("pending navigation already borrowed"), std::nullopt);
  if (!nav) return;
  const std::optional<NavHost> host = host_copy(*nav);
  if (!host || host->content_page == nullptr) return;
  // Erased before the hand-over, as the page no longer counts as hosted from here on.
  state.hosted_pages.borrow_mut("hosted pages already borrowed")->erase(host->content_page);
  orv_xaml_nav_content(host->element, host->content_page);
}

void update_nav(ElementHandle* nav, const NavUpdate& update) {
  std::visit(
      [&](const auto& change) {
        using T = std::decay_t<decltype(change)>;
        if constexpr (std::is_same_v<T, NavUpdate::Title> || std::is_same_v<T, NavUpdate::ShowPage>) {
          if (!with_host(nav, [&](NavHost& host) {
                // Stored on the top page too, so refresh_stack can bring the title back after a
                // page above it has come and gone.
                if (!host.pages.empty()) host.pages.back().title = change.title;
              }))
            return;
          orv_xaml_nav_set_header(nav, to_shim_text(change.title).c_str());
        } else if constexpr (std::is_same_v<T, NavUpdate::CurrentPage>) {
          NavHost after;
          if (!with_host(nav, [&](NavHost& host) {
                // Stored as it comes, without a range check, because the plan limits it to the
                // last page.
                host.selected = change.index;
                after = host;
              }))
            return;
          apply_visibility(nav_visibility_plan(after));
        } else if constexpr (std::is_same_v<T, NavUpdate::PageOrder>) {
          NavHost after;
          if (!with_host(nav, [&](NavHost& host) {
                // Rebuilds the list from the given indices and skips those out of range: pages A,
                // B, C with {2, 0, 7} become C, A. A page that is not named leaves the record.
                std::vector<NavPage> reordered;
                for (const std::uint64_t index : change.indices)
                  if (index < host.pages.size()) reordered.push_back(host.pages[index]);
                host.pages = std::move(reordered);
                after = host;
              }))
            return;
          // Another page may now stand on top or at the current index.
          refresh_pages(after);
        }  // the other variants concern other platforms' navigation
      },
      update.change);
}

void update_nav_menu(ElementHandle* menu, const NavMenuUpdate& update) {
  const std::optional<Element> nav = menu_host(menu);
  if (const auto* selection = std::get_if<NavMenuUpdate::Selection>(&update.change)) {
    // The shim takes 32 bits, so a missing, negative or too large index means no selection:
    // 2147483648 is one above INT32_MAX and becomes -1.
    const std::int32_t index = selection->index && *selection->index >= 0 && *selection->index <= INT32_MAX
                                   ? static_cast<std::int32_t>(*selection->index)
                                   : kNoSelection;
    if (nav) {
      orv_xaml_nav_set_selected(*nav, index);
      // Remembered so that rows sent again for a new theme keep this selection.
      with_host(*nav, [&](NavHost& host) { host.menu_row = index; });
    } else {
      // Marks the selection below as the program's own write until the end of this block, as the
      // list would report it like a choice.
      const OwnWrite own;
      orv_xaml_navlist_set_selected(menu, index);
    }
  } else if (const auto* rows = std::get_if<NavMenuUpdate::Items>(&update.change)) {
    if (nav) {
      send_hosted_items(*nav, rows->items);
    } else {
      send_list_items(menu, rows->items);
    }
  }  // progress and marks are not shown by this platform's menus
}

// The shim fills in the two side containers, which are recorded so that children can be added to
// them later; the node is recorded as the key for the panes' entries.
ElementHandle* create_inspector(const orv_core::tree::InspectorProps& props, ContextWord context) {
  ElementHandle* content = nullptr;
  ElementHandle* pane = nullptr;
  ElementHandle* inspector = orv_xaml_inspector_new(context, props.width, props.open ? 1 : 0,
                                                    props.pane_leading ? 1 : 0, on_inspector_resized, &content, &pane);
  WinuiState& state = winui_state();
  state.inspectors.borrow_mut("inspectors already borrowed")
      ->insert_or_assign(inspector, InspectorParts{content, pane, context});
  state.inspector_children.borrow_mut("inspector children already borrowed")
      ->insert_or_assign(context, InspectorChildren{});
  return inspector;
}

// The pane's side is noted now and read when the pane is attached, where it takes precedence over
// the index.
ElementHandle* create_inspector_pane(const orv_core::tree::InspectorPaneProps& props, ContextWord context) {
  ElementHandle* pane = orv_xaml_container_new();
  winui_state().inspector_slots.borrow_mut("inspector slots already borrowed")
      ->insert_or_assign(pane, InspectorSlot{context, props.side});
  return pane;
}

// Without this, a theme refresh would put the selection back on the row last sent rather than the
// one chosen since. An element without a record is ignored.
void note_nav_menu_choice(Element nav, std::int32_t row) {
  with_host(nav, [&](NavHost& host) { host.menu_row = row; });
}

namespace {

// A snapshot of one hosted menu, taken so the refresh can work with no borrow open. The shared
// pointer keeps the rows alive even if the record gets a new menu meanwhile.
struct StaleMenu {
  Element nav;
  std::shared_ptr<const HostedMenu> menu;
  std::int32_t row;
};

void resend_if_stale(const StaleMenu& entry) {
  MenuIconTints now = resolved_tints(entry.nav, entry.menu->items);
  // Equal tints mean the rows on screen are right already, and rebuilding them would clear the
  // selection for nothing.
  if (now == entry.menu->tints) return;
  send_menu_rows(entry.nav, entry.menu->items, now, entry.row);
  with_host(entry.nav, [&](NavHost& host) {
    host.menu = std::make_shared<const HostedMenu>(HostedMenu{entry.menu->items, std::move(now)});
  });
}

}  // namespace

void refresh_nav_menus_for_theme() {
  // Collected first and sent afterwards: resend_if_stale writes to the same map through with_host,
  // which must not happen while this loop has it borrowed.
  std::vector<StaleMenu> stale;
  {
    const auto hosts = winui_state().nav_hosts.borrow("navigation hosts already borrowed");
    for (const auto& [nav, host] : *hosts)
      if (host.menu) stale.push_back({nav, host.menu, host.menu_row});
  }
  for (const StaleMenu& entry : stale) resend_if_stale(entry);
}

void refresh_nav_menu_for_theme(Element nav) {
  std::optional<StaleMenu> entry;
  {
    const auto hosts = winui_state().nav_hosts.borrow("navigation hosts already borrowed");
    if (const auto it = hosts->find(nav); it != hosts->end() && it->second.menu)
      entry = StaleMenu{nav, it->second.menu, it->second.menu_row};
  }
  if (entry) resend_if_stale(*entry);
}

// The inspector is tried only if the parent is no navigation; false means it is neither, and the
// child was not attached.
bool attach_hosted(Element parent, Element child, std::size_t index) {
  return attach_to_nav(parent, child, index) || attach_to_inspector(parent, child, index);
}

bool detach_hosted(Element parent, Element child) {
  return detach_from_nav(parent, child) || detach_from_inspector(parent, child);
}

// Puts the new element in the old one's place in the records without calling the shim. No parent
// is given, so all navigations are searched; the page nodes and titles stay, as they belong to the
// page and not to its element.
void replace_hosted_child(Element old_child, Element new_child) {
  WinuiState& state = winui_state();
  {
    auto hosts = state.nav_hosts.borrow_mut("navigation hosts already borrowed");
    for (auto& [nav, host] : *hosts) {
      for (NavPage& page : host.pages)
        if (page.element == old_child) page.element = new_child;
      if (host.content_page == old_child) host.content_page = new_child;
    }
  }
  {
    auto hosted = state.hosted_pages.borrow_mut("hosted pages already borrowed");
    // The new child is marked as hosted only if the old one was.
    if (hosted->erase(old_child) > 0) hosted->insert(new_child);
  }
  auto attached = state.inspector_attached.borrow_mut("inspector children already borrowed");
  if (const auto it = attached->find(old_child); it != attached->end()) {
    // Copied out first, because erasing the entry invalidates the iterator it is read through.
    const Element side = it->second;
    attached->erase(it);
    attached->insert_or_assign(new_child, side);
  }
}

}  // namespace orv_toolkit_winui
