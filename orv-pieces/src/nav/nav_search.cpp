/*
 * Gives a navigation page its search field, either as an item in the window toolbar or inline on
 * the nav element, and keeps it in step with the application's query, scope and suggestions.
 * nav_search_props takes an untracked snapshot and settles the placement; nav_search_install must
 * then get that same snapshot, because its effects compare against it to decide what has changed.
 * Text flows both ways, and the field's handlers and the query effect share the last shown text so
 * that typing is not echoed back.
 */
#include "orv/pieces/nav/nav_search.hpp"

#include "orv/core/shell/wrappers.hpp"
#include "orv/core/toolbar/toolbar_model.hpp"
#include "orv/core/toolbar/toolbar_scope.hpp"
#include "orv/core/windows/window_registry.hpp"
#include "orv/pieces/handlers.hpp"
#include "orv/pieces/runtime_access.hpp"
#include "orv/reactive/effect.hpp"
#include "orv/reactive/scope.hpp"

namespace orv_pieces::nav {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
namespace core = orv_core::toolbar;
using orv_reactive::Scope;

namespace {

// The item is registered under this id, and later text and suggestion updates name it to reach the
// same field.
constexpr const char* kSearchId = "orv::search";

// Anything but Unsupported passes, so a capability that is merely Noted counts as available.
bool available(orv_core::Cap cap) { return backend_capability_by_ref(cap) != Support::Unsupported; }

// Tracked, both the binding the signal holds and its text count.
std::string query_text(const NavPageSearch& search, bool tracked) {
  const SharedTextBinding binding = tracked ? search.query.get() : search.query.get_untracked();
  // A signal that holds no binding reads as empty text.
  if (!binding) return {};
  return tracked ? binding->get() : binding->get_untracked();
}

// Serves both the first registration and the rebuild for a new prompt, so the rebuilt field keeps
// its id and action.
core::ToolbarItem search_item(const std::string& text, const std::string& prompt,
                                  const std::vector<std::string>& suggestions, std::uint64_t action) {
  core::ToolbarItem item;
  item.id = kSearchId;
  item.kind = core::SearchFieldKind{text, prompt, suggestions};
  item.action = action;
  return item;
}

// Then what the update raised or put off runs, before the effect goes on.
void send_inline(NodeId nav, tree::NavSearchUpdate update) {
  shell::node_update_props(nav, tree::AnyValue::of(std::move(update)));
}

}  // namespace

// The answer is Toolbar or Inline, never Automatic. Automatic needs both toolbar capabilities,
// while an explicit Toolbar request needs only ToolbarSearch; either falls back to Inline.
SearchPlacement resolve_search_placement(SearchPlacement requested) {
  switch (requested) {
    case SearchPlacement::Automatic:
      return available(orv_core::Cap::Toolbar) && available(orv_core::Cap::ToolbarSearch) ? SearchPlacement::Toolbar
                                                                                          : SearchPlacement::Inline;
    case SearchPlacement::Toolbar:
      return available(orv_core::Cap::ToolbarSearch) ? SearchPlacement::Toolbar : SearchPlacement::Inline;
    case SearchPlacement::Inline: break;
  }
  return SearchPlacement::Inline;
}

tree::NavSearchProps nav_search_props(const NavPageSearch& search) {
  tree::NavSearchProps props;
  // Untracked, so that building the page inside an effect does not make that effect depend on the
  // query, the prompt or the scope.
  orv_reactive::untrack([&] {
    props.query = query_text(search, false);
    if (search.prompt) props.prompt = search.prompt->get_untracked();
    props.scopes = search.scopes;
    // Needs the query filled in above, as the first suggestions are those for the starting text.
    if (search.suggest) props.suggestions = search.suggest(props.query);
    if (search.scope)
      if (const ScopeSource scope = search.scope->get_untracked()) props.scope = (*scope)();
  });
  props.option_a = search.option_a;
  props.option_b = search.option_b;
  // The settled placement is stored, not the requested one; installing reads it back rather than
  // asking the backend again.
  props.placement = std::uint8_t(resolve_search_placement(search.placement));
  return props;
}

// Needs a current reactive scope: the registrations made here are undone by its cleanup.
void nav_search_install(const NavPageSearch& search, NodeId nav, const tree::NavSearchProps& snapshot) {
  const Scope scope = Scope::current();
  const bool in_toolbar = snapshot.placement == std::uint8_t(SearchPlacement::Toolbar);
  // The text last shown, shared with the toolbar action: typed text is stored
  // before the query is set, so the query effect finds it and sends nothing back.
  auto last_text = std::make_shared<std::string>(snapshot.query);
  // The suggestions last shown: a new prompt rebuilds the field with them, not
  // with those of the query the field was created with.
  auto last_suggestions = std::make_shared<std::vector<std::string>>(snapshot.suggestions);
  const core::ToolbarTarget owner{core::ToolbarTarget::Tag::Owner, nav};

  if (in_toolbar) {
    // The action is registered first because the item carries its number.
    const std::uint64_t action = core::register_toolbar_action(
        [last_text, query = search.query, on_submit = search.on_submit](const core::ToolbarEvent& event) {
          if (const auto* changed = std::get_if<core::TextChanged>(&event)) {
            *last_text = changed->text;
            if (const SharedTextBinding binding = query.get_untracked()) binding->set(changed->text);
          } else if (const auto* submitted = std::get_if<core::Submitted>(&event)) {
            if (on_submit) on_submit(submitted->text);
          }
        });
    const std::uint64_t registration =
        core::toolbar_register(owner, {search_item(snapshot.query, snapshot.prompt, snapshot.suggestions, action)});
    scope.on_cleanup([registration] { core::toolbar_unregister(registration); });
    // A prompt that is not computed keeps the snapshot's text, so it gets no effect.
    if (search.prompt && search.prompt->is_computed()) {
      orv_reactive::Effect::create([prompt = *search.prompt, last_text, last_suggestions, action, registration,
                                    last = snapshot.prompt]() mutable {
        std::string now = prompt.get();
        if (now == last) return;
        orv_reactive::untrack([&] {
          // Setting the items replaces the whole field, so the text comes from last_text; using
          // the snapshot would throw away what has been typed since.
          core::toolbar_set_items(registration, {search_item(*last_text, now, *last_suggestions, action)});
        });
        last = std::move(now);
      });
    }
  } else {
    // The window whose toolbar scope is open, as for toolbar items.
    const NodeId window = core::toolbar_scope_window();
    core::register_inline_search(window, nav);
    // The element is the window's search field: what is typed into it
    // arrives as search events on the element itself, and is stored as
    // shown before the query is set, as the toolbar's is.
    orv_core::windows::register_search_field(nav);
    // Undoes both registrations, the inline search and the window's search field, when the scope
    // ends.
    scope.on_cleanup([nav] {
      core::unregister_inline_search(nav);
      orv_core::windows::unregister_search_field(nav);
    });
    bind_node_handler(nav, [last_text, query = search.query, on_submit = search.on_submit](const NativeEvent& event) {
      const auto* text = event.payload_as<std::string>();
      // Events without a text payload stop here, before their kind is looked at.
      if (!text) return;
      if (event.kind == event_kind::toolbar_search_changed) {
        *last_text = *text;
        if (const SharedTextBinding binding = query.get_untracked()) binding->set(*text);
      } else if (event.kind == event_kind::toolbar_search_submitted && on_submit) {
        on_submit(*text);
      }
    });
  }

  // Typing "ab" stores "ab" and sets the query, so this effect finds them equal and sends nothing.
  // If the binding keeps other text than was typed, or the application sets the query itself, the
  // texts differ and the field is corrected.
  orv_reactive::Effect::create([search, last_text, in_toolbar, owner, nav] {
    std::string now = query_text(search, true);
    if (now == *last_text) return;
    orv_reactive::untrack([&] {
      if (in_toolbar)
        core::toolbar_set_item(owner, {kSearchId, core::SetText{now}});
      else
        send_inline(nav, {tree::NavSearchUpdate::Text{now}});
    });
    *last_text = std::move(now);
  });

  if (search.scope) {
    orv_reactive::Effect::create([scope_signal = *search.scope, nav, last = snapshot.scope]() mutable {
      const ScopeSource source = scope_signal.get();
      // The signal has already been read, so the effect stays subscribed and runs again once a
      // source arrives.
      if (!source) return;
      const std::uint64_t now = (*source)();
      if (now == last) return;
      // The scope goes to the nav element in either placement, unlike text and suggestions, which
      // go to the toolbar when the field is there.
      orv_reactive::untrack([&] { send_inline(nav, {tree::NavSearchUpdate::Scope{now}}); });
      last = now;
    });
  }
  if (search.suggest) {
    orv_reactive::Effect::create([search, in_toolbar, owner, nav, last = last_suggestions] {
      // suggest is called tracked, so signals it reads itself also refresh the list, not just the
      // query.
      std::vector<std::string> now = search.suggest(query_text(search, true));
      // An equal list sends nothing, so typing that leaves the suggestions unchanged does not
      // touch the field.
      if (now == *last) return;
      orv_reactive::untrack([&] {
        if (in_toolbar)
          core::toolbar_set_item(owner, {kSearchId, core::SetSuggestions{now}});
        else
          send_inline(nav, {tree::NavSearchUpdate::Suggestions{now, static_cast<std::uint32_t>(now.size())}});
      });
      *last = std::move(now);
    });
  }
}

}  // namespace orv_pieces::nav
