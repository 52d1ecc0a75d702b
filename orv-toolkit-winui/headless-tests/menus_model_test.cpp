// Menus as the application declares them, through the shell's tree, this
// backend and the real shim, kept in step with a plain model: the window's
// menu bar and a text field's context menu, with nested submenus, check
// items, radio groups and separators. Between turns the application adds,
// removes, relabels, enables, disables and checks entries and sends the
// menus again; the user opens a menu with the pointer, walks its submenus
// and chooses an item, whose action may change its own menu. After every
// settled turn both native menus show the model's entries in order with
// their titles, enabled and checked states, and exactly the actions the
// user chose have run, in order.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "orv/core/shell/shell_services.hpp"
#include "orv/core/shell/tree_access.hpp"
#include "orv/pieces/inputs/text_field.hpp"
#include "orv/pieces/menus/menu_entries.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/ui/menu.hpp"
#include "orv/ui/test_control.hpp"
#include "piece_pipeline.hpp"
#include "window_bars.hpp"

namespace orv_toolkit_winui::headless::menu_turns {
namespace {

using orv_pieces::menus::MenuEntry;
using orv_reactive::Scope;

// What an item's action does besides being counted.
// Refuse changes nothing and sends nothing: the menu shown stays, check
// marks as they were.
enum class Effect { None, RelabelSelf, DisableSelf, RemoveSelf, AddSibling, Refuse };
constexpr int kEffects = 6;

struct Node {
  enum class Kind { Item, Check, Radio, Submenu, Separator };
  std::string id;
  Kind kind = Kind::Item;
  std::string title;
  bool enabled = true;
  bool checked = false;
  Effect effect = Effect::None;
  std::vector<Node> children;
};
using Kind = Node::Kind;
using Nodes = std::vector<Node>;

// Where an entry lies: the menu (0 the bar, 1 the field's), then the
// index at each level.
struct Path {
  int menu = 0;
  std::vector<std::size_t> at;
};

// The title as a menu line carries it: tabs and line feeds are field and
// line separators there.
std::string shown_title(std::string title) {
  std::ranges::replace_if(title, [](char c) { return c == '\t' || c == '\n'; }, ' ');
  return title;
}

class MenusModel {
 public:
  explicit MenusModel(std::uint64_t seed) : random_(seed) {}

  void run(int turns) {
    PiecePipeline pipeline;
    pipeline_ = &pipeline;
    orv_xaml_set_menu_handler(on_menu_command);
    orv_core::shell::install_shell_services();
    text_ = orv_reactive::with_scope(pipeline.scope(), [] { return orv_reactive::Signal<std::string>::create(""); });
    field_ = pipeline.build(orv_pieces::inputs::TextFieldPiece(text_));
    // The standard menus the bar holds without any of the application's.
    send_bar();
    pipeline.settle();
    for (orv_ui::Element* button : orv_ui::menu_bar_buttons(*menu_bar())) standard_.push_back(texts_under(*button));
    for (int i = 0; i < 3; ++i) menus_[0].push_back(new_node(Kind::Submenu, 0));
    for (int i = 0; i < 3; ++i) menus_[1].push_back(new_node(pick_kind(), 1));
    send_bar();
    send_field_menu();
    pipeline.run_turns(turns, [&] { turn(); }, [&](const std::string& when) { check(when); });
    if (field_scope_) field_scope_->dispose();
    pipeline_ = nullptr;
  }

 private:
  std::size_t pick(std::size_t n) { return std::size_t(random_() % n); }
  bool chance(int percent) { return int(random_() % 100) < percent; }

  Kind pick_kind() {
    static constexpr Kind kinds[] = {Kind::Item, Kind::Item, Kind::Check, Kind::Radio, Kind::Radio, Kind::Submenu,
                                     Kind::Separator};
    return kinds[pick(std::size(kinds))];
  }

  std::string fresh_title(const std::string& id) {
    // Now and then a tab or a line feed, which the menu's lines cannot hold.
    const char* odd[] = {"", "", "", "\t", "\n"};
    return fmt::format("{}{}v{}", id, odd[pick(std::size(odd))], next_label_++);
  }

  Node new_node(Kind kind, int depth) {
    Node n;
    n.id = fmt::format("n{}", next_id_++);
    n.kind = kind;
    if (kind != Kind::Separator) n.title = fresh_title(n.id);
    n.enabled = !chance(15);
    n.checked = kind == Kind::Check && chance(50);
    n.effect = Effect(pick(kEffects));
    if (kind == Kind::Submenu)
      for (std::size_t k = 1 + pick(depth < 2 ? 4 : 2); k > 0; --k)
        n.children.push_back(new_node(depth < 2 ? pick_kind() : Kind::Item, depth + 1));
    return n;
  }

  // ---- the application's side ----

  std::vector<MenuEntry> entries_of(const Nodes& nodes) {
    std::vector<MenuEntry> out;
    for (const Node& n : nodes) {
      switch (n.kind) {
        case Kind::Separator: out.push_back(MenuEntry::separator()); continue;
        case Kind::Submenu: out.push_back(MenuEntry::submenu(n.title, entries_of(n.children))); continue;
        default: break;
      }
      MenuEntry e = MenuEntry::item(n.title, [this, id = n.id] { action(id); });
      e.enabled = orv_pieces::sources::FlagSource(n.enabled ? 1 : 0);
      if (n.kind != Kind::Item) e.check = orv_pieces::sources::FlagSource(n.checked ? 1 : 0);
      out.push_back(std::move(e));
    }
    return out;
  }

  void send_bar() {
    const orv_core::menu::MenuItems items = orv_pieces::menus::menu_items_for_bar(entries_of(menus_[0]));
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.set_menu_bar(items); });
  }
  // A context menu's actions live as long as the menu sent last.
  void send_field_menu() {
    const std::optional<Scope> old = std::exchange(
        field_scope_, orv_reactive::with_scope(pipeline_->scope(), [] { return Scope::new_child(); }));
    const orv_core::menu::MenuItems items =
        orv_reactive::with_scope(*field_scope_, [&] { return orv_pieces::menus::menu_items_for_context(entries_of(menus_[1])); });
    orv_core::shell::backend_call([&](orv_core::tree::NodeOps& t) { t.set_context_menu(field_, items); });
    if (old) old->dispose();
  }
  void send(int menu) { menu == 0 ? send_bar() : send_field_menu(); }

  // Finds the entry with `id` in either menu.
  std::optional<Path> find(const std::string& id) const {
    for (int m : {0, 1}) {
      Path path{m, {}};
      if (find_in(menus_[m], id, path)) return path;
    }
    return std::nullopt;
  }
  static bool find_in(const Nodes& nodes, const std::string& id, Path& path) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      path.at.push_back(i);
      if (nodes[i].id == id || find_in(nodes[i].children, id, path)) return true;
      path.at.pop_back();
    }
    return false;
  }
  Nodes& siblings(const Path& path) {
    Nodes* level = &menus_[path.menu];
    for (std::size_t k = 0; k + 1 < path.at.size(); ++k) level = &(*level)[path.at[k]].children;
    return *level;
  }
  Node& node_at(const Path& path) { return siblings(path)[path.at.back()]; }

  // An item's action, as the application would write it: counted, its
  // check or radio mark flipped, its effect, and its menu sent again.
  void action(const std::string& id) {
    ran_.push_back(id);
    const std::optional<Path> path = find(id);
    ASSERT_TRUE(path) << id << " ran after it left its menu";
    Nodes& level = siblings(*path);
    Node& n = level[path->at.back()];
    if (n.effect == Effect::Refuse) return;
    if (n.kind == Kind::Check) n.checked = !n.checked;
    if (n.kind == Kind::Radio)
      for (Node& other : level)
        if (other.kind == Kind::Radio) other.checked = &other == &n;
    switch (n.effect) {
      case Effect::None: case Effect::Refuse: break;
      case Effect::RelabelSelf: n.title = fresh_title(n.id); break;
      case Effect::DisableSelf: n.enabled = false; break;
      case Effect::RemoveSelf: level.erase(level.begin() + std::ptrdiff_t(path->at.back())); break;
      case Effect::AddSibling: level.insert(level.begin() + std::ptrdiff_t(pick(level.size() + 1)), new_node(Kind::Item, 2)); break;
    }
    send(path->menu);
  }

  // Every entry of a menu, depth first, with its path.
  static void collect(const Nodes& nodes, Path path, std::vector<Path>& out) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      path.at.push_back(i);
      out.push_back(path);
      collect(nodes[i].children, path, out);
      path.at.pop_back();
    }
  }
  std::vector<Path> all_paths(int menu) const {
    std::vector<Path> out;
    collect(menus_[menu], Path{menu, {}}, out);
    return out;
  }

  // One change of the application's, then the changed menu goes out again;
  // sometimes both menus change before either is sent.
  void change() {
    const int menu = int(pick(2));
    std::vector<Path> paths = all_paths(menu);
    switch (pick(6)) {
      case 0: {
        // A new entry anywhere, a new top-level menu on the bar.
        Nodes* level = &menus_[menu];
        int depth = 0;
        if (!paths.empty() && chance(70)) {
          const Path& at = paths[pick(paths.size())];
          if (node_at(at).kind == Kind::Submenu) level = &node_at(at).children, depth = int(at.at.size());
        }
        const Kind kind = menu == 0 && level == &menus_[0] ? Kind::Submenu : depth >= 3 ? Kind::Item : pick_kind();
        if (level->size() < 8) level->insert(level->begin() + std::ptrdiff_t(pick(level->size() + 1)), new_node(kind, depth));
        break;
      }
      case 1:
        if (!paths.empty()) {
          const Path& at = paths[pick(paths.size())];
          Nodes& level = siblings(at);
          level.erase(level.begin() + std::ptrdiff_t(at.at.back()));
        }
        break;
      case 2:
        if (!paths.empty()) {
          Node& n = node_at(paths[pick(paths.size())]);
          if (n.kind != Kind::Separator) n.title = fresh_title(n.id);
        }
        break;
      case 3:
        if (!paths.empty()) {
          Node& n = node_at(paths[pick(paths.size())]);
          n.enabled = !n.enabled;
        }
        break;
      default:
        if (!paths.empty()) {
          const Path& at = paths[pick(paths.size())];
          Nodes& level = siblings(at);
          Node& n = level[at.at.back()];
          if (n.kind == Kind::Check) n.checked = !n.checked;
          if (n.kind == Kind::Radio)
            for (Node& other : level)
              if (other.kind == Kind::Radio) other.checked = &other == &n;
        }
        break;
    }
    send(menu);
  }

  void turn() {
    switch (pick(5)) {
      case 0: case 1: user_chooses(); break;
      case 2: {
        // Menus sent in one batch, before the layout.
        orv_reactive::batch([&] {
          for (int n = 1 + int(pick(3)); n > 0; --n) change();
        });
        break;
      }
      default: change(); break;
    }
  }

  // ---- the user's side ----

  orv_ui::Window& window() const { return pipeline_->window(); }
  orv_ui::Element* menu_bar() const {
    orv_toolkit_xaml_sys::shim::WindowBars* bars = orv_toolkit_xaml_sys::shim::bars_of(&window());
    return bars ? bars->menu_bar.get() : nullptr;
  }
  orv_ui::Element* field_element() const { return pipeline_->element(field_); }

  void click(const orv_ui::Element& e) {
    window().update_layout();
    const orv_ui::Size size = e.actual_size();
    orv_ui::test_control::click_at(window(), e.transform_to_window().apply({size.width / 2, size.height / 2}));
    pipeline_->settle();
  }

  void press(std::uint32_t key, std::uint32_t modifiers = 0) {
    orv_ui::test_control::hold_modifiers(shim::loop(), modifiers);
    orv_ui::test_control::inject_key(window(), key, true, modifiers);
    orv_ui::test_control::inject_key(window(), key, false, modifiers);
    // The keys are read as the loop delivers them, with the modifiers held.
    pipeline_->settle();
    orv_ui::test_control::hold_modifiers(shim::loop(), 0);
  }

  // Opens the menu the path lies in, with the pointer or the keyboard;
  // answers its flyout and the path's first index inside it.
  std::pair<orv_ui::Element*, std::size_t> open_menu(const Path& path, bool keys) {
    if (path.menu == 0) {
      // The application's menus follow the leading standard ones.
      const std::size_t index = standard_.size() - 1 + path.at[0];
      const std::vector<orv_ui::Element*> buttons = orv_ui::menu_bar_buttons(*menu_bar());
      EXPECT_LT(index, buttons.size());
      if (index >= buttons.size()) return {nullptr, 0};
      const std::string key = orv_ui::menu_bar_access_key(*menu_bar(), index);
      if (keys && !key.empty()) press(std::uint32_t(key[0]), orv_ui::kModAlt);
      else click(*buttons[index]);
      return {orv_ui::menu_bar_flyout(*menu_bar(), index), 1};
    }
    orv_ui::Element* field = field_element();
    EXPECT_NE(field, nullptr);
    if (field == nullptr) return {nullptr, 0};
    if (keys) {
      window().focus(*field, orv_ui::FocusState::keyboard);
      if (chance(50)) press(orv_ui::kKeyF10, orv_ui::kModShift);
      else press(orv_ui::kKeyApps);
    } else {
      window().update_layout();
      const orv_ui::Size size = field->actual_size();
      orv_ui::test_control::right_click_at(window(), field->transform_to_window().apply({size.width / 2, size.height / 2}));
      pipeline_->settle();
    }
    return {orv_ui::context_flyout(*field), 0};
  }

  // The user opens the menu an enabled item lies in and walks to it
  // through its submenus, clicking rows or moving the focus down to them
  // and pressing Enter.
  void user_chooses() {
    std::vector<Path> items;
    for (int m : {0, 1})
      for (const Path& p : all_paths(m)) {
        const Node& n = node_at(p);
        if (n.kind != Kind::Submenu && n.kind != Kind::Separator && n.enabled) items.push_back(p);
      }
    if (items.empty()) return;
    const Path path = items[pick(items.size())];
    const bool keys = chance(50);
    SCOPED_TRACE(fmt::format("{} by {} in menu {}", node_at(path).id, keys ? "keys" : "pointer", path.menu));
    auto [flyout, from] = open_menu(path, keys);
    ASSERT_NE(flyout, nullptr);
    ASSERT_TRUE(orv_ui::is_menu_flyout_open(*flyout)) << "the menu did not open";
    const std::string id = node_at(path).id;
    for (std::size_t k = from; k < path.at.size(); ++k) {
      const std::vector<orv_ui::MenuRow> rows = orv_ui::menu_rows(*flyout);
      ASSERT_LT(path.at[k], rows.size());
      const orv_ui::MenuRow& row = rows[path.at[k]];
      ASSERT_NE(row.element, nullptr);
      if (k + 1 == path.at.size()) expected_.push_back(id);
      if (keys) {
        for (std::size_t n = 0; n <= rows.size() && window().focused() != row.element; ++n) press(orv_ui::kKeyDown);
        ASSERT_EQ(window().focused(), row.element) << "the focus did not reach the row";
        press(orv_ui::kKeyEnter);
      } else {
        click(*row.element);
      }
      if (k + 1 == path.at.size()) break;
      ASSERT_NE(row.submenu, nullptr);
      ASSERT_TRUE(orv_ui::is_menu_flyout_open(*row.submenu)) << "the submenu did not open";
      flyout = row.submenu;
    }
    EXPECT_TRUE(window().open_popups().empty()) << "a menu stayed open after the choice";
  }

  // ---- what is shown ----

  void check_rows(const orv_ui::Element& flyout, const Nodes& nodes, const std::string& where) {
    const std::vector<orv_ui::MenuRow> rows = orv_ui::menu_rows(flyout);
    std::vector<std::string> shown, want;
    for (const orv_ui::MenuRow& row : rows) shown.push_back(row.element ? texts_under(*row.element) : "-");
    for (const Node& n : nodes) {
      const bool marked = n.kind != Kind::Item && n.kind != Kind::Submenu && n.checked;
      want.push_back(n.kind == Kind::Separator   ? "-"
                     : n.kind == Kind::Submenu ? shown_title(n.title) + "|\u203A"
                     : marked                  ? "\u2713|" + shown_title(n.title)
                                               : shown_title(n.title));
    }
    ASSERT_EQ(shown, want) << where;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const Node& n = nodes[i];
      const orv_ui::MenuRow& row = rows[i];
      if (n.kind == Kind::Separator) continue;
      if (n.kind == Kind::Submenu) {
        ASSERT_NE(row.submenu, nullptr) << n.id;
        check_rows(*row.submenu, n.children, where + " > " + n.id);
        continue;
      }
      EXPECT_EQ(row.element->get_bool(orv_ui::Prop::is_enabled), n.enabled) << n.id;
      if (n.kind != Kind::Item) {
        EXPECT_EQ(row.element->kind(), orv_ui::Kind::toggle_button) << n.id;
        EXPECT_EQ(row.element->get_bool(orv_ui::Prop::is_checked), n.checked) << n.id;
      }
    }
  }

  void check(const std::string& when) {
    SCOPED_TRACE(when);
    if (ran_ != expected_) {
      const auto tail = [](const std::vector<std::string>& v) {
        return fmt::format("{}", fmt::join(v.end() - std::ptrdiff_t(std::min<std::size_t>(v.size(), 6)), v.end(), ", "));
      };
      ADD_FAILURE() << "the actions that ran end " << tail(ran_) << "; the model's end " << tail(expected_);
    }
    orv_ui::Element* bar = menu_bar();
    ASSERT_NE(bar, nullptr);
    const std::vector<orv_ui::Element*> buttons = orv_ui::menu_bar_buttons(*bar);
    std::vector<std::string> shown, want(standard_.begin(), standard_.end() - 1);
    for (orv_ui::Element* button : buttons) shown.push_back(texts_under(*button));
    for (const Node& menu : menus_[0]) want.push_back(shown_title(menu.title));
    want.push_back(standard_.back());
    ASSERT_EQ(shown, want) << "the menu bar";
    for (std::size_t i = 0; i < menus_[0].size(); ++i) {
      const orv_ui::Element* flyout = orv_ui::menu_bar_flyout(*bar, standard_.size() - 1 + i);
      ASSERT_NE(flyout, nullptr);
      check_rows(*flyout, menus_[0][i].children, menus_[0][i].id);
    }
    orv_ui::Element* field = field_element();
    ASSERT_NE(field, nullptr);
    const orv_ui::Element* context = orv_ui::context_flyout(*field);
    if (menus_[1].empty()) {
      EXPECT_EQ(context, nullptr) << "the field's menu";
    } else {
      ASSERT_NE(context, nullptr) << "the field's menu";
      check_rows(*context, menus_[1], "the field's menu");
    }
  }

  std::mt19937_64 random_;
  PiecePipeline* pipeline_ = nullptr;
  orv_reactive::Signal<std::string> text_;
  orv_core::tree::NodeId field_;
  std::optional<Scope> field_scope_;
  Nodes menus_[2];
  std::vector<std::string> standard_;
  std::uint64_t next_id_ = 1, next_label_ = 1;
  std::vector<std::string> ran_, expected_;
};

TEST(MenusModel, TheMenuBarAndAFieldsContextMenuShowTheModelAndRunTheChosenActionsAfterEachTurn) {
  for_each_model_seed(60, [&](std::uint64_t seed) { MenusModel(seed).run(120); });
}

}  // namespace
}  // namespace orv_toolkit_winui::headless::menu_turns
