#include "orv/ui/element.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <fmt/format.h>

#include "orv/base/panic.hpp"
#include "orv/base/utf8.hpp"
#include "orv/ui/failure.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/resources.hpp"
#include "orv/ui/settings.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "damage.hpp"
#include "flow_direction.hpp"
#include "layout_pass.hpp"
#include "tree_walk.hpp"
#include "z_order.hpp"

namespace orv_ui {
namespace {

HandlerToken next_token() {
  static HandlerToken token = 0;
  return ++token;
}

// Kind-specific defaults under the style layer, built once per kind so
// reads can return references.
std::optional<Value> build_kind_default(Kind kind, Prop prop) {
  std::uint32_t caps = capabilities_of(kind);
  if (kind == Kind::button || kind == Kind::toggle_button || kind == Kind::combo_box || kind == Kind::expander) {
    switch (prop) {
      case Prop::background: return ThemeKey{"ButtonBackground"};
      case Prop::border_brush: return ThemeKey{"ButtonBorderBrush"};
      case Prop::foreground: return ThemeKey{"ButtonForeground"};
      case Prop::border_thickness: return Thickness::uniform(metrics::kControlBorder);
      case Prop::corner_radius: return CornerRadius::uniform(metrics::kButtonCornerRadius);
      case Prop::padding: return metrics::kButtonPadding;
      case Prop::min_height: return metrics::kButtonMinHeight;
      case Prop::horizontal_alignment: return enum_value(HorizontalAlignment::left);
      case Prop::vertical_alignment: return enum_value(VerticalAlignment::center);
      default: break;
    }
  }
  if (kind == Kind::radio_button) {
    if (prop == Prop::padding) return Thickness{28, 6, 0, 6};  // beside the circle
    if (prop == Prop::foreground) return ThemeKey{"TextFillColorPrimaryBrush"};
  }
  if (caps & kEditable) {
    switch (prop) {
      case Prop::background: return ThemeKey{"CardBackgroundFillColorDefaultBrush"};
      case Prop::border_brush: return ThemeKey{"ButtonBorderBrush"};
      case Prop::foreground: return ThemeKey{"TextFillColorPrimaryBrush"};
      case Prop::border_thickness: return Thickness::uniform(metrics::kControlBorder);
      case Prop::corner_radius: return CornerRadius::uniform(metrics::kButtonCornerRadius);
      case Prop::padding: return metrics::kTextBoxPadding;
      case Prop::min_height: return metrics::kButtonMinHeight;
      default: break;
    }
  }
  // Indicators take no keys, so Tab passes them by.
  if ((caps & kControl) && prop == Prop::is_tab_stop)
    return kind != Kind::progress_ring && kind != Kind::progress_bar;
  return std::nullopt;
}

using KindDefaults = std::array<std::array<std::optional<Value>, kPropCount>, kKindCount>;

const Value* kind_default(Kind kind, Prop prop) {
  static const KindDefaults* table = [] {
    auto* t = new KindDefaults;
    for (std::size_t k = 0; k < kKindCount; ++k)
      for (std::size_t p = 0; p < kPropCount; ++p)
        (*t)[k][p] = build_kind_default(static_cast<Kind>(k), static_cast<Prop>(p));
    return t;
  }();
  const auto& v = (*table)[static_cast<std::size_t>(kind)][static_cast<std::size_t>(prop)];
  return v ? &*v : nullptr;
}

}  // namespace

Element::Element(Kind kind) : kind_(kind), capabilities_(capabilities_of(kind)) {}

Element::~Element() {
  // A chain of only children would otherwise free itself one nested call
  // per level: the children that this one alone holds give up theirs to a
  // list first, so each is freed with its children already gone.
  std::vector<Ref<Element>> pending = std::move(children_);
  while (!pending.empty()) {
    Ref<Element> child = std::move(pending.back());
    pending.pop_back();
    if (!child) continue;  // taken over from a child freed before
    child->parent_ = nullptr;
    if (child->ref_count() == 1)
      for (Ref<Element>& grandchild : child->children_) pending.push_back(std::move(grandchild));
  }
}

std::expected<Ref<Element>, UiError> Element::create(Kind kind) {
  std::string call = fmt::format("{}.new", kind_name(kind));
  if (should_fail(call)) return std::unexpected(UiError{kFailure, call + " failed"});
  return Ref<Element>(new Element(kind));
}

Ref<Element> Element::make(Kind kind) {
  auto element = create(kind);
  if (!element) orv::panic(element.error().message);
  return *element;
}

// --- Tree -------------------------------------------------------------------

// A child that arrives or leaves is laid out with its ancestors only as far
// as sizes change; where boxes change is repainted after layout, where the
// child drew before it leaves, as it leaves.
void Element::attach(Element& child) {
  child.parent_ = this;
  if (window_) window_->connect(child);
  invalidate_child_list();
  schedule_measure();
}

void Element::detach(Element& child) {
  child.parent_ = nullptr;
  if (child.window_) child.window_->disconnect(child, this);
  invalidate_child_list();
  schedule_measure();
}

void Element::set_window(Window* window) {
  walk(*this, [window](Element& e) { e.window_ = window; });
}

std::expected<void, UiError> Element::append_child(const Ref<Element>& child) {
  return insert_child(children_.size(), child);
}

std::expected<void, UiError> Element::refuse_child(const Ref<Element>& child) const {
  if (!child) return std::unexpected(UiError{kInvalidArgument, "child is null"});
  if (child->parent_ || child->window_)
    return std::unexpected(UiError{kInvalidOperation, "element is already the child of another element"});
  for (const Element* e = this; e; e = e->parent_)
    if (e == child.get()) return std::unexpected(UiError{kInvalidArgument, "element cannot contain itself"});
  return {};
}

std::expected<void, UiError> Element::insert_child(std::size_t index, const Ref<Element>& child) {
  if (!has(kPanel)) return std::unexpected(UiError{kInvalidOperation, "element has no children collection"});
  if (auto refused = refuse_child(child); !refused) return refused;
  if (index > children_.size()) return std::unexpected(UiError{kOutOfBounds, "child index out of range"});
  invalidate_child_list();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  attach(*child);
  return {};
}

std::expected<void, UiError> Element::insert_children(std::size_t index, std::span<const Ref<Element>> children) {
  if (!has(kPanel)) return std::unexpected(UiError{kInvalidOperation, "element has no children collection"});
  std::unordered_set<const Element*> taken;
  for (const Ref<Element>& child : children) {
    if (auto refused = refuse_child(child); !refused) return refused;
    // A child given twice would be the child of this element by its second.
    if (!taken.insert(child.get()).second)
      return std::unexpected(UiError{kInvalidOperation, "element is already the child of another element"});
  }
  if (index > children_.size()) return std::unexpected(UiError{kOutOfBounds, "child index out of range"});
  invalidate_child_list();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), children.begin(), children.end());
  for (const Ref<Element>& child : children) attach(*child);
  return {};
}

std::expected<void, UiError> Element::remove_children(std::size_t first, std::size_t count) {
  if (first > children_.size() || count > children_.size() - first)
    return std::unexpected(UiError{kOutOfBounds, "child index out of range"});
  // The children leave from the end of the list, so that each is still in
  // the tree until its turn, as one at a time: a handler that hears of one
  // leaving (a list closing with its box) may close the window, which then
  // clears those still to go with the rest of its tree.
  const auto begin = children_.begin() + static_cast<std::ptrdiff_t>(first);
  const std::vector<Ref<Element>> leaving(begin, begin + static_cast<std::ptrdiff_t>(count));
  std::rotate(begin, begin + static_cast<std::ptrdiff_t>(count), children_.end());
  for (auto child = leaving.rbegin(); child != leaving.rend(); ++child) {
    // Found at the end unless a handler changed the list; gone if it took it.
    auto at = !children_.empty() && children_.back() == *child ? children_.end() - 1
                                                               : std::find(children_.begin(), children_.end(), *child);
    if (at == children_.end()) continue;
    (*child)->invalidate_appearance();
    children_.erase(at);
    detach(**child);
  }
  return {};
}

std::expected<void, UiError> Element::remove_child_at(std::size_t index) {
  if (index >= children_.size()) return std::unexpected(UiError{kOutOfBounds, "child index out of range"});
  Ref<Element> child = children_[index];
  child->invalidate_appearance();
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  detach(*child);
  return {};
}

bool Element::remove_child(const Element& child) {
  auto it = std::find(children_.begin(), children_.end(), &child);
  if (it == children_.end()) return false;
  (void)remove_child_at(static_cast<std::size_t>(it - children_.begin()));
  return true;
}

std::expected<void, UiError> Element::set_child(const Ref<Element>& child) {
  if (!has(kDecorator)) return std::unexpected(UiError{kInvalidOperation, "element holds no single child"});
  if (child && child.get() == this->child()) return {};
  if (child && (child->parent_ || child->window_))
    return std::unexpected(UiError{kInvalidOperation, "element is already the child of another element"});
  for (const Element* e = this; child && e; e = e->parent_)
    if (e == child.get()) return std::unexpected(UiError{kInvalidArgument, "element cannot contain itself"});
  if (!children_.empty()) (void)remove_child_at(0);
  if (child) {
    invalidate_child_list();
    children_.push_back(child);
    attach(*child);
  }
  return {};
}

// --- Properties -------------------------------------------------------------

Element::PropertyEntry* Element::entry(Prop prop) {
  if (!stored_[static_cast<std::size_t>(prop)]) return nullptr;
  for (auto& e : properties_)
    if (e.prop == prop) return &e;
  return nullptr;
}

const Element::PropertyEntry* Element::entry(Prop prop) const {
  return const_cast<Element*>(this)->entry(prop);
}

const Value& Element::raw(Prop prop) const {
  if (const PropertyEntry* e = entry(prop)) {
    if (e->animated) return *e->animated;
    if (e->local) return *e->local;
  }
  if (style_)
    for (const auto& [p, v] : style_->setters)
      if (p == prop) return v;
  if (prop == Prop::foreground && kind_ == Kind::toggle_button && get_bool(Prop::is_checked)) {
    // Checked, it is drawn on the accent: its content takes the accent's text colour.
    static const Value on_accent = ThemeKey{"AccentButtonForeground"};
    return on_accent;
  }
  if (const Value* v = kind_default(kind_, prop)) return *v;
  const PropertyMeta& m = meta(prop);
  if ((m.affects & kInherits) && parent_) return parent_->raw(prop);
  return m.default_value;
}

// Radio buttons of one name form a group within one tree (a window's
// content): checking one unchecks the others.
void Element::uncheck_group() {
  Element* top = this;
  while (top->parent_) top = top->parent_;
  std::string group = get_string(Prop::group_name);
  std::vector<Ref<Element>> others;
  walk(*top, [&](Element& e) {
    if (&e != this && e.kind_ == Kind::radio_button && e.get_string(Prop::group_name) == group &&
        e.get_bool(Prop::is_checked))
      others.emplace_back(&e);
  });
  for (const auto& other : others) other->set(Prop::is_checked, false);
}

void Element::coerce(Prop prop, Value& value) const {
  // Every string is held as the platform converts it: what is shown and
  // reported is UTF-8, and no edit can join stray bytes into a character.
  if (auto* string = std::get_if<std::string>(&value)) orv::utf8::make_valid(*string);
  auto* text = prop == Prop::text ? std::get_if<std::string>(&value) : nullptr;
  if (text && kind_ == Kind::text_box && get_bool(Prop::accepts_return)) {
    // A multi-line box keeps one carriage return per line break, so a
    // carriage return and line feed pair reads back as one break, not two,
    // and no edit beside a break can join two breaks into such a pair.
    std::size_t kept = 0;
    bool after_return = false;
    for (std::size_t i = 0; i < text->size(); ++i) {
      const char c = (*text)[i];
      if (c != '\n' || !after_return) (*text)[kept++] = c == '\n' ? '\r' : c;
      after_return = c == '\r';
    }
    text->resize(kept);
    return;
  }
  auto* v = std::get_if<double>(&value);
  if (!has(kRange) || !v) return;
  // A bound that is no finite number would carry NaN or an infinity into
  // every value set, stepped or drawn from it: as the platform's range
  // refuses such a bound, the range keeps the one it had.
  if (prop == Prop::minimum || prop == Prop::maximum) {
    if (!std::isfinite(*v)) *v = get_double(prop);
    return;
  }
  if (prop != Prop::range_value) return;
  double lo = get_double(Prop::minimum), hi = std::max(lo, get_double(Prop::maximum));
  if (std::isnan(*v)) *v = lo;
  *v = std::clamp(*v, lo, hi);
}

template <class Write>
void Element::change(Prop prop, Write&& write) {
  Value before = raw(prop);
  // A theme's resources may place the subtree elsewhere (a transform, a
  // shadow), the reading direction moves the glyphs of narrow controls to
  // the box's other side, and an expander or a split view that closes hides
  // its content or pane: where they drew is known only before the change.
  if (prop == Prop::requested_theme || prop == Prop::flow_direction ||
      (prop == Prop::is_expanded && kind_ == Kind::expander) ||
      (prop == Prop::is_pane_open && kind_ == Kind::split_view))
    invalidate_appearance();
  write();
  notify(prop, std::move(before));
}

// Both values move into the change event: a long text is not copied for it.
void Element::notify(Prop prop, Value before) {
  Value after = raw(prop);
  if (same_value(before, after)) return;
  Ref<Element> keep_alive(this);
  forget_drawn_bounds(*this);
  // Values its descendants take from the theme's resources may change.
  if (prop == Prop::requested_theme) walk(*this, [](Element& d) { d.layout_.drawn_known = false; });
  // The window's background follows its content's theme, also where the
  // content draws nothing (collapsed).
  if (prop == Prop::requested_theme && window_ && window_->content() == this) window_->invalidate_render();
  if (prop == Prop::text || prop == Prop::selection_start || prop == Prop::selection_end) caret_column_.reset();
  if (prop == Prop::is_modal && window_) window_->note_modal(*this);
  const PropertyMeta& m = meta(prop);
  if (prop == Prop::stroke_thickness)
    if (auto* thickness = std::get_if<double>(&before)) invalidate_stroke(*this, *thickness);
  if (m.affects & kAffectsMeasure) {
    invalidate_measure();
    // What descendants inherit, or the theme they resolve their values in,
    // may change their sizes too.
    if ((m.affects & kInherits) || prop == Prop::requested_theme)
      for (const auto& child : children_) walk(*child, [](Element& d) { d.layout_.measure_due = true; });
    if (parent_ && lays_out_parent(prop)) parent_->schedule_measure();
  }
  else if (m.affects & kAffectsRender) moves_pixels(prop) ? invalidate_render() : invalidate_appearance();
  // The range's value follows a changed minimum or maximum.
  if (has(kRange) && (prop == Prop::minimum || prop == Prop::maximum)) {
    if (PropertyEntry* e = entry(Prop::range_value); e && e->local) set(Prop::range_value, *e->local);
  }
  std::vector<std::shared_ptr<PropertyCallback>> callbacks;
  for (const auto& c : callbacks_)
    if (c.prop == prop) callbacks.push_back(c.callback);
  for (const auto& c : callbacks) (*c)(*this, prop);

  std::optional<Event> event = m.changed_event;
  if (prop == Prop::is_checked && has(kToggle)) {
    // A check box's unset state is no value at all.
    auto* on = std::get_if<bool>(&after);
    if (kind_ == Kind::toggle_switch) event = Event::toggled;
    else event = !on ? Event::indeterminate : *on ? Event::checked : Event::unchecked;
  }
  if (prop == Prop::text && has(kEditable)) event = Event::text_changed;
  // A text the program writes puts the caret after it, before anyone hears
  // of the change; an edit places its own.
  if (prop == Prop::text && !editing_ && (has(kEditable) || (kind_ == Kind::combo_box && get_bool(Prop::is_editable)))) {
    const std::size_t end = orv::utf8::utf16_length(get_string(Prop::text));
    select_text(end, end);
  }
  if (prop == Prop::is_checked && kind_ == Kind::radio_button && get_bool(Prop::is_checked)) uncheck_group();
  // A selection the program makes while the list shows takes the mark along,
  // so Enter keeps it rather than choosing the row marked before.
  if (prop == Prop::selected_index && kind_ == Kind::combo_box) set(Prop::highlighted_index, std::int64_t{-1});
  if (prop == Prop::is_open && kind_ == Kind::popup)
    event = std::get<bool>(after) ? Event::opened : Event::closed;
  if (prop == Prop::range_value && !has(kRange)) event.reset();
  if (event) {
    EventArgs args{*event, this, false, ValueChangeData{prop, std::move(before), std::move(after)}};
    invoke_handlers(args);
  }
}

void Element::write_layer(Prop prop, std::optional<Value> PropertyEntry::*layer, std::optional<Value> value) {
  if (value) coerce(prop, *value);
  change(prop, [&] {
    PropertyEntry* e = entry(prop);
    if (!e && !value) return;
    if (!e) {
      e = &properties_.emplace_back(PropertyEntry{prop, std::nullopt, std::nullopt});
      stored_.set(static_cast<std::size_t>(prop));
    }
    e->*layer = std::move(value);
  });
}

void Element::set(Prop prop, Value value) { write_layer(prop, &PropertyEntry::local, std::move(value)); }
void Element::clear(Prop prop) { write_layer(prop, &PropertyEntry::local, std::nullopt); }
void Element::set_animated(Prop prop, Value value) { write_layer(prop, &PropertyEntry::animated, std::move(value)); }
void Element::clear_animated(Prop prop) { write_layer(prop, &PropertyEntry::animated, std::nullopt); }

bool Element::has_local(Prop prop) const {
  const PropertyEntry* e = entry(prop);
  return e && e->local;
}

void Element::set_style(StyleRef style) {
  std::vector<std::pair<Prop, Value>> before;
  for (const auto* s : {style_.get(), style.get()})
    if (s)
      for (const auto& [p, v] : s->setters)
        if (std::none_of(before.begin(), before.end(), [&](const auto& b) { return b.first == p; }))
          before.emplace_back(p, raw(p));
  // As `change` does: a style's theme switch repaints where the subtree drew before it.
  if (std::ranges::any_of(before, [](const auto& b) { return b.first == Prop::requested_theme; }))
    invalidate_appearance();
  style_ = std::move(style);
  for (auto& [p, v] : before) notify(p, std::move(v));
}

Value Element::resolve(const ThemeKey& key, Prop prop) const {
  auto found = application_resources().lookup(key.key, theme_name(actual_theme()));
  return found ? *found : meta(prop).default_value;
}

Value Element::get(Prop prop) const {
  const Value& v = raw(prop);
  if (auto* key = std::get_if<ThemeKey>(&v)) return resolve(*key, prop);
  return v;
}

// Reads a value of the common kinds without copying it; theme references
// are resolved (and copied) only where one is set.
template <class F>
auto Element::visit_value(Prop prop, F&& f) const {
  const Value& v = raw(prop);
  if (auto* key = std::get_if<ThemeKey>(&v)) return f(resolve(*key, prop));
  return f(v);
}

double Element::get_double(Prop prop) const {
  return visit_value(prop, [](const Value& v) {
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return 0.0;
  });
}

bool Element::get_bool(Prop prop) const {
  return visit_value(prop, [](const Value& v) {
    auto* b = std::get_if<bool>(&v);
    return b && *b;
  });
}

std::int64_t Element::get_int(Prop prop) const {
  return visit_value(prop, [](const Value& v) -> std::int64_t {
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    return 0;
  });
}

std::string Element::get_string(Prop prop) const {
  return visit_value(prop, [](const Value& v) {
    auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string{};
  });
}

BrushRef Element::get_brush(Prop prop) const {
  return visit_value(prop, [](const Value& v) -> BrushRef {
    if (auto* b = std::get_if<BrushRef>(&v)) return *b;
    if (auto* c = std::get_if<Color>(&v)) return solid(*c);
    return {};
  });
}

Color Element::get_color(Prop prop) const {
  BrushRef brush = get_brush(prop);
  if (brush)
    if (auto* s = std::get_if<SolidBrush>(brush.get())) return s->color;
  return kTransparent;
}

Thickness Element::get_thickness(Prop prop) const {
  return visit_value(prop, [](const Value& v) {
    auto* t = std::get_if<Thickness>(&v);
    return t ? *t : Thickness{};
  });
}

CornerRadius Element::get_corner_radius(Prop prop) const {
  return visit_value(prop, [](const Value& v) {
    auto* c = std::get_if<CornerRadius>(&v);
    return c ? *c : CornerRadius{};
  });
}

HandlerToken Element::add_property_callback(Prop prop, PropertyCallback callback) {
  HandlerToken token = next_token();
  callbacks_.push_back({token, prop, std::make_shared<PropertyCallback>(std::move(callback))});
  return token;
}

void Element::remove_property_callback(HandlerToken token) {
  std::erase_if(callbacks_, [&](const CallbackEntry& c) { return c.token == token; });
}

Theme Element::actual_theme() const {
  for (const Element* e = this; e; e = e->parent_) {
    auto theme = static_cast<Theme>(e->get_int(Prop::requested_theme));
    if (theme != Theme::inherit) return theme;
  }
  return system_settings().dark ? Theme::dark : Theme::light;
}

bool Element::is_enabled_in_tree() const {
  for (const Element* e = this; e; e = e->parent_)
    if (e->has(kControl) && !e->get_bool(Prop::is_enabled)) return false;
  return get_bool(Prop::is_enabled);
}

bool closed_container_hides(const Element& container, const Element& e) {
  if (container.kind() == Kind::expander) return !container.get_bool(Prop::is_expanded);
  // Its children are the content, then the pane.
  if (container.kind() == Kind::split_view && !container.get_bool(Prop::is_pane_open)) {
    const auto children = container.children();
    return children.size() > 1 && children[1].get() == &e;
  }
  return false;
}

namespace {

bool is_closed_popup(const Element& e) { return e.kind() == Kind::popup && !e.get_bool(Prop::is_open); }

}  // namespace

bool in_closed_popup(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (is_closed_popup(*a)) return true;
  return false;
}

bool shows_anywhere(const Element& e) {
  for (const Element* a = &e; a; a = a->parent())
    if (is_collapsed(*a) || is_closed_popup(*a)) return false;
  return true;
}

bool Element::is_shown_in_tree() const {
  for (const Element* e = this; e; e = e->parent_)
    if (is_collapsed(*e)) return false;
  return true;
}

// --- Events -----------------------------------------------------------------

HandlerToken Element::add_handler(Event event, EventHandler handler, bool handled_too) {
  HandlerToken token = next_token();
  handlers_.push_back({token, event, handled_too, std::make_shared<EventHandler>(std::move(handler))});
  return token;
}

void Element::remove_handler(HandlerToken token) {
  std::erase_if(handlers_, [&](const HandlerEntry& h) { return h.token == token; });
}

void Element::invoke_handlers(EventArgs& args) {
  // A copy, so handlers may add or remove handlers while this runs.
  std::vector<std::pair<bool, std::shared_ptr<EventHandler>>> matching;
  for (const auto& h : handlers_)
    if (h.event == args.event) matching.emplace_back(h.handled_too, h.handler);
  Ref<Element> keep_alive(this);
  for (auto& [handled_too, handler] : matching)
    if (!args.handled || handled_too) (*handler)(*this, args);
}

// --- Text, grid and scrolling -------------------------------------------------

void Element::set_runs(std::vector<TextRun> runs) {
  for (TextRun& run : runs) orv::utf8::make_valid(run.text);
  if (std::ranges::equal(runs, this->runs())) return;
  runs_ = std::make_shared<std::vector<TextRun>>(std::move(runs));
  invalidate_measure();
}

void Element::append_run(TextRun run) {
  orv::utf8::make_valid(run.text);
  if (!runs_ || runs_.use_count() > 1) {
    const std::span<const TextRun> held = runs();
    runs_ = std::make_shared<std::vector<TextRun>>(held.begin(), held.end());
  }
  runs_->push_back(std::move(run));
  invalidate_measure();
}

void Element::set_highlighters(std::vector<TextHighlighter> highlighters) {
  if (highlighters == highlighters_) return;
  highlighters_ = std::move(highlighters);
  invalidate_render();
}

void Element::edit_text(std::string text, std::size_t caret) {
  struct Editing {
    bool& flag;
    bool was = std::exchange(flag, true);
    ~Editing() { flag = was; }
  } editing{editing_};
  set(Prop::text, std::move(text));
  // A TextChanged handler may have written a shorter text meanwhile.
  caret = std::min(caret, orv::utf8::utf16_length(get_string(Prop::text)));
  select_text(caret, caret);
}

void Element::select_text(std::size_t anchor, std::size_t active) {
  auto a = static_cast<std::int64_t>(anchor), b = static_cast<std::int64_t>(active);
  if (get_int(Prop::selection_start) == a && get_int(Prop::selection_end) == b) return;
  set(Prop::selection_start, a);
  set(Prop::selection_end, b);
  // A combo box's SelectionChanged tells of its chosen item, as the
  // platform's does: the caret in its typed text raises none.
  if (kind_ == Kind::combo_box) return;
  EventArgs args{Event::selection_changed, this, false, {}};
  invoke_handlers(args);
}

ResourceDictionary& Element::resources() {
  if (!resources_) resources_ = std::make_unique<ResourceDictionary>();
  invalidate_render();
  return *resources_;
}

const TextLayout& Element::text_layout(double max_width) const {
  TextStyle style;
  style.font_family = get_string(Prop::font_family);
  style.font_size = get_double(Prop::font_size) * system_settings().text_scale;
  style.weight = static_cast<int>(get_int(Prop::font_weight));
  style.bold = style.weight >= 600;
  style.typography = get_int(Prop::typography);
  style.italic = get_bool(Prop::font_italic);
  BrushRef fg = get_brush(Prop::foreground);
  style.foreground = get_color(Prop::foreground);
  if (!fg) style.foreground = kBlack;
  style.wrapping = get_enum<TextWrapping>(Prop::text_wrapping);
  style.trimming = get_enum<TextTrimming>(Prop::text_trimming);
  style.alignment = get_enum<TextAlignment>(Prop::text_alignment);
  style.direction = get_enum<FlowDirection>(Prop::flow_direction);
  style.max_lines = static_cast<int>(get_int(Prop::max_lines));
  style.character_spacing = get_double(Prop::character_spacing);
  style.line_height = get_double(Prop::line_height);
  // Runs without links are laid out as they are, shared rather than copied.
  const std::span<const TextRun> held = this->runs();
  if (!held.empty() && std::ranges::none_of(held, [](const TextRun& run) { return run.link >= 0; })) {
    // The layout it replaces lends the paragraphs an edit left alone.
    if (!text_cache_ || !text_cache_->built_from(held, style, max_width))
      text_cache_ = std::make_unique<TextLayout>(SharedRuns(runs_), std::move(style), max_width, kTextBlockBytes,
                                                 text_cache_.get());
    return *text_cache_;
  }
  if (held.empty()) {
    // The text is compared where it is kept: a long one is copied only for
    // a layout of a new text.
    return *visit_value(Prop::text, [&](const Value& value) -> const TextLayout* {
      const std::string* own = std::get_if<std::string>(&value);
      std::string_view text = own ? std::string_view(*own) : std::string_view();
      std::optional<Color> foreground;
      std::string placeholder;
      // An empty input shows its placeholder in the secondary text colour.
      if (text.empty() && has(kEditable)) {
        placeholder = get_string(Prop::placeholder_text);
        text = placeholder;
        auto secondary = application_resources().lookup("TextFillColorSecondaryBrush", theme_name(actual_theme()));
        if (auto* b = secondary ? std::get_if<BrushRef>(&*secondary) : nullptr; b && *b)
          if (auto* s = std::get_if<SolidBrush>(b->get())) foreground = s->color;
      }
      if (!text_cache_ || !text_cache_->built_from_text(text, foreground, style, max_width)) {
        TextRun plain;
        plain.text = std::string(text);
        plain.foreground = foreground;
        text_cache_ = std::make_unique<TextLayout>(std::vector<TextRun>{std::move(plain)}, std::move(style), max_width,
                                                   kTextBlockBytes, text_cache_.get());
      }
      return text_cache_.get();
    });
  }
  std::vector<TextRun> runs(held.begin(), held.end());
  // Hyperlinks show underlined in the theme's link colour unless their run
  // asks for another.
  for (TextRun& run : runs) {
    if (run.link < 0) continue;
    run.underline = true;
    if (!run.foreground) {
      auto link = application_resources().lookup("SystemControlHyperlinkTextBrush", theme_name(actual_theme()));
      if (link)
        if (auto* b = std::get_if<BrushRef>(&*link); b && *b)
          if (auto* s = std::get_if<SolidBrush>(b->get())) run.foreground = s->color;
    }
  }
  if (!text_cache_ || !text_cache_->built_from(runs, style, max_width))
    text_cache_ =
        std::make_unique<TextLayout>(std::move(runs), std::move(style), max_width, kTextBlockBytes, text_cache_.get());
  return *text_cache_;
}

void Element::set_row_definitions(std::vector<GridLength> rows) {
  rows_ = std::move(rows);
  invalidate_measure();
}

void Element::set_column_definitions(std::vector<GridLength> columns) {
  columns_ = std::move(columns);
  invalidate_measure();
}

bool Element::change_view(std::optional<double> horizontal, std::optional<double> vertical) {
  if (kind_ != Kind::scroll_viewer) return false;
  // A disabled axis does not scroll, whatever its content's size.
  // The content is scaled by the zoom, so the range is too.
  auto range = [&](Prop mode, double extent, double viewport) {
    return get_enum<ScrollMode>(mode) == ScrollMode::enabled ? std::max(0.0, extent * scroll_.zoom - viewport) : 0.0;
  };
  double max_h = range(Prop::horizontal_scroll_mode, scroll_.extent.width, scroll_.viewport.width);
  double max_v = range(Prop::vertical_scroll_mode, scroll_.extent.height, scroll_.viewport.height);
  // An offset that is no number keeps the view where it is.
  if (horizontal && !std::isnan(*horizontal)) scroll_.horizontal_offset = std::clamp(*horizontal, 0.0, max_h);
  if (vertical && !std::isnan(*vertical)) scroll_.vertical_offset = std::clamp(*vertical, 0.0, max_v);
  // Right to left, the content starts at its right edge and the offset
  // counts from there, as the reader's start is.
  const double left = is_right_to_left(*this) ? max_h - scroll_.horizontal_offset : scroll_.horizontal_offset;
  const Matrix view =
      Matrix::translation(-left, -scroll_.vertical_offset).after(Matrix::scaling(scroll_.zoom, scroll_.zoom));
  // Every arrange restates the view: one that stays put repaints nothing.
  if (view == layout_.child_transform) return true;
  layout_.child_transform = view;
  forget_drawn_bounds(*this);
  invalidate_view(*this);
  return true;
}

Matrix Element::transform_to_window() const {
  Matrix m;
  for (const Element* e = this; e; e = e->parent_) {
    // As painting and hit testing place it, theme references resolved.
    m = local_transform(*e).after(m);
    if (e->parent_) m = e->parent_->layout_.child_transform.after(m);
  }
  return m;
}

void Element::invalidate_render() {
  if (window_) window_->invalidate_render();
}

}  // namespace orv_ui
