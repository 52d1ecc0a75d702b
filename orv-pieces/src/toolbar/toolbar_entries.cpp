#include "orv/pieces/toolbar/toolbar_entries.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "orv/core/menu/menu_registry.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/pieces/bind_effect.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::toolbar {

namespace core = orv_core::toolbar;
using orv_reactive::Scope;

namespace {

constexpr std::uint8_t kSidebarSymbol = 20;

std::string text_of(const std::optional<sources::TextSource>& text, bool tracked) {
  if (!text) return "";
  return tracked ? text->get() : text->get_untracked();
}

template <class Change>
void send(core::ToolbarTarget owner, const std::string& id, Change change) {
  core::toolbar_set_item(owner, core::ToolbarItemUpdate{id, std::move(change)});
}

// Sends Checked whenever the state read tracked differs from what was sent,
// by this effect or by the toggle's action.
void follow_checked(core::ToolbarTarget owner, std::string id, std::function<bool()> state,
                    std::shared_ptr<std::optional<bool>> sent) {
  bind_effect<bool>(std::move(state), [owner, id](bool on) { send(owner, id, core::SetChecked{on}); },
                    std::move(sent));
}

void convert_kind(const ToolbarEntry& e, core::ToolbarTarget owner, ToolbarItem& item) {
  using Kind = ToolbarEntry::Kind;
  switch (e.kind) {
    case Kind::Button:
      item.kind = core::ButtonKind{};
      if (e.action) item.action = orv_core::menu::register_action(e.action);
      return;
    case Kind::Toggle: {
      const auto state = e.state ? e.state : [] { return false; };
      const bool on = orv_reactive::untrack(state);
      item.kind = core::ToggleKind{on};
      const auto sent = std::make_shared<std::optional<bool>>(on);
      // A callback that keeps its state snaps the native toggle back. What
      // the action sends is what the effect compares with: a state the
      // application's own effects put back later in the turn goes out too.
      item.action = core::register_toolbar_action([owner, id = e.id, state, changed = e.on_toggle,
                                                   sent](const core::ToolbarEvent& event) {
        const auto* toggled = std::get_if<core::Toggled>(&event);
        if (!toggled) return;
        if (toggled->on != orv_reactive::untrack(state) && changed) changed(toggled->on);
        const bool now = orv_reactive::untrack(state);
        send(owner, id, core::SetChecked{now});
        *sent = now;
      });
      follow_checked(owner, e.id, state, sent);
      return;
    }
    case Kind::BoundToggle: {
      const auto bound = e.bound.value_or(orv_reactive::Signal<bool>::create(false));
      const bool on = bound.get_untracked();
      item.kind = core::ToggleKind{on};
      const auto sent = std::make_shared<std::optional<bool>>(on);
      item.action = core::register_toolbar_action([bound, sent, changed = e.on_toggle](const core::ToolbarEvent& event) {
        const auto* toggled = std::get_if<core::Toggled>(&event);
        if (!toggled) return;
        // The control shows the user's flag: the effect sends whatever the
        // turn leaves, also a flag the application writes back.
        sent->reset();
        bound.set(toggled->on);
        if (changed) changed(toggled->on);
      });
      bind_effect<bool>([bound] { return bound.get(); },
                        [owner, id = e.id](bool checked) { send(owner, id, core::SetChecked{checked}); }, sent);
      return;
    }
    case Kind::Picker: {
      const auto last = static_cast<std::uint64_t>(e.choices.empty() ? 0 : e.choices.size() - 1);
      const auto clamped = [last](std::uint64_t index) { return std::min(index, last); };
      const auto selection = e.selection.value_or(orv_reactive::Signal<std::uint64_t>::create(0));
      core::SegmentedKind kind;
      for (const sources::TextSource& choice : e.choices) kind.options.push_back({choice.get_untracked(), {}});
      kind.selected = clamped(selection.get_untracked());
      const auto sent = std::make_shared<std::optional<std::uint64_t>>(kind.selected);
      item.kind = std::move(kind);
      item.action = core::register_toolbar_action([selection, sent, picked = e.on_pick](const core::ToolbarEvent& event) {
        const auto* selected = std::get_if<core::Selected>(&event);
        if (!selected) return;
        // The control shows the user's choice: the effect sends whatever
        // the turn leaves, also a selection the application writes back.
        sent->reset();
        selection.set(selected->index);
        if (picked) picked(selected->index);
      });
      bind_effect<std::uint64_t>([selection, clamped] { return clamped(selection.get()); },
                                 [owner, id = e.id](std::uint64_t index) { send(owner, id, core::SetSelected{index}); },
                                 sent);
      return;
    }
    case Kind::Menu:
      // The entries' actions go with the scope converting them, as the items
      // do: a page shown again registers them afresh.
      item.kind = core::MenuKind{menus::menu_items_for_context(e.menu)};
      if (e.action) item.action = orv_core::menu::register_action(e.action);
      return;
    case Kind::Label: item.kind = core::LabelKind{}; return;
    case Kind::Separator: item.kind = core::SeparatorKind{}; return;
  }
}

ToolbarItem convert(const ToolbarEntry& e, core::ToolbarTarget owner) {
  ToolbarItem item;
  item.id = e.id;
  item.label = text_of(e.label, false);
  convert_kind(e, owner, item);
  if (e.enabled.is_computed()) {
    item.enabled = e.enabled.get_untracked() != 0;
    bind_effect<bool>([enabled = e.enabled] { return enabled.get() != 0; },
                      [owner, id = e.id](bool on) { send(owner, id, core::SetEnabled{on}); }, std::nullopt);
  } else {
    item.enabled = e.enabled.get_untracked() != 0;
  }
  item.declared_enabled = item.enabled;
  if (e.icon_name) item.icon = orv_core::menu::NamedIcon{text_of(e.icon_name, false)};
  else item.icon = e.symbol;
  item.display = e.display;
  item.piece_flag = e.piece_flag;
  item.placement = e.placement;
  return item;
}

// (label, icon name) per entry; entries without an icon name keep their icon.
using Labels = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Relabels the registration's items whenever a computed label or icon name
// reads differently.
void follow_labels(const std::vector<ToolbarEntry>& entries, std::uint64_t registration) {
  const bool computed = std::ranges::any_of(entries, [](const ToolbarEntry& e) {
    return (e.label && e.label->is_computed()) || (e.icon_name && e.icon_name->is_computed());
  });
  if (!computed) return;
  struct Text {
    std::optional<sources::TextSource> label, icon;
  };
  std::vector<Text> texts;
  for (const ToolbarEntry& e : entries) texts.push_back({e.label, e.icon_name});
  const auto read = [texts](bool tracked) {
    Labels now;
    for (const Text& t : texts) {
      std::optional<std::string> icon;
      if (t.icon) icon = text_of(t.icon, tracked);
      now.emplace_back(text_of(t.label, tracked), std::move(icon));
    }
    return now;
  };
  bind_effect<Labels>([read] { return read(true); },
                      [registration](const Labels& now) { core::toolbar_set_labels(registration, now); },
                      orv_reactive::untrack([&] { return read(false); }));
}

}  // namespace

ToolbarEntry toolbar_item_new(std::string id, sources::TextSource label) {
  ToolbarEntry entry;
  entry.id = std::move(id);
  entry.label = std::move(label);
  return entry;
}

ToolbarItems toolbar_entries_to_items(const std::vector<ToolbarEntry>& entries, core::ToolbarTarget owner) {
  ToolbarItems items;
  items.reserve(entries.size());
  for (const ToolbarEntry& e : entries) items.push_back(convert(e, owner));
  return items;
}

std::uint64_t toolbar_install(NodeId owner, ToolbarDeclaration declaration) {
  const core::ToolbarTarget target{core::ToolbarTarget::Tag::Owner, owner};
  const core::Showing showing = core::toolbar_scope_showing();
  std::uint64_t registration = 0;
  if (auto* fixed = std::get_if<std::vector<ToolbarEntry>>(&declaration)) {
    registration = core::toolbar_register(target, toolbar_entries_to_items(*fixed, target), showing);
    follow_labels(*fixed, registration);
  } else {
    registration = core::toolbar_register(target, {}, showing);
    const Scope built = Scope::new_child();
    orv_reactive::with_scope(built, [&] {
      const std::vector<ToolbarEntry> entries = std::get<1>(declaration)();
      core::toolbar_set_items(registration, toolbar_entries_to_items(entries, target));
      follow_labels(entries, registration);
    });
  }
  // What the scope's condition reads decides when the bar is synchronised again.
  if (showing) {
    orv_reactive::Effect::create([showing] {
      (*showing)();
      orv_reactive::untrack([] { core::schedule_toolbar_sync(); });
    });
  }
  Scope::current().on_cleanup([registration] { core::toolbar_unregister(registration); });
  return registration;
}

ToolbarEntry sidebar_toggle_item(std::function<void()> toggle) {
  // Computed, so that the label follows a change of language as the other
  // computed labels do (a fixed text would keep the language of the build).
  ToolbarEntry entry = toolbar_item_new(
      kSidebarToggleId, sources::TextSource::computed([] { return orv_localization::translate("orv_toggle_sidebar"); }));
  entry.symbol = orv_core::menu::SymbolIcon{kSidebarSymbol};
  entry.action = std::move(toggle);
  return entry;
}

}  // namespace orv_pieces::toolbar
