/*
 * Translates key and character events into named reports for a callback, and controls which
 * elements can take the focus. The functions in the keys namespace decide what to report from the
 * event and a small per-element state; the handlers added by orv_attach_keys gather the held
 * modifiers, call them and deliver the outcome. A press stores the name it reported, so that its
 * release can repeat it. Text fields follow a separate path in enable_focus, where a few keys are
 * offered to the backend before the control sees them. The last part switches whole subtrees off
 * and on again by counting the calls.
 */
#include "keys.hpp"

#include <memory>
#include <set>

#include "callbacks.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "text_fields.hpp"
#include "weak_table.hpp"

namespace orv_toolkit_xaml_sys::shim::keys {
namespace {

int32_t modifier_flags(Held held) {
  return (held.shift ? kShift : 0) | (held.control ? kControl : 0) | (held.alt ? kAlt : 0);
}

std::optional<std::string> arrow_or_digit(int32_t code, Held held) {
  static const char* const kArrows[] = {"ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"};
  if (code >= 37 && code <= 40) return kArrows[code - 37];
  // Arrows are reported with modifiers held, but a digit pressed with Control or Alt is left
  // alone.
  if (held.control || held.alt) return std::nullopt;
  if (code >= 48 && code <= 57) return std::string(1, char('0' + code - 48));
  // The second range of digit codes gives the same names as the first: 98 is reported as 2, just
  // like 50.
  if (code >= 96 && code <= 105) return std::string(1, char('0' + code - 96));
  return std::nullopt;
}

}  // namespace

std::string key_name(int32_t code) {
  switch (code) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Escape";
    case 33: return "PageUp";
    case 34: return "PageDown";
    case 35: return "End";
    case 36: return "Home";
    case 37: return "ArrowLeft";
    case 38: return "ArrowUp";
    case 39: return "ArrowRight";
    case 40: return "ArrowDown";
    case 45: return "Insert";
    case 46: return "Delete";
    default: break;
  }
  // 112 gives F1 and 123 gives F12.
  if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
  return {};
}

// Returns the unshifted character of a key, with letters in upper case because their codes equal
// those characters; 0 means the key has none.
char32_t us_layout_char(int32_t code) {
  if (code >= 48 && code <= 57) return char32_t('0' + code - 48);
  if (code >= 65 && code <= 90) return char32_t(code);
  if (code == 32) return U' ';
  static const std::pair<int32_t, char32_t> kPunctuation[] = {
      {186, U';'}, {187, U'='}, {188, U','}, {189, U'-'}, {190, U'.'}, {191, U'/'},
      {192, U'`'}, {219, U'['}, {220, U'\\'}, {221, U']'}, {222, U'\''}};
  for (auto [key, c] : kPunctuation)
    if (key == code) return c;
  return 0;
}

Outcome key_down(OrvKeyState& state, int32_t code, bool repeat, Held held, bool handles, bool captures,
                 LayoutChar layout) {
  // Recorded before any early return, because character() files its text under this code even when
  // the press itself reported nothing.
  state.last_key = code;
  if (!handles) return {};
  const int32_t repeat_bit = repeat ? kRepeat : 0;
  int32_t flags = modifier_flags(held) | repeat_bit;
  // Without keyboard capture only arrows and plain digits are reported; other keys pass on
  // unhandled.
  if (!captures) {
    auto name = arrow_or_digit(code, held);
    if (!name) return {};
    state.down_names[code] = *name;
    return {Report{*name, std::nullopt, flags}, true};
  }
  // Nothing is reported while a Windows shortcut is in use.
  if (held.windows) return {};
  // Marks Control as seen by an element that captures the keyboard; key_up adds the same flag
  // under the same conditions.
  if (held.control) flags |= kCapturedControl;
  if (std::string name = key_name(code); !name.empty()) {
    state.down_names[code] = name;
    return {Report{name, std::nullopt, flags}, true};
  }
  // Control with right Alt is AltGr, which types characters.
  if (!(held.control || held.alt) || (held.control && held.right_alt)) return {};
  // Ordinary typing has already returned, leaving its text to character(), so a letter is not
  // reported twice. What remains are Control and Alt combinations, which are named from the key.
  char32_t c = 0;
  if (code >= 65 && code <= 90) {
    // Letters come from the key code, not from the layout: code 65 gives a, or A with Shift.
    c = held.shift ? char32_t(code) : char32_t(code + 32);
  } else if (layout) {
    c = layout(code);
    // Control characters and DEL are no usable names and are treated like a key without a
    // character.
    if (c < 32 || c == 127) c = 0;
  }
  // The combination is still consumed, but there is nothing to report.
  if (!c) return {std::nullopt, true};
  std::string text = orv::utf8::encode(c);
  state.down_names[code] = text;
  return {Report{text, std::nullopt, flags}, true};
}

Outcome key_up(OrvKeyState& state, int32_t code, Held held, bool captures) {
  // A release is reported only for a press that was, and under the same name, whatever modifiers
  // are held by now. A key pressed while another element had the focus therefore passes through.
  auto found = state.down_names.find(code);
  if (found == state.down_names.end()) return {};
  std::string text = std::move(found->second);
  state.down_names.erase(found);
  int32_t flags = modifier_flags(held) | kRelease;
  if (held.control && captures) flags |= kCapturedControl;
  return {Report{std::move(text), std::nullopt, flags}, true};
}

Outcome character(OrvKeyState& state, char16_t unit, bool repeat, Held held, bool captures) {
  if (!captures) return {};
  char32_t c = unit;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    // The first half of a pair cannot be encoded alone, so it is kept and consumed until the
    // second half arrives.
    state.pending_high_surrogate = unit;
    return {std::nullopt, true};
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    // A second half without a first is swallowed.
    if (!state.pending_high_surrogate) return {std::nullopt, true};
    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    c = 0x10000 + ((char32_t(state.pending_high_surrogate) - 0xD800) << 10) + (unit - 0xDC00);
    state.pending_high_surrogate = 0;
  } else {
    // Any other character ends a pair left half finished, so a later second half cannot join a
    // stale first one.
    state.pending_high_surrogate = 0;
    if (unit < 32 || unit == 127) return {};
  }
  std::string text = orv::utf8::encode(c);
  // Files the typed text under the key that caused it. Shift with key 65 types A, and its release
  // then says A too, even if Shift was let go first.
  if (state.last_key >= 0) state.down_names[state.last_key] = text;
  return {Report{text, text, (held.shift ? kShift : 0) | (repeat ? kRepeat : 0)}, true};
}

}  // namespace orv_toolkit_xaml_sys::shim::keys

namespace orv_toolkit_xaml_sys::shim {
namespace {

// The elements with key handlers, and whether each takes text input.
struct KeyElement {
  // Shared with the event handlers, which hold their own reference to the same state.
  std::shared_ptr<keys::OrvKeyState> state;
  uint64_t ctx = 0;
  OrvXamlKeyQuery captures_keyboard = nullptr;
};
SideTable<KeyElement> key_elements;

keys::Held held_now() {
  uint32_t m = host().loop->driver().held_modifiers();
  return {(m & orv_ui::kModShift) != 0, (m & orv_ui::kModControl) != 0, (m & orv_ui::kModAlt) != 0,
          (m & orv_ui::kModMeta) != 0, (m & orv_ui::kModRightAlt) != 0};
}

// Only ever sets the handled mark, so one made by an earlier handler survives an outcome that did
// not handle the key.
void deliver(const keys::Outcome& outcome, EventArgs& args, uint64_t ctx, OrvXamlKeyCallback on_key) {
  if (outcome.report && on_key)
    on_key(ctx, outcome.report->key.c_str(),
           outcome.report->text ? outcome.report->text->c_str() : nullptr, outcome.report->flags);
  if (outcome.handled) args.handled = true;
}

// A missing query counts as no.
bool ask(OrvXamlKeyQuery query, uint64_t ctx) { return query && query(ctx) != 0; }

void focus_sink_takes_focus(orv_ui::Window& window) {
  OrvHostWindow* main = host().main_record.get();
  // The sink serves its own window; focus in a different window is left where it is.
  if (!main || !main->focus_sink || main->focus_sink->window() != &window) return;
  Element& sink = *main->focus_sink;
  // The sink is a tab stop just for the length of the focus call, so it can take the focus here
  // without being a stop for the Tab key afterwards.
  sink.set(Prop::is_tab_stop, true);
  (void)window.focus(sink);
  sink.set(Prop::is_tab_stop, false);
}

// What the first disabling call switched off.
enum Saved : uint8_t { kSavedEnabled = 1, kSavedTabStop = 2, kSavedHitTest = 4 };

// Counts of disabling calls per element. Handles do not erase them: a child
// whose handle is destroyed may stay in the inert subtree, and restoring the
// subtree must still switch it back on.
struct InertEntry {
  int32_t count = 0;
  uint8_t saved = 0;
};
WeakTable<InertEntry> inert;

// Both walks keep what is still to visit in a list, not a nested call per
// level, so a deep subtree cannot run the thread out of stack. The list
// holds each element alive: a handler of a property switched may change
// the tree.
template <class F>
void each_inert_element(Element& top, F&& visit) {
  std::vector<orv_ui::Ref<Element>> pending{orv_ui::Ref<Element>(&top)};
  while (!pending.empty()) {
    const orv_ui::Ref<Element> e = std::move(pending.back());
    pending.pop_back();
    visit(*e);
    // A control is inert as a whole; its parts are its own.
    if (e->has(orv_ui::kControl)) continue;
    const auto children = e->children();
    // Pushed in reverse because the list is emptied from its end, so children are visited first to
    // last.
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
}

void disable(Element& top) {
  each_inert_element(top, [&top](Element& e) {
    InertEntry* entry = &inert[&e];
    // Only the first call changes properties; further ones just count. Two overlapping disabled
    // scopes therefore need two restores before an element comes back on.
    if (entry->count++ != 0) return;
    if (e.has(orv_ui::kControl)) {
      // The saved bits record just what was on. A control already disabled for another reason gets
      // no bit, and restore leaves it disabled.
      if (e.get_bool(Prop::is_enabled)) {
        e.set(Prop::is_enabled, false);
        entry->saved |= kSavedEnabled;
      }
    } else if (e.get_bool(Prop::is_tab_stop)) {
      e.set(Prop::is_tab_stop, false);
      entry->saved |= kSavedTabStop;
    }
    // Hit testing is switched off on the top element alone, not on each descendant.
    if (&e == &top && e.get_bool(Prop::is_hit_test_visible)) {
      e.set(Prop::is_hit_test_visible, false);
      entry->saved |= kSavedHitTest;
    }
  });
}

void restore(Element& top) {
  each_inert_element(top, [](Element& e) {
    // An element added to the subtree after it was disabled has no entry and is skipped.
    InertEntry* entry = inert.find(&e);
    if (!entry || --entry->count != 0) return;
    // Copied out before the erase, after which the entry must not be touched. Erasing first also
    // means that handlers run by the property changes find the element no longer counted.
    const uint8_t saved = entry->saved;
    inert.erase(&e);
    if (saved & kSavedEnabled) e.set(Prop::is_enabled, true);
    if (saved & kSavedTabStop) e.set(Prop::is_tab_stop, true);
    if (saved & kSavedHitTest) e.set(Prop::is_hit_test_visible, true);
  });
}

}  // namespace

void purge_dead_inert_entries() { inert.sweep(); }

std::size_t inert_entries() { return inert.size(); }

void orv_attach_keys(ElementHandle* handle, uint64_t ctx, OrvXamlKeyQuery handles_keys,
                     OrvXamlKeyQuery captures_keyboard, OrvXamlKeyCallback on_key) {
  Element* e = element_of(handle);
  if (!e) return;
  auto state = std::make_shared<keys::OrvKeyState>();
  // Lets focus_takes_text ask the same question later, outside any key event.
  key_elements[e] = {state, ctx, captures_keyboard};
  e->add_handler(Event::key_down, [=](Element&, EventArgs& args) {
    const orv_ui::KeyData& key = args.key();
    const int32_t code = int32_t(key.key);
    // Needed here as well as in key_down, which is not reached when the element declines keys;
    // text typed after this press must still be filed under the right code.
    state->last_key = code;
    if (!ask(handles_keys, ctx)) return;
    deliver(keys::key_down(*state, code, key.repeat, held_now(), true, ask(captures_keyboard, ctx)),
            args, ctx, on_key);
  });
  e->add_handler(Event::key_up, [=](Element&, EventArgs& args) {
    const int32_t code = int32_t(args.key().key);
    // The handles_keys query is not asked again, so a reported press gets its release even if the
    // answer has changed since.
    deliver(keys::key_up(*state, code, held_now(), ask(captures_keyboard, ctx)), args, ctx, on_key);
  });
  e->add_handler(Event::character_received, [=](Element&, EventArgs& args) {
    auto* data = std::get_if<orv_ui::CharacterData>(&args.payload);
    if (!data || !ask(captures_keyboard, ctx)) return;
    deliver(keys::character(*state, data->unit, data->repeat, held_now(), true), args, ctx, on_key);
  });
  e->add_handler(Event::lost_focus, [=](Element& self, EventArgs& args) {
    // A loss of focus raised by a descendant is ignored. When the element itself loses it, the
    // releases may go elsewhere, and names kept from now would belong to no press.
    if (args.original_source == &self) state->down_names.clear();
  });
}

bool focus_takes_text(const orv_ui::Window& window) {
  // With the Windows key held a press is a shortcut, not text.
  if (held_now().windows) return false;
  // Walks from the focused element up to the root, since an ancestor with key handlers also
  // receives what its descendants are sent.
  for (const Element* at = window.focused(); at; at = at->parent())
    if (KeyElement* keyed = key_elements.find(at); keyed && ask(keyed->captures_keyboard, keyed->ctx)) return true;
  return false;
}

void set_focusable(ElementHandle* handle, uint64_t ctx, OrvXamlKeyQuery handles_keys,
                   OrvXamlKeyQuery captures_keyboard, OrvXamlKeyCallback on_key,
                   OrvXamlIntCallback on_focus) {
  Element* e = element_of(handle);
  if (!e) return;
  make_hit_testable(*e);
  // A control has its own keyboard handling, so it just becomes a tab stop and gets none of the
  // handlers below.
  if (e->has(orv_ui::kControl)) {
    e->set(Prop::is_tab_stop, true);
    return;
  }
  // A second call would add the handlers again and report each key twice.
  if (key_elements.find(e)) return;
  e->set(Prop::is_tab_stop, true);
  orv_attach_keys(handle, ctx, handles_keys, captures_keyboard, on_key);
  e->add_handler(
      Event::pointer_pressed,
      [](Element& self, EventArgs& args) {
        const orv_ui::PointerData& p = args.pointer();
        // Touch and pen count as primary whatever their buttons; a mouse needs the lowest button
        // bit.
        bool primary = p.device != orv_ui::PointerDevice::mouse || (p.buttons & 1);
        if (!primary || !self.window()) return;
        // A focusable control on the way takes the focus itself.
        for (Element* at = args.original_source; at && at != &self; at = at->parent())
          if (at->has(orv_ui::kControl) && at->get_bool(Prop::is_tab_stop) &&
              at->get_bool(Prop::is_enabled))
            return;
        (void)self.window()->focus(self, orv_ui::FocusState::pointer);
      },
      true);
  e->add_handler(Event::got_focus, [=](Element& self, EventArgs& args) {
    if (args.original_source == &self && on_focus) on_focus(ctx, 1);
  });
  e->add_handler(Event::lost_focus, [=](Element& self, EventArgs& args) {
    if (args.original_source == &self && on_focus) on_focus(ctx, 0);
  });
}

void enable_focus(ElementHandle* handle, uint64_t ctx, OrvXamlIntCallback on_focus) {
  Element* e = element_of(handle);
  if (!e) return;
  // The old control of a rebuilt field may still raise events: it stays silent.
  auto reports = [reporting = field_reporting_flag(handle)] { return !reporting || *reporting; };
  // The callback receives 1 when the focus arrives, 0 when it leaves and, for text and password
  // boxes, 2 for Enter.
  if (on_focus) {
    e->add_handler(Event::got_focus, [=](Element&, EventArgs&) {
      if (reports()) on_focus(ctx, 1);
    });
    e->add_handler(Event::lost_focus, [=](Element&, EventArgs&) {
      if (reports()) on_focus(ctx, 0);
    });
  }
  if (e->kind() != orv_ui::Kind::text_box && e->kind() != orv_ui::Kind::password_box) return;
  // Enter submits the field; the text box still sees the key.
  e->add_handler(Event::key_down, [=](Element&, EventArgs& args) {
    if (args.key().key == 13 && on_focus && reports()) on_focus(ctx, 2);
  });
  // Escape and the vertical arrows go to the framework first; the releases
  // of exactly the presses it consumed follow them.
  auto consumed = std::make_shared<std::set<int32_t>>();
  auto field_key_name = [](int32_t code) -> const char* {
    return code == 27 ? "Escape" : code == 38 ? "ArrowUp" : code == 40 ? "ArrowDown" : nullptr;
  };
  e->add_handler(Event::preview_key_down, [=](Element&, EventArgs& args) {
    // Looked up at each event, so a callback registered after the field was made still takes
    // effect.
    OrvXamlFieldKeyCallback field_key = callbacks().field_key;
    const int32_t code = int32_t(args.key().key);
    const char* name = field_key_name(code);
    if (!field_key || !name || !reports()) return;
    int32_t flags = keys::modifier_flags(held_now()) | (args.key().repeat ? keys::kRepeat : 0);
    if (field_key(ctx, name, flags) != 0) {
      // Only a press the callback accepted is remembered. A refused one stays unhandled and
      // reaches the text box as usual, along with its release.
      consumed->insert(code);
      args.handled = true;
    }
  });
  e->add_handler(Event::preview_key_up, [=](Element&, EventArgs& args) {
    OrvXamlFieldKeyCallback field_key = callbacks().field_key;
    const int32_t code = int32_t(args.key().key);
    // The erase doubles as the test: 0 means that this press was not consumed, so its release is
    // not either. It comes last in the condition, so that a silent field does not lose its record.
    if (!field_key || !reports() || consumed->erase(code) == 0) return;
    if (const char* name = field_key_name(code)) field_key(ctx, name, keys::modifier_flags(held_now()) | keys::kRelease);
    args.handled = true;
  });
  e->add_handler(Event::lost_focus, [=](Element&, EventArgs&) {
    // A release after the focus has left goes elsewhere, so the waiting ones are dropped.
    if (reports()) consumed->clear();
  });
}

void set_tab_scope(ElementHandle* handle, int32_t enabled) {
  Element* e = element_of(handle);
  if (!e) return;
  // Counts outlive the handles, so entries of elements that no longer exist are swept out on each
  // change of scope.
  purge_dead_inert_entries();
  if (enabled) {
    // Undoes one earlier disabling call; on a subtree that was not disabled it finds no entries
    // and does nothing.
    restore(*e);
    return;
  }
  if (orv_ui::Window* window = e->window()) {
    for (Element* at = window->focused(); at; at = at->parent())
      if (at == e) {
        // Moves the focus out before the subtree is switched off, so it is not left on an element
        // about to become inert.
        focus_sink_takes_focus(*window);
        break;
      }
  }
  disable(*e);
}

void set_modal(ElementHandle* handle, int32_t modal) {
  if (Element* e = element_of(handle)) e->set(Prop::is_modal, modal != 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
