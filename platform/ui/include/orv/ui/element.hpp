#pragma once
// The one element class of the UI layer. An element has a kind (with its
// capabilities), a place in the tree, properties with precedence
// animation > local > style > default, routed event handlers, and the
// state layout leaves on it.

#include <bitset>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "orv/ui/error.hpp"
#include "orv/ui/event.hpp"
#include "orv/ui/grid_length.hpp"
#include "orv/ui/kind.hpp"
#include "orv/ui/property.hpp"
#include "orv/ui/ref.hpp"
#include "orv/ui/text_run.hpp"
#include "orv/ui/value.hpp"

typedef struct _cairo cairo_t;

namespace orv_ui {

class Window;
class TextLayout;
class ResourceDictionary;

// A background painted under a range of a text element's text, in UTF-16 units.
struct TextHighlighter {
  std::size_t start = 0, length = 0;
  Color background;
  friend bool operator==(const TextHighlighter&, const TextHighlighter&) = default;
};

// Style setters: the layer under local values.
struct Style {
  std::vector<std::pair<Prop, Value>> setters;
  // The resource key prefix of the control states the style draws ("Button"
  // when empty), as in "AccentButtonBackgroundPointerOver".
  std::string resource_prefix;
};
using StyleRef = std::shared_ptr<const Style>;

// What measure and arrange leave on an element.
struct LayoutState {
  Size desired;             // from the last measure, margins included, within the space offered
  Size content_desired;     // the same without margins and before clipping to the space offered
  Rect slot;                // the arranged box in the parent's coordinates, margins excluded
  Matrix child_transform;   // applied to children (Viewbox scale, scroll offset)
  // Where the glyphs of its own text (a text block's, an expander's header)
  // draw their ink, in its own coordinates, as its box cuts text that runs
  // past it; empty for none and while they keep within their lines, and so
  // within the box. Until the next arrange, where they drew last.
  Rect ink;
  bool ink_within_lines = true;  // at any width, as the last measure laid its text out
  bool size_reported_once = false;
  Size size_reported;       // the size the last SizeChanged announced
  bool loaded = false;      // Loaded was raised and Unloaded not since
  // What the next pass must do again: measure (and so arrange), or arrange
  // alone. Otherwise a measure in the space it was last offered answers
  // the last size, and an arrange in the last slot leaves things as they
  // are, its descendants included.
  bool measure_due = true;
  bool arrange_due = true;
  bool measured = false;    // `measured_in` holds the space of the last measure
  Size measured_in;
  // The window's whole passes up to the last measure in a pass: what a whole
  // pass did not reach (inside a collapsed element, content its parent does
  // not measure now) answers nothing from before it.
  std::uint64_t measured_after = 0;
  bool arranged = false;    // `arranged_in` holds the slot of the last arrange
  Rect arranged_in;
  bool arranged_mirrored = false;
  // Where it and its descendants draw, in its own coordinates, as a repaint
  // last worked out; forgotten with any change to it or below it. Not
  // `drawn_bounded` where that depends on more than the subtree: its
  // window, or values it takes from resources.
  mutable bool drawn_known = false;
  mutable bool drawn_bounded = false;
  mutable Rect drawn;
};

// Extent, viewport and offsets of a ScrollViewer after layout.
struct ScrollState {
  Size extent, viewport;
  double horizontal_offset = 0, vertical_offset = 0;
  double zoom = 1.0;
  // Bumped by every view change, so an animated change that was overtaken
  // stops (scroll_viewer.hpp).
  std::uint64_t view_generation = 0;
};

using PropertyCallback = std::function<void(Element&, Prop)>;

class Element : public RefCounted {
 public:
  // Fails when a failure of "<Kind>.new" is armed (test control).
  static std::expected<Ref<Element>, UiError> create(Kind kind);
  // For trusted callers (tools, tests): stops with a fault on failure.
  static Ref<Element> make(Kind kind);

  Kind kind() const { return kind_; }
  bool has(Capability capability) const { return (capabilities_ & capability) != 0; }

  // --- Tree ---------------------------------------------------------------
  Element* parent() const { return parent_; }
  std::span<const Ref<Element>> children() const { return children_; }
  // Panels: appends or inserts. Fails for an element that already has a
  // parent, an index past the end, or a kind that holds no list of children.
  std::expected<void, UiError> append_child(const Ref<Element>& child);
  std::expected<void, UiError> insert_child(std::size_t index, const Ref<Element>& child);
  std::expected<void, UiError> remove_child_at(std::size_t index);
  // As inserting each of `children` in turn from `index`, or removing the
  // `count` children from `first` one by one from the last, in one pass over
  // the list whatever the number. An insert that one of them would refuse
  // (a duplicate too) changes nothing.
  std::expected<void, UiError> insert_children(std::size_t index, std::span<const Ref<Element>> children);
  std::expected<void, UiError> remove_children(std::size_t first, std::size_t count);
  // Removes `child` if it is a child of this element; answers whether it was.
  bool remove_child(const Element& child);
  // Decorators and content controls: replaces the one child (null clears).
  std::expected<void, UiError> set_child(const Ref<Element>& child);
  Element* child() const { return children_.empty() ? nullptr : children_.front().get(); }

  Window* window() const { return window_; }
  bool is_loaded() const { return layout_.loaded; }

  // --- Properties ---------------------------------------------------------
  void set(Prop prop, Value value);
  void clear(Prop prop);
  bool has_local(Prop prop) const;
  void set_animated(Prop prop, Value value);
  void clear_animated(Prop prop);
  void set_style(StyleRef style);
  const Style* style() const { return style_.get(); }

  // Effective value with theme references resolved by the actual theme.
  Value get(Prop prop) const;
  double get_double(Prop prop) const;
  bool get_bool(Prop prop) const;
  std::int64_t get_int(Prop prop) const;
  std::string get_string(Prop prop) const;
  BrushRef get_brush(Prop prop) const;
  Color get_color(Prop prop) const;  // a solid brush's colour, else transparent
  Thickness get_thickness(Prop prop) const;
  CornerRadius get_corner_radius(Prop prop) const;
  template <class E>
  E get_enum(Prop prop) const {
    return static_cast<E>(get_int(prop));
  }

  HandlerToken add_property_callback(Prop prop, PropertyCallback callback);
  void remove_property_callback(HandlerToken token);

  // The theme this element is drawn in: its own or the nearest ancestor's
  // requested theme, else the system's.
  Theme actual_theme() const;
  bool is_enabled_in_tree() const;  // a disabled control disables the controls below it
  // Neither the element nor an ancestor is collapsed (`is_collapsed`).
  bool is_shown_in_tree() const;

  // --- Events -------------------------------------------------------------
  HandlerToken add_handler(Event event, EventHandler handler, bool handled_too = false);
  void remove_handler(HandlerToken token);
  // Runs this element's own handlers for `args` (routing is the caller's).
  void invoke_handlers(EventArgs& args);

  // --- Text ---------------------------------------------------------------
  std::span<const TextRun> runs() const { return runs_ ? std::span<const TextRun>(*runs_) : std::span<const TextRun>(); }
  void set_runs(std::vector<TextRun> runs);
  // Adds one run at the end, as Inlines.Append does: a long text built run
  // by run copies the runs before a new one only while a layout holds them.
  void append_run(TextRun run);
  std::span<const TextHighlighter> highlighters() const { return highlighters_; }
  // Sets the selection's anchor and active end and raises SelectionChanged
  // once when either moved (but for a combo box, whose SelectionChanged is
  // its chosen item's).
  void select_text(std::size_t anchor, std::size_t active);
  // Replaces an input's text as typing does, the caret at the UTF-16
  // offset after it; a text written any other way puts the caret at its end.
  void edit_text(std::string text, std::size_t caret);
  void set_highlighters(std::vector<TextHighlighter> highlighters);
  // The x, in the text layout's coordinates, that a run of Up and Down
  // keys keeps the caret at, so a short line passed on the way does not
  // lose the column; any change of the text or the selection forgets it.
  std::optional<double> caret_column() const { return caret_column_; }
  void set_caret_column(std::optional<double> x) { caret_column_ = x; }
  // The layout of the text for the given width limit, cached while its
  // inputs stay the same.
  const TextLayout& text_layout(double max_width) const;

  // --- Resources ----------------------------------------------------------
  // The element's own dictionary, searched before the application's when a
  // control looks up the brush of its state.
  ResourceDictionary& resources();
  const ResourceDictionary* own_resources() const { return resources_.get(); }

  // --- Custom drawing -----------------------------------------------------
  // Draws over the element's own background, in its local coordinates and
  // clipped to its size, before its children.
  using DrawHandler = std::function<void(cairo_t*, Size)>;
  void set_draw_handler(DrawHandler handler) {
    draw_handler_ = std::move(handler);
    invalidate_render();
  }
  const DrawHandler& draw_handler() const { return draw_handler_; }

  // --- Grid ---------------------------------------------------------------
  std::span<const GridLength> row_definitions() const { return rows_; }
  std::span<const GridLength> column_definitions() const { return columns_; }
  void set_row_definitions(std::vector<GridLength> rows);
  void set_column_definitions(std::vector<GridLength> columns);

  // --- Layout results -----------------------------------------------------
  LayoutState& layout() { return layout_; }
  const LayoutState& layout() const { return layout_; }
  Size actual_size() const { return layout_.slot.size(); }
  ScrollState& scroll() { return scroll_; }
  const ScrollState& scroll() const { return scroll_; }
  // Moves a ScrollViewer's view; offsets are clamped to the scrollable
  // range. Answers false for other kinds.
  bool change_view(std::optional<double> horizontal, std::optional<double> vertical);

  // The transform from this element's coordinates to its window's.
  Matrix transform_to_window() const;

  // Measures this element again with the next layout pass, and its
  // ancestors as far as that changes their sizes; the next paint covers
  // where it draws and wherever layout moves or resizes a box.
  void invalidate_measure();
  void invalidate_render();
  // Repaints only where this element and its descendants draw: for changes
  // of looks that move nothing.
  void invalidate_appearance();

 protected:
  ~Element() override;

 private:
  friend class Window;
  explicit Element(Kind kind);

  struct PropertyEntry {
    Prop prop;
    std::optional<Value> animated, local;
  };
  struct HandlerEntry {
    HandlerToken token;
    Event event;
    bool handled_too;
    std::shared_ptr<EventHandler> handler;
  };
  struct CallbackEntry {
    HandlerToken token;
    Prop prop;
    std::shared_ptr<PropertyCallback> callback;
  };

  PropertyEntry* entry(Prop prop);
  const PropertyEntry* entry(Prop prop) const;
  // The effective value before theme references are resolved.
  const Value& raw(Prop prop) const;
  Value resolve(const ThemeKey& key, Prop prop) const;
  template <class F>
  auto visit_value(Prop prop, F&& f) const;
  // Writes through `write`, then raises what a changed effective value raises.
  template <class Write>
  void change(Prop prop, Write&& write);
  // Raises what a changed effective value raises, if it changed.
  void notify(Prop prop, Value before);
  void coerce(Prop prop, Value& value) const;
  void uncheck_group();
  // Writes (or, with no value, clears) one layer of a property.
  void write_layer(Prop prop, std::optional<Value> PropertyEntry::*layer, std::optional<Value> value);
  // Why this panel cannot take `child` as a new child, if it cannot.
  std::expected<void, UiError> refuse_child(const Ref<Element>& child) const;
  // Schedules the next layout pass to measure this element again, without
  // repainting anything by itself.
  void schedule_measure();
  // Repaints where a change of this element's children shows beyond the
  // boxes layout moves: its own looks, where it shows something of its
  // children itself (a combo box its selected item), and the open lists
  // it is a row of. Called before the change and after it.
  void invalidate_child_list();
  // Whether `prop` takes its value from the theme's resources.
  bool from_resources(Prop prop) const { return std::holds_alternative<ThemeKey>(raw(prop)); }
  friend std::optional<Rect> subtree_drawn_bounds(const Element& e);
  void attach(Element& child);
  void detach(Element& child);
  void set_window(Window* window);

  Kind kind_;
  std::uint32_t capabilities_;
  Element* parent_ = nullptr;
  Window* window_ = nullptr;
  std::vector<Ref<Element>> children_;
  std::vector<PropertyEntry> properties_;
  std::bitset<kPropCount> stored_;  // which properties have an entry, to skip the search
  StyleRef style_;
  std::vector<HandlerEntry> handlers_;
  std::vector<CallbackEntry> callbacks_;
  // Shared with the text layout made from them, so a long styled text is
  // held once; copied before a change while the layout holds them.
  std::shared_ptr<std::vector<TextRun>> runs_;
  std::vector<TextHighlighter> highlighters_;
  std::unique_ptr<ResourceDictionary> resources_;
  std::vector<GridLength> rows_, columns_;
  LayoutState layout_;
  ScrollState scroll_;
  mutable std::unique_ptr<TextLayout> text_cache_;
  bool editing_ = false;  // inside edit_text
  std::optional<double> caret_column_;
  DrawHandler draw_handler_;
};

// Whether `container`, an expander or a split view, hides its child `e`
// while closed: an expander its content, a split view its pane.
bool closed_container_hides(const Element& container, const Element& e);

// Collapsed, the content of a closed expander or the pane of a split view
// whose pane is closed, which their containers lay out in no room: either
// way neither it nor anything within draws, takes the pointer or the focus.
// Inline, as painting, hit testing and focus walks ask it of every element.
inline bool is_collapsed(const Element& e) {
  if (e.get_enum<Visibility>(Prop::visibility) == Visibility::collapsed) return true;
  const Element* parent = e.parent();
  return parent && (parent->kind() == Kind::expander || parent->kind() == Kind::split_view) &&
         closed_container_hides(*parent, e);
}

// Whether `e` lies in a closed popup, whose child is drawn nowhere and
// takes no pointer.
bool in_closed_popup(const Element& e);

// Whether `e` shows where it lies: shown in its tree (`is_shown_in_tree`)
// and in no closed popup, as painting, the pointer and the focus need.
bool shows_anywhere(const Element& e);

}  // namespace orv_ui
