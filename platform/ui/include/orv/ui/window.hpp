#pragma once
// A top-level window: its content tree, client size, painted surface,
// pointer capture and focus. Input reaches it through the loop's queue and
// is routed to elements here.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "orv/ui/bitmap.hpp"
#include "orv/ui/element.hpp"
#include "orv/ui/input.hpp"
#include "orv/ui/window_frame.hpp"
#include "orv/ui/window_message.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace orv_ui {

class Loop;
class PointerGestures;

struct WindowOptions {
  std::string title = "Orv";
  Size size{1040, 860};
  double scale = 1.0;  // device pixels per layout pixel
};

enum class FocusState { unfocused, pointer, keyboard, programmatic };

class Window {
 public:
  // Opens the window on the loop's driver; fails when the driver cannot.
  static std::expected<std::unique_ptr<Window>, UiError> open(Loop& loop, WindowOptions options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Loop& loop() const { return loop_; }
  const std::string& title() const { return options_.title; }
  Size client_size() const { return options_.size; }
  double scale() const { return options_.scale; }
  void resize(Size size);
  void set_title(std::string title);
  // Device pixels per layout pixel, as the monitor under the window has it.
  void set_scale(double scale);

  // --- Desktop state ------------------------------------------------------
  const WindowFrame& frame() const { return frame_; }
  // Applies a changed frame through the driver.
  void set_frame(const WindowFrame& frame);
  // Brings the window to the front (restoring it when minimised).
  void raise();
  // Asks for the user's attention: until activated when `until_active`, else briefly.
  void request_attention(bool until_active);
  std::uint32_t attention_requests() const { return attention_requests_; }
  // The cursor shown over the client area.
  void set_cursor(Cursor cursor);
  Cursor cursor() const { return cursor_; }
  // Which area a point (window coordinates) is, so the desktop can move and
  // resize the window there (a frameless window's borders, drag regions).
  // Empty: all client.
  std::function<HitArea(Point)> hit_test_hook;
  // Runs before a key reaches the focused element; answering true consumes
  // it (keyboard accelerators).
  std::function<bool(const KeyInput&)> key_preview;
  // Receives a key that nothing took: neither the preview, nor the route
  // from the focused element, nor the focused control's own keys (keyboard
  // accelerators whose scope is the whole window).
  std::function<void(const KeyInput&)> unhandled_key;
  // Receives what other programs drop on the window (nothing without it).
  std::function<void(const OutsideDropInput&)> on_outside_drop;

  // --- Ownership ----------------------------------------------------------
  // An owned window stays above its owner. While a modal one is shown, its
  // owner takes no input: a press there raises the modal window instead.
  void set_owner(Window* owner, bool modal);
  Window* owner() const { return owner_; }
  bool is_modal() const { return modal_; }
  // The shown modal window this one owns, if any.
  Window* blocking_modal() const;

  void set_content(Ref<Element> content);
  Element* content() const { return content_.get(); }

  // --- Layout and painting ------------------------------------------------
  // Lays the whole tree out again, measuring and arranging every element.
  void invalidate_layout() { layout_dirty_ = whole_layout_ = render_dirty_ = full_damage_ = true; }
  void invalidate_render() { render_dirty_ = true; full_damage_ = true; }
  // Repaints only `area` (window coordinates) on the next paint, unless more
  // is due by then.
  void invalidate_region(Rect area);
  // Lays `e`, an element of this window whose measure or arrange is due,
  // out again on the next pass: from where it lies, up only as far as sizes
  // change.
  void schedule_layout(Element& e);
  // While a paint covers only the damaged region: what lies wholly outside
  // the clip need not be drawn.
  bool painting_region() const { return painting_region_; }
  bool needs_render() const { return render_dirty_; }
  // Measures and arranges when something changed, then raises SizeChanged,
  // Unloaded and Loaded in that order.
  void update_layout();
  // Lays out and paints into the window's surface.
  void paint();
  // The last painted surface (premultiplied BGRA, device pixels).
  cairo_surface_t* surface() const { return surface_; }
  // Lays out, paints and copies the pixels.
  Bitmap snapshot();

  // Open popups of this window, in tree order (painted last, hit first).
  std::vector<Element*> open_popups() const;
  bool has_popups() const { return !popups_.empty(); }
  // The elements of the tree that can hold a list or a calendar open over
  // it (combo boxes, search boxes, date pickers), in no set order.
  const std::unordered_set<Element*>& flyout_owners() const { return flyout_owners_; }

  // The modal element shown on top (`Prop::is_modal`, the last in tree
  // order), or null. While one shows it holds the keyboard and the pointer:
  // the focus moves into it, Tab cycles within it (or within a popup open
  // over it), keys and typing from a focus outside it start at it, and a
  // point outside it hits nothing. When it goes, the focus goes back to
  // where it was before it showed, or to the first stop that is left.
  Element* modal_layer() const;
  // Whether `e` lies behind the modal layer on top: outside it and outside
  // every open popup. Focus handed back there goes into the layer instead.
  bool behind_modal_layer(const Element& e) const;
  // `closing` (a menu, dialog or flyout opened from `to`) goes: the layers
  // that came up while the focus was in it give the focus back to `to`
  // when they go. Focus it `held` goes back to `to` now, with `state`,
  // unless `to` lies behind the modal layer, which then keeps it.
  void give_focus_back(Element& to, FocusState state, const Element& closing, bool held);

  // --- Input --------------------------------------------------------------
  void dispatch(const InputEvent& input);
  void handle_message(const WindowMessage& message);
  std::function<void(const WindowMessage&)> on_message;

  bool capture_pointer(Element& element, std::uint32_t pointer_id);
  void release_pointer_capture(std::uint32_t pointer_id);
  Element* pointer_capture(std::uint32_t pointer_id) const;
  // Control state the painter shows: under the pointer, pressed by it.
  bool is_pointer_over(const Element& element) const;
  bool is_pressed(const Element& element) const { return pressed_.lock().get() == &element; }

  // Fails (false) for elements that are not tab stops, are disabled,
  // collapsed or not in this window.
  bool focus(Element& element, FocusState state = FocusState::programmatic);
  Element* focused() const { return focused_.lock().get(); }
  FocusState focus_state() const { return focus_state_; }

  // Whether the desktop has this window in front, taking the keyboard: so
  // until it says otherwise. A focused text box shows its caret only then.
  bool is_active() const { return active_; }

  // Driver data (an SDL window, for instance).
  void* driver_data = nullptr;

 private:
  friend class Element;
  friend class PointerGestures;
  Window(Loop& loop, WindowOptions options);

  void connect(Element& element);      // element entered this window's tree
  // Element left it (from `parent`, null for the content).
  void disconnect(Element& element, Element* parent = nullptr);
  // Gives focus back after the focused element left the tree, and passes it
  // on from one that was hidden or disabled.
  void restore_focus();
  // Moves the focus into a modal layer that came up and back out of one
  // that went (the layers shown are remembered with the focus they took).
  void follow_modal_layers();
  // Gives up the focus, telling the element that had it.
  void drop_focus();
  // Where a key or typed text starts: the focused element, unless a modal
  // layer shows and the focus lies outside it and outside every open popup.
  Element* key_source() const;
  void ensure_surface();
  // A box as layout left it, in window coordinates: compared after a
  // layout pass, where boxes changed is all that needs repainting.
  struct PlacedBox {
    Rect bounds;             // overhang included
    Matrix child_transform;
    Size extent, viewport;   // a ScrollViewer's, which its bars show
    bool operator==(const PlacedBox&) const = default;
  };
  // An element the layout passes of one update change, as it was before:
  // whether it showed, its transforms to the window (its own and its
  // children's) and its box.
  struct ChangedBox {
    Ref<Element> element;
    bool shown;
    Matrix to_window, children_to_window;
    PlacedBox box;
  };
  std::vector<ChangedBox> changed_boxes_;
  std::unordered_map<const Element*, std::size_t> changed_index_;
  // Notes how `e` was, the first time in an update that layout changes it.
  void note_changing(Element& e);
  // Repaints where the noted elements drew and draw now, and where their
  // descendants, which moved with them, did and do.
  void damage_changed_boxes();
  void route(Element* source, EventArgs& args);
  void dispatch_pointer(const PointerInput& input);
  void dispatch_key(const KeyInput& input);
  bool control_key(Element& source, const KeyInput& input);
  void dispatch_text(const TextInput& input);
  void update_hover(Element* target, const PointerData& data);
  void set_pressed(Element* button);  // repainting its looks
  void raise_direct(Element& element, Event event, EventPayload payload = {});
  PointerData lost_pointer(std::uint32_t pointer_id) const;
  void forget_pointer(std::uint32_t pointer_id);
  // What a tap does beyond the routed event: follows a hyperlink run, selects
  // a list item.
  void activate(Element& hit, Point position);

  Loop& loop_;
  WindowOptions options_;
  WindowFrame frame_;
  Cursor cursor_ = Cursor::arrow;
  std::uint32_t attention_requests_ = 0;
  Window* owner_ = nullptr;
  bool modal_ = false;
  Ref<Element> content_;
  cairo_surface_t* surface_ = nullptr;
  std::unordered_set<Element*> popups_;  // in the tree, open or not
  std::unordered_set<Element*> flyout_owners_;
  // The elements of the tree that set is_modal, listed while in it.
  std::vector<Element*> modal_elements_;
  void note_modal(Element& element);
  struct ModalFocus {
    Weak<Element> layer;
    Weak<Element> focused;  // what had the focus when the layer came up
    FocusState state = FocusState::unfocused;
  };
  std::vector<ModalFocus> modal_layers_;  // shown, bottom first
  bool shown_ = false;         // painted while visible: focus went to the first stop
  bool active_ = true;
  bool layout_dirty_ = true;
  bool whole_layout_ = true;  // else only what is scheduled is laid out
  std::uint64_t whole_passes_ = 0;
  std::vector<Weak<Element>> scheduled_;
  // Connected since the last pass: the next one tells them their sizes and
  // that they are loaded.
  std::vector<Weak<Element>> arrived_;
  bool render_dirty_ = true;
  bool full_damage_ = true;   // the next paint covers the whole window
  Rect damage_;               // else this region of it
  bool painting_region_ = false;
  std::vector<Ref<Element>> pending_unloaded_;
  std::map<std::uint32_t, Weak<Element>> captures_;
  std::vector<std::pair<Ref<Element>, std::uint32_t>> pending_capture_lost_;  // element, pointer id
  std::map<std::uint32_t, Weak<Element>> held_captures_;  // taken out of the tree since the last layout
  std::map<std::uint32_t, PointerData> last_pointers_;  // the last input of each pointer
  std::vector<Weak<Element>> hovered_;  // the hover path, root first
  Weak<Element> pressed_;      // the button the pointer went down on
  Weak<Element> press_target_; // what the pointer went down on, for taps
  std::vector<std::uint32_t> dismissing_presses_;  // pointers whose press an overlay took: its release is the overlay's
  Weak<Element> selecting_;    // the text element a press is selecting in
  Weak<Element> sliding_;      // the slider a press is dragging
  std::size_t selection_anchor_ = 0;
  // The UTF-16 offset in a text element's text nearest to a window point.
  std::size_t text_offset_at(Element& text, Point position) const;
  Point press_origin_;
  Weak<Element> focused_;
  Weak<Element> space_pressed_;  // the control a Space key went down on
  Weak<Element> enter_pressed_;  // the control an Enter key went down on
  FocusState focus_state_ = FocusState::unfocused;
  // Where the focused element was when it left the tree, and how it had focus:
  // once layout settles, focus goes to the first tab stop there, unless the
  // element itself came back first.
  Weak<Element> refocus_within_;
  Weak<Element> refocus_element_;
  FocusState refocus_state_ = FocusState::unfocused;
  std::unique_ptr<PointerGestures> gestures_;
  // A handler may close the window its input came to: dispatchers hold a
  // weak copy and read nothing of the window once it has expired.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace orv_ui
