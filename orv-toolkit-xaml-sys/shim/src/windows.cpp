/*
 * Carries out window operations on native windows and keeps a registry slot for each registered
 * window with its chrome settings, placement and state. Calls arrive with an opaque record, which
 * becomes a native window; many then copy the window's frame, change some fields and write the
 * whole frame back. Messages travel the other way: a hook on the window updates the registry and
 * calls the backend's callbacks. A secondary window is registered before its messages are routed,
 * because ids, hit tests and state reports are looked up through its slot. Slots and frame
 * positions hold device pixels, while sizes given to a window are logical.
 */
#include "windows.hpp"
#include "window_bars.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "callbacks.hpp"
#include "containers.hpp"
#include "dialogs.hpp"
#include "host.hpp"
#include "island.hpp"
#include "layout_reports.hpp"
#include "menus.hpp"
#include "orv/base/saturating_cast.hpp"
#include "orv/ui/settings.hpp"
#include "records.hpp"
#include "theme.hpp"
#include "toolbar.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using chrome::IntRect;
using chrome::ShowState;

constexpr std::chrono::milliseconds kSecondaryLoadWait{2000};

// Behaviour kinds of orv_xaml_window_set_behavior.
enum Behaviour : int32_t {
  // These values arrive as plain numbers in set_behavior, so renumbering one changes what callers
  // get. A kind outside 0 to 6 leaves the window untouched.
  kTopmost = 0, kSkipTaskbar = 1, kResizable = 2, kMinimiseButton = 3, kMaximiseButton = 4,
  kClosable = 5, kVisible = 6,
};

// Falls back to the main window for a null record. The result is null while there is no main
// record or it has no window, so callers check it before use.
orv_ui::Window* resolve(void* record) {
  if (record) return native_window(record);
  OrvHostWindow* main = host().main_record.get();
  return main ? main->window : nullptr;
}

// A window without a slot is taken for the main one, so a secondary window's id has to be read
// while it is still registered.
uint64_t id_of(const orv_ui::Window& window) {
  WindowSlot* slot = slot_of(&window);
  return slot ? slot->entry.window_id : kMainWindowId;
}

bool is_main(const orv_ui::Window& window) {
  OrvHostWindow* main = host().main_record.get();
  return main && main->window == &window;
}

ShowState show_of(orv_ui::ShowState show) {
  switch (show) {
    case orv_ui::ShowState::minimised: return ShowState::minimised;
    case orv_ui::ShowState::maximised: return ShowState::maximised;
    default: return ShowState::normal;
  }
}

orv_ui::ShowState show_of(ShowState show) {
  switch (show) {
    case ShowState::minimised: return orv_ui::ShowState::minimised;
    case ShowState::maximised: return orv_ui::ShowState::maximised;
    default: return orv_ui::ShowState::normal;
  }
}

// Half away from zero; a window asked for beyond the range saturates.
int32_t px(double v) { return orv::number::saturating_cast<int32_t>(std::round(v)); }

IntRect rect_of(const orv_ui::Rect& r) { return {px(r.x), px(r.y), px(r.right()), px(r.bottom())}; }

// The window's rectangle in pixels; here the desktop draws any frame
// outside the client area, so the two coincide.
IntRect window_rect(const orv_ui::Window& window) {
  // The position is already in device pixels and the client size is logical, so only the size is
  // scaled: at x 100, width 800 and scale 1.5 the right edge is 1300.
  const orv_ui::Point at = window.frame().position;
  const orv_ui::Size size = window.client_size();
  const double scale = window.scale();
  return {px(at.x), px(at.y), px(at.x + size.width * scale), px(at.y + size.height * scale)};
}

std::vector<orv_ui::Monitor> all_monitors() { return host().loop->driver().monitors(); }

// The system scale, the primary monitor's: positions on the desktop, and
// the monitors themselves, are in its logical units.
double system_scale(const std::vector<orv_ui::Monitor>& list) {
  auto primary = std::ranges::find_if(list, [](const orv_ui::Monitor& m) { return m.primary; });
  // The result is always above zero, so callers can divide by it.
  return primary != list.end() && primary->scale > 0 ? primary->scale : 1.0;
}
double system_scale() { return system_scale(all_monitors()); }

// The monitor nearest the window's centre; the primary when none holds it.
orv_ui::Monitor monitor_of(const orv_ui::Window& window) {
  std::vector<orv_ui::Monitor> list = all_monitors();
  // Without a monitor a made-up one is returned, so centring and state changes still have an area
  // to work with. The fallback at the end also relies on the list not being empty here.
  if (list.empty()) return {"display-0", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true};
  IntRect r = window_rect(window);
  orv_ui::Point centre{(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
  for (const orv_ui::Monitor& m : list)
    if (m.bounds.contains(centre)) return m;
  auto primary = std::ranges::find_if(list, [](const orv_ui::Monitor& m) { return m.primary; });
  // When no monitor is marked primary, the first in the list stands in.
  return primary != list.end() ? *primary : list.front();
}

// Puts the state machine's answer on the window.
void apply_placement(orv_ui::Window& window, const WindowSlot& slot) {
  // Starting from the current frame keeps the fields not set here, such as topmost and
  // private_content.
  orv_ui::WindowFrame frame = window.frame();
  frame.show = show_of(slot.placement.placement.show);
  frame.position = {double(slot.placement.rect.left), double(slot.placement.rect.top)};
  frame.positioned = true;
  // Full screen turns decoration and resizing off in the frame only. The entry keeps the wanted
  // values, so the next placement outside full screen brings them back.
  frame.decorated = slot.entry.frame_mode != 2 && !slot.state.full_screen;
  frame.resizable = slot.entry.resizable && !slot.state.full_screen;
  window.set_frame(frame);
  if (frame.show != orv_ui::ShowState::minimised) {
    // Read after set_frame, so a scale that changes with the new position is the one used. The
    // slot's rectangle is in pixels and resize takes logical units: 1200 pixels at scale 1.5
    // become 800.
    const double scale = window.scale();
    // The window keeps the size within its limits: a maximum also caps the
    // maximised size.
    window.resize({slot.placement.rect.width() / scale, slot.placement.rect.height() / scale});
  }
}

void report_state(WindowSlot& slot, uint32_t state, bool forced) {
  if (!window_state::should_report(slot.state, state, forced)) return;
  // The callback comes last because it may destroy the window and its slot with it.
  if (auto report = callbacks().window_state) report(slot.entry.window_id, int32_t(state));
}

// After a size change: the state it leaves the window in, unless our own
// state change is running.
void report_size_state(orv_ui::Window& window) {
  WindowSlot* slot = slot_of(&window);
  // set_state moves and resizes the window in steps; without this check a size message arriving in
  // between would report a state that is only passing.
  if (!slot || slot->reports_suppressed) return;
  // The desktop or the user may have changed the show state, so the slot takes it from the window
  // before the state is worked out.
  slot->placement.placement.show = show_of(window.frame().show);
  report_state(*slot, window_state::current(slot->placement, slot->state), false);
}

void place_window(orv_ui::Window& window, const OrvXamlChrome* chrome) {
  // Without chrome, or with placement 0, the window stays where it is. Placement 1 centres it, and
  // any other value uses the chrome's x and y.
  if (!chrome || chrome->placement == 0) return;
  orv_ui::WindowFrame frame = window.frame();
  if (chrome->placement == 1) {
    OrvHostWindow* main = host().main_record.get();
    // Another window is centred on the main window's monitor; the main window itself, or a window
    // without a main one, uses its own.
    const orv_ui::Window* anchor = main && main->window && main->window != &window ? main->window : &window;
    orv_ui::Rect work = monitor_of(*anchor).work_area;
    // Work area and window are both in pixels: 1920 less 800 leaves an offset of 560. A window
    // wider than the work area gets a negative offset and hangs over both sides equally.
    IntRect r = window_rect(window);
    frame.position = {double(px(work.x) + (px(work.width) - r.width()) / 2),
                      double(px(work.y) + (px(work.height) - r.height()) / 2)};
  } else {
    // The chrome's position is in logical units of the system scale, not of the window's own: x
    // 100 at a system scale of 1.25 is pixel 125.
    const double scale = system_scale();
    frame.position = {double(px(chrome->x * scale)), double(px(chrome->y * scale))};
  }
  frame.positioned = true;
  window.set_frame(frame);
}

// Where the desktop may move or resize the window at a client point: the
// chrome's answer, or the desktop's own behaviour where the chrome has none
// (a standard window without drag regions).
orv_ui::HitArea desktop_hit_area(orv_ui::Window& window, orv_ui::Point p) {
  WindowSlot* s = slot_of(&window);
  // The same rectangle is passed twice because frame and client area coincide here. The scale goes
  // in as dots per inch, so 1.25 becomes 120.
  chrome::WindowGeometry g{window_rect(window), window_rect(window), int32_t(std::lround(96 * window.scale())),
                           show_of(window.frame().show), s && s->state.full_screen};
  chrome::HitInputs inputs;
  inputs.drag_regions_empty = !has_drag_regions();
  // The elements are asked about the point itself, not the one that comes
  // back from whole device pixels: at 1.25 or 1.75 that one can fall into
  // the column before a control's first.
  // Above the caption height of a caption-in-client window everything drags
  // but an interactive control.
  inputs.caption_band = [&window, p](double, double) {
    return hit_test_drag_regions(window, p) == 1 ? chrome::kHitClient : chrome::kHitCaption;
  };
  inputs.on_drag_region = [&window, p](double, double) { return hit_test_drag_regions(window, p) == 2; };
  // The point is logical and relative to the client area, while the chrome wants desktop pixels: x
  // 40 in a window at 200 with scale 1.5 gives 260.
  auto hit = chrome::hit_test_window(s ? &s->entry : nullptr, g, px(g.window.left + p.x * window.scale()),
                                     px(g.window.top + p.y * window.scale()), inputs);
  // No answer counts as client, and so does a hit code without a case below.
  switch (hit.value_or(chrome::kHitClient)) {
    case chrome::kHitCaption: return orv_ui::HitArea::caption;
    case chrome::kHitLeft: return orv_ui::HitArea::left;
    case chrome::kHitRight: return orv_ui::HitArea::right;
    case chrome::kHitTop: return orv_ui::HitArea::top;
    case chrome::kHitBottom: return orv_ui::HitArea::bottom;
    case chrome::kHitTopLeft: return orv_ui::HitArea::top_left;
    case chrome::kHitTopRight: return orv_ui::HitArea::top_right;
    case chrome::kHitBottomLeft: return orv_ui::HitArea::bottom_left;
    case chrome::kHitBottomRight: return orv_ui::HitArea::bottom_right;
    default: return orv_ui::HitArea::client;
  }
}

}  // namespace

// Returns null for a null or unregistered window. The pointer stays valid while other windows come
// and go, since map entries do not move, but ends with forget_window for this one.
WindowSlot* slot_of(const orv_ui::Window* window) {
  if (!window) return nullptr;
  auto& slots = host().windows.slots;
  auto found = slots.find(window);
  return found == slots.end() ? nullptr : &found->second;
}

WindowSlot& register_window(orv_ui::Window& window, uint64_t id, const OrvXamlChrome* chrome) {
  WindowSlot& slot = host().windows.slots[&window];
  // Registering a window again starts afresh: earlier placement, state and settings are dropped.
  slot = WindowSlot{};
  chrome::WindowEntry& e = slot.entry;
  e.window_id = id;
  if (chrome) {
    // A frame mode other than 1 or 2 is stored as 0.
    e.frame_mode = chrome->frame_mode == 1 || chrome->frame_mode == 2 ? chrome->frame_mode : 0;
    e.resizable = chrome->resizable != 0;
    e.shadow = chrome->shadow != 0;
  }
  // No system backdrops exist here, so none is ever applied.
  e.backdrop_applied = false;
  orv_ui::WindowFrame frame = window.frame();
  frame.decorated = e.frame_mode != 2;
  frame.resizable = e.resizable;
  // A window of fixed size also loses its maximise button; a resizable one keeps whatever its
  // frame already said.
  if (!e.resizable) frame.maximise_button = false;
  window.set_frame(frame);
  place_window(window, chrome);
  // Read after the window is placed, so the slot starts from the final position. That rectangle is
  // also the first normal one.
  slot.placement.rect = window_rect(window);
  slot.placement.placement.normal = slot.placement.rect;
  window.hit_test_hook = [&window](orv_ui::Point p) { return desktop_hit_area(window, p); };
  return slot;
}

// Clears the active pointer as well, so it cannot outlive the window. Slot pointers and references
// held for this window are invalid afterwards.
void forget_window(const orv_ui::Window& window) {
  host().windows.slots.erase(&window);
  if (host().windows.active == &window) host().windows.active = nullptr;
  forget_bars(&window);
}

void route_window_keys(orv_ui::Window& window) {
  window.key_preview = [native = &window](const orv_ui::KeyInput& key) { return preview_window_keys(*native, key); };
  window.unhandled_key = [native = &window](const orv_ui::KeyInput& key) {
    // Only a key that no menu took goes on to the cover.
    if (!run_menu_keys_left_by_text_box(*native, key)) (void)run_cover_escape(*native, key);
  };
}

void route_window_messages(orv_ui::Window& window) {
  window.on_message = [&window](const orv_ui::WindowMessage& message) {
    using Type = orv_ui::WindowMessage::Type;
    // A callback may destroy the window, and this function with it: past a
    // callback only locals are read, and the window only while registered.
    orv_ui::Window* const self = &window;
    const Callbacks& c = callbacks();
    // Both are read before a callback can run: once the slot is gone, id_of would give a secondary
    // window the main window's id.
    const bool main = is_main(*self);
    const uint64_t id = id_of(*self);
    switch (message.type) {
      case Type::close_requested:
        // The backend decides; a secondary window hides meanwhile.
        if (main) {
          if (c.quit) c.quit();
        } else {
          if (c.window2_close) c.window2_close(id);
          // Destroying a secondary window erases its slot, so a missing slot means that self may
          // no longer be touched.
          if (!slot_of(self)) break;
          orv_ui::WindowFrame frame = self->frame();
          frame.visible = false;
          self->set_frame(frame);
        }
        break;
      case Type::activated:
      case Type::deactivated: {
        const bool active = message.type == Type::activated;
        // A deactivation clears the active window only if it is still this one. When the next
        // window's activation arrives first, that window stays active.
        if (active) host().windows.active = self;
        else if (host().windows.active == self) host().windows.active = nullptr;
        if (main && c.lifecycle) c.lifecycle(active ? 2 : 3);
        if (!main && c.window2_activate) c.window2_activate(id, active ? 1 : 0);
        break;
      }
      case Type::resized:
      case Type::scale_changed:
        layout_window(*self);
        // The slot is looked up again after the layout, before the window is used further.
        if (slot_of(self)) report_size_state(*self);
        break;
      case Type::settings_changed:
        // A change of the system's light or dark choice repaints every
        // window before the backend hears of it.
        if (main && orv_ui::system_settings().dark != host().system_dark_seen) {
          // Stored before the repaint, so a later message with the same choice does nothing.
          // Acting on the main window's message alone gives one repaint and one callback for a
          // change that reaches several windows.
          host().system_dark_seen = orv_ui::system_settings().dark;
          apply_theme_to_windows();
          if (c.appearance) c.appearance();
        }
        break;
      default: break;
    }
  };
}

OrvWindow2* open_secondary_window(const char* title, int32_t width, int32_t height, uint64_t id,
                                  int32_t modal, const OrvXamlChrome* chrome) {
  // Works on a copy so that the modal override does not reach the caller's structure. Through
  // register_window it also takes away the maximise button.
  OrvXamlChrome copy = chrome ? *chrome : OrvXamlChrome{0, 0, 0, 1, 1, 0, 0, 0};
  if (modal) copy.resizable = 0;
  auto record = std::make_unique<OrvWindow2>();
  record->root_canvas = make_root_canvas();
  record->owned = open_island(title, width, height, record->root_canvas, kSecondaryLoadWait);
  record->window = record->owned.get();
  record->id = id;
  record->core_root = append_content_canvas(*record->root_canvas);
  // Has to come before the messages are routed, or the window would report under the main window's
  // id.
  register_window(*record->window, id, &copy);
  if (modal) {
    // The main window's dialog: it takes no input while this one shows.
    if (OrvHostWindow* main = host().main_record.get(); main && main->window) record->window->set_owner(main->window, true);
    orv_ui::WindowFrame frame = record->window->frame();
    frame.minimise_button = false;
    frame.maximise_button = false;
    record->window->set_frame(frame);
  }
  route_window_messages(*record->window);
  route_window_keys(*record->window);
  record->window->raise();
  // Taken before the move, which leaves record empty. From then on the registry owns the record,
  // and the returned pointer is good until destroy_secondary_window.
  OrvWindow2* opened = record.get();
  host().windows.secondary[opened->window] = std::move(record);
  layout_window(*opened->window);
  return opened;
}

void destroy_secondary_window(OrvWindow2* window) {
  if (!window || !window->window) return;
  Host& h = host();
  auto found = h.windows.secondary.find(window->window);
  // A window that is not in the secondary map is left alone entirely.
  if (found == h.windows.secondary.end()) return;
  // Dialogs, slot, bars and toolbar are released while the window still exists. Erasing the entry
  // then destroys the record and the window it owns, so the caller's pointer is dead on return.
  end_dialogs_in(*window->window);
  forget_window(*window->window);
  forget_toolbar(window);
  h.windows.secondary.erase(found);
}

void on_main_content_size(OrvHostWindow*, OrvXamlContentSizeCallback handler) {
  // There is one handler for the program and a new one replaces it; the record argument is not
  // used. The layout that follows runs only if the main window already exists.
  callbacks().main_content_size = handler;
  OrvHostWindow* main = host().main_record.get();
  if (main && main->window) layout_window(*main->window);
}

ElementHandle* secondary_core_root(OrvWindow2* window) {
  return window && window->window ? new_handle(window->core_root) : nullptr;
}

void request_close(void* record) {
  // Sent as a message instead of closing the window here, so the decision stays with the backend.
  if (orv_ui::Window* w = resolve(record))
    w->handle_message({orv_ui::WindowMessage::Type::close_requested, {}});
}

void raise(void* record) {
  orv_ui::Window* w = resolve(record);
  if (!w) return;
  // Noted before raising, because afterwards the window may no longer show as minimised.
  const bool restores = w->frame().show == orv_ui::ShowState::minimised;
  w->raise();
  // Coming back from minimised changes the window's state as a resize does.
  if (restores) report_size_state(*w);
}

void set_title(void* record, const char* title) {
  if (orv_ui::Window* w = resolve(record)) w->set_title(title ? title : "");
}

void attention(void* record, int32_t flag) {
  if (orv_ui::Window* w = resolve(record)) w->request_attention(flag != 0);
}

void set_private(void* record, int32_t flag) {
  orv_ui::Window* w = resolve(record);
  if (!w) return;
  orv_ui::WindowFrame frame = w->frame();
  frame.private_content = flag != 0;
  w->set_frame(frame);
}

void set_appearance(void* record, int32_t theme) {
  WindowSlot* slot = slot_of(resolve(record));
  if (!slot) return;
  // Only 0 and 1 are kept; every other value is stored as -1.
  slot->entry.window_theme = theme == 0 || theme == 1 ? theme : -1;
  apply_theme_to_windows();
}

void set_behavior(void* record, int32_t kind, uint32_t flag) {
  orv_ui::Window* w = resolve(record);
  if (!w) return;
  orv_ui::WindowFrame frame = w->frame();
  WindowSlot* slot = slot_of(w);
  const bool on = flag != 0;
  switch (kind) {
    case kTopmost: frame.topmost = on; break;
    case kSkipTaskbar:
      frame.skip_taskbar = on;
      if (slot) slot->entry.skip_taskbar = on;
      break;
    case kResizable:
      frame.resizable = on;
      // The entry must follow the frame, because apply_placement sets the frame's resizable from
      // it at each state change.
      if (slot) slot->entry.resizable = on;
      break;
    case kMinimiseButton: frame.minimise_button = on; break;
    case kMaximiseButton: frame.maximise_button = on; break;
    case kClosable:
      frame.closable = on;
      if (slot) slot->entry.closable = on;
      break;
    case kVisible: frame.visible = on; break;
    default: return;
  }
  w->set_frame(frame);
}

int32_t window_frame(void* record, double* out_xywh) {
  orv_ui::Window* w = resolve(record);
  if (!w || !out_xywh) return 0;
  // Divides by the system scale even if the window's monitor has another: with a system scale of
  // 1, a window 1200 pixels wide on a monitor at 1.5 reports 1200, not 800.
  const double scale = system_scale();
  IntRect r = window_rect(*w);
  out_xywh[0] = r.left / scale;
  out_xywh[1] = r.top / scale;
  out_xywh[2] = r.width() / scale;
  out_xywh[3] = r.height() / scale;
  return 1;
}

void set_content_size(void* record, int32_t has_position, double x, double y, int32_t has_size,
                      double width, double height) {
  orv_ui::Window* w = resolve(record);
  if (!w) return;
  const double scale = w->scale();
  if (has_position) {
    const double desktop = system_scale();
    orv_ui::WindowFrame frame = w->frame();
    // The position is in system logical units, whereas the size below is in the window's own.
    frame.position = {double(px(x * desktop)), double(px(y * desktop))};
    frame.positioned = true;
    w->set_frame(frame);
  }
  if (has_size) {
    WindowSlot* slot = slot_of(w);
    // The height asked for is the content's, so the bars are added on top. Their height is in
    // pixels: 48 at scale 1.5 adds 32.
    const double bars = slot ? slot->entry.bars_height / scale : 0;
    // Sizes below 1 become 1. With the constant as first argument, std::max also turns a value
    // that is no number into 1.
    w->resize({std::max(1.0, width), std::max(1.0, height + bars)});
  }
  if (WindowSlot* slot = slot_of(w)) {
    slot->placement.rect = window_rect(*w);
    // The normal rectangle changes only while the window is in its normal state, so a maximised or
    // full-screen window keeps the one from before.
    if (w->frame().show == orv_ui::ShowState::normal && !slot->state.full_screen)
      slot->placement.placement.normal = slot->placement.rect;
  }
}

void set_limits(void* record, double min_width, double min_height, double max_width,
                double max_height) {
  orv_ui::Window* w = resolve(record);
  WindowSlot* slot = slot_of(w);
  if (!slot) return;
  chrome::WindowEntry& e = slot->entry;
  // Zero stands for no limit given. Negative values become 0, and so does a value that is no
  // number, because the constant is the first argument.
  e.min_width = std::max(0.0, min_width);
  e.min_height = std::max(0.0, min_height);
  e.max_width = std::max(0.0, max_width);
  e.max_height = std::max(0.0, max_height);
  const double scale = w->scale();
  chrome::WindowGeometry g{window_rect(*w), window_rect(*w), int32_t(std::lround(96 * scale)),
                           show_of(w->frame().show), slot->state.full_screen};
  auto limits = chrome::apply_size_limits(&e, g);
  orv_ui::WindowFrame frame = w->frame();
  // The limits come back in pixels and the frame takes logical units: 600 at scale 1.5 becomes
  // 400. A limit without a value is written as 0.
  frame.min_size = {limits && limits->min_width ? *limits->min_width / scale : 0,
                    limits && limits->min_height ? *limits->min_height / scale : 0};
  frame.max_size = {limits && limits->max_width ? *limits->max_width / scale : 0,
                    limits && limits->max_height ? *limits->max_height / scale : 0};
  // Without limits the main window keeps the minimum it started with.
  const Host& h = host();
  // One starting value of at least 1 is enough to restore both, with a negative one counted as 0.
  if (!limits && is_main(*w) && (h.min_client_width >= 1 || h.min_client_height >= 1))
    frame.min_size = {double(std::max(h.min_client_width, 0)), double(std::max(h.min_client_height, 0))};
  // The window's current size takes the new limits at once.
  w->set_frame(frame);
}

void set_state(void* record, uint32_t state) {
  orv_ui::Window* w = resolve(record);
  WindowSlot* slot = slot_of(w);
  // The state is unsigned, so this one comparison turns away every value past the last known
  // state.
  if (!slot || state > window_state::kFullScreen) return;
  slot->reports_suppressed = true;
  // The user may have moved, resized or maximised the window since the last call, so the slot is
  // brought up to date before the new state is worked out from it.
  slot->placement.placement.show = show_of(w->frame().show);
  slot->placement.rect = window_rect(*w);
  if (slot->placement.placement.show == ShowState::normal && !slot->state.full_screen)
    slot->placement.placement.normal = slot->placement.rect;
  // Chosen from where the window is now, before it is moved.
  orv_ui::Monitor monitor = monitor_of(*w);
  uint32_t result = window_state::request(slot->placement, slot->state, state,
                                          rect_of(monitor.bounds), rect_of(monitor.work_area));
  apply_placement(*w, *slot);
  // Cleared before the report, so that size changes the callback itself causes are reported again.
  slot->reports_suppressed = false;
  // The state reached can differ from the one asked for; the report is then forced, so the caller
  // learns of it. Nothing reads the slot after this, since the callback may remove it.
  report_state(*slot, result, result != state);
}

// Returns the number of monitors, not of records written: with three monitors and room for two,
// two are filled and 3 comes back. A null array therefore just asks for the count.
int32_t monitors(OrvXamlMonitor* out, int32_t capacity) {
  std::vector<orv_ui::Monitor> list = all_monitors();
  const double system = system_scale(list);
  int32_t filled = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!out || filled >= capacity) continue;
    const orv_ui::Monitor& m = list[i];
    OrvXamlMonitor& r = out[filled++];
    r = OrvXamlMonitor{};
    // All monitors are divided by the system scale, not their own, so their positions fit
    // together: 2560 pixels at a system scale of 1.25 become 2048. The monitor's own scale is
    // passed on separately.
    r.x = m.bounds.x / system;
    r.y = m.bounds.y / system;
    r.width = m.bounds.width / system;
    r.height = m.bounds.height / system;
    r.work_x = m.work_area.x / system;
    r.work_y = m.work_area.y / system;
    r.work_width = m.work_area.width / system;
    r.work_height = m.work_area.height / system;
    r.scale = m.scale;
    r.primary = m.primary ? 1 : 0;
    // The monitor's name serves as both identifier and description, each cut to the size of its
    // field.
    copy_utf8_truncated(r.device_id, sizeof r.device_id, m.name);
    copy_utf8_truncated(r.description, sizeof r.description, m.name);
  }
  return int32_t(list.size());
}

}  // namespace orv_toolkit_xaml_sys::shim
