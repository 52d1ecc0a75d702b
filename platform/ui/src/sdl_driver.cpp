// The SDL2 driver: each window is an SDL window whose renderer shows the
// window's Cairo surface through a streaming texture; SDL input becomes the
// same input events that tests inject.
#include <cairo.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "orv/base/utf8.hpp"
#include "orv/ui/driver.hpp"
#include "orv/ui/loop.hpp"
#include "orv/ui/window.hpp"
#include "sdl_drop.hpp"
#include "sdl_library.hpp"
#include "sdl_wait.hpp"
#include "sdl_wake.hpp"
#include "sdl_wheel.hpp"

namespace orv_ui {
namespace {

// Called only once make_sdl_driver has loaded the library.
const SdlLibrary& sdl() { return **sdl_library(); }

// Maps SDL key codes to Windows virtual-key numbers, the key values the input events carry.
// Letters give their capital whatever Shift is doing. 0 means no mapping, and translate sends no
// key event for it.
std::uint32_t virtual_key(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>('0' + (key - SDLK_0));
  // Both ranges are contiguous, so F5 becomes 0x70 + 4 = 0x74.
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint32_t>(0x70 + (key - SDLK_F1));
  switch (key) {
    case SDLK_BACKSPACE: return kKeyBack;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyEnter;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_END: return kKeyEnd;
    case SDLK_HOME: return kKeyHome;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    // Left and right modifier keys keep separate numbers here, while modifiers() mostly merges the
    // two sides.
    case SDLK_LSHIFT: return 0xA0;
    case SDLK_RSHIFT: return 0xA1;
    case SDLK_LCTRL: return 0xA2;
    case SDLK_RCTRL: return 0xA3;
    case SDLK_LALT: return 0xA4;
    case SDLK_RALT: return 0xA5;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    default: return 0;
  }
}

// The modifiers held at the moment of the call. KMOD_ALT covers both sides, so right Alt sets
// kModAlt and kModRightAlt together.
std::uint32_t modifiers() {
  SDL_Keymod m = sdl().SDL_GetModState();
  std::uint32_t out = 0;
  if (m & KMOD_SHIFT) out |= kModShift;
  if (m & KMOD_CTRL) out |= kModControl;
  if (m & KMOD_ALT) out |= kModAlt;
  if (m & KMOD_GUI) out |= kModMeta;
  if (m & KMOD_RALT) out |= kModRightAlt;
  return out;
}

SDL_SystemCursor system_cursor(Cursor cursor) {
  switch (cursor) {
    case Cursor::text: return SDL_SYSTEM_CURSOR_IBEAM;
    case Cursor::wait: return SDL_SYSTEM_CURSOR_WAIT;
    case Cursor::cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Cursor::size_nwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case Cursor::size_nesw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case Cursor::size_we: return SDL_SYSTEM_CURSOR_SIZEWE;
    case Cursor::size_ns: return SDL_SYSTEM_CURSOR_SIZENS;
    case Cursor::size_all: return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::not_allowed: return SDL_SYSTEM_CURSOR_NO;
    case Cursor::hand: return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::busy: return SDL_SYSTEM_CURSOR_WAITARROW;
    default: return SDL_SYSTEM_CURSOR_ARROW;  // SDL has no up-arrow, help, pin or person
  }
}

SDL_HitTestResult sdl_hit_area(HitArea area) {
  switch (area) {
    case HitArea::caption: return SDL_HITTEST_DRAGGABLE;
    case HitArea::left: return SDL_HITTEST_RESIZE_LEFT;
    case HitArea::right: return SDL_HITTEST_RESIZE_RIGHT;
    case HitArea::top: return SDL_HITTEST_RESIZE_TOP;
    case HitArea::bottom: return SDL_HITTEST_RESIZE_BOTTOM;
    case HitArea::top_left: return SDL_HITTEST_RESIZE_TOPLEFT;
    case HitArea::top_right: return SDL_HITTEST_RESIZE_TOPRIGHT;
    case HitArea::bottom_left: return SDL_HITTEST_RESIZE_BOTTOMLEFT;
    case HitArea::bottom_right: return SDL_HITTEST_RESIZE_BOTTOMRIGHT;
    // Client areas, and anything else without a resize edge, stay ordinary window content.
    default: return SDL_HITTEST_NORMAL;
  }
}

// A window's hook says where the desktop may move or resize it; without
// one, or where it answers client, the desktop behaves as usual.
SDL_HitTestResult SDLCALL hit_test(SDL_Window*, const SDL_Point* point, void* data) {
  // `data` is the Window given to SDL_SetWindowHitTest in open_window, so that Window has to
  // outlive its SDL window.
  auto* window = static_cast<Window*>(data);
  if (!window->hit_test_hook) return SDL_HITTEST_NORMAL;
  return sdl_hit_area(window->hit_test_hook({double(point->x), double(point->y)}));
}

// SDL's handles for one window. They are raw and have no destructor: close_window releases them,
// and `owner` is merely a back reference. The texture stays null until the first present.
struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texture_width = 0, texture_height = 0;
  Window* owner = nullptr;
};

class SdlDriver final : public Driver {
 public:
  SdlDriver() {
    // Reserves an event type of our own, so that a wake-up cannot be taken for input.
    wake_event_ = sdl().SDL_RegisterEvents(1);
    // Wheel motion in fractions of a notch came with SDL 2.0.18.
    SDL_version v{};
    sdl().SDL_GetVersion(&v);
    // On older libraries translate falls back to the whole-notch fields, since the precise ones
    // are not filled in there.
    precise_wheel_ = SDL_VERSIONNUM(v.major, v.minor, v.patch) >= SDL_VERSIONNUM(2, 0, 18);
  }
  ~SdlDriver() override {
    // Cursors are freed while the video subsystem is still up. A slot may be null if SDL could not
    // create that shape.
    for (auto& [id, cursor] : cursors_)
      if (cursor) sdl().SDL_FreeCursor(cursor);
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  std::string_view name() const override { return "sdl"; }
  Clock& clock() override { return clock_; }

  // Creates the SDL window and its renderer, then links them to `window`. On failure nothing stays
  // registered and driver_data is untouched.
  std::expected<void, UiError> open_window(Window& window) override {
    auto w = std::make_unique<SdlWindow>();
    w->owner = &window;
    w->window = sdl().SDL_CreateWindow(window.title().c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 static_cast<int>(window.client_size().width),
                                 static_cast<int>(window.client_size().height), SDL_WINDOW_RESIZABLE);
    if (!w->window) return std::unexpected(UiError{kFailure, fmt::format("SDL_CreateWindow: {}", sdl().SDL_GetError())});
    w->renderer = sdl().SDL_CreateRenderer(w->window, -1, 0);
    // If no renderer comes from SDL's own choice, a software one is asked for by name before
    // giving up.
    if (!w->renderer) w->renderer = sdl().SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer) {
      // The message is copied first, because later SDL calls may overwrite the buffer SDL_GetError
      // points to.
      std::string error = sdl().SDL_GetError();
      sdl().SDL_DestroyWindow(w->window);
      return std::unexpected(UiError{kFailure, "SDL_CreateRenderer: " + error});
    }
    // A plain pointer to the heap object, which stays where it is when the unique_ptr moves into
    // the map below.
    window.driver_data = w.get();
    sdl().SDL_SetWindowHitTest(w->window, hit_test, &window);
    // Filed under SDL's window id, because that is what events carry and window_of searches by.
    windows_[sdl().SDL_GetWindowID(w->window)] = std::move(w);
    // SDL sends SDL_TEXTINPUT events only while text input is started.
    sdl().SDL_StartTextInput();
    return {};
  }

  // Releases the texture and renderer before the window they belong to. Clearing driver_data turns
  // later present, update_window and similar calls into no-ops. A window that was not opened here
  // is ignored.
  void close_window(Window& window) override {
    for (auto it = windows_.begin(); it != windows_.end(); ++it)
      if (it->second->owner == &window) {
        SdlWindow& w = *it->second;
        if (w.texture) sdl().SDL_DestroyTexture(w.texture);
        sdl().SDL_DestroyRenderer(w.renderer);
        sdl().SDL_DestroyWindow(w.window);
        // Destroys the object `w` refers to and invalidates the iterator, hence the return
        // straight after.
        windows_.erase(it);
        window.driver_data = nullptr;
        return;
      }
  }

  // Copies the window's finished surface to the screen. It does nothing before open_window, after
  // close_window or while there is no surface.
  void present(Window& window) override {
    auto* w = static_cast<SdlWindow*>(window.driver_data);
    cairo_surface_t* surface = window.surface();
    if (!w || !surface) return;
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // The texture is kept between frames and replaced when the surface changes size. If creation
    // fails the pointer is null, so the next present tries again.
    if (!w->texture || w->texture_width != width || w->texture_height != height) {
      if (w->texture) sdl().SDL_DestroyTexture(w->texture);
      // Cairo's ARGB32 is SDL's ARGB8888: the same 32-bit words.
      w->texture = sdl().SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
      w->texture_width = width;
      w->texture_height = height;
      if (!w->texture) return;
    }
    // The stride is passed because Cairo may pad its rows beyond width * 4 bytes.
    sdl().SDL_UpdateTexture(w->texture, nullptr, cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface));
    sdl().SDL_RenderClear(w->renderer);
    // With no rectangles given, the texture is stretched over the whole target, so a surface not
    // yet laid out at a new window size still fills it.
    sdl().SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    sdl().SDL_RenderPresent(w->renderer);
  }

  // Applies the complete frame each time instead of tracking what changed, so it can be called
  // after any change to the title or frame.
  void update_window(Window& window) override {
    auto* w = static_cast<SdlWindow*>(window.driver_data);
    if (!w) return;
    const WindowFrame& f = window.frame();
    sdl().SDL_SetWindowTitle(w->window, window.title().c_str());
    // Without an explicit position the desktop's placement is left alone.
    if (f.positioned) sdl().SDL_SetWindowPosition(w->window, int(f.position.x), int(f.position.y));
    sdl().SDL_SetWindowBordered(w->window, f.decorated ? SDL_TRUE : SDL_FALSE);
    sdl().SDL_SetWindowResizable(w->window, f.resizable ? SDL_TRUE : SDL_FALSE);
    sdl().SDL_SetWindowAlwaysOnTop(w->window, f.topmost ? SDL_TRUE : SDL_FALSE);
    sdl().SDL_SetWindowMinimumSize(w->window, int(f.min_size.width), int(f.min_size.height));
    // A side of 0 means no limit there, but SDL wants two positive numbers. A maximum of 800 by 0
    // is therefore passed as 800 by 16384.
    if (f.max_size.width > 0 || f.max_size.height > 0)
      sdl().SDL_SetWindowMaximumSize(w->window, f.max_size.width > 0 ? int(f.max_size.width) : 16384,
                               f.max_size.height > 0 ? int(f.max_size.height) : 16384);
    if (!f.visible) {
      sdl().SDL_HideWindow(w->window);
      // A hidden window skips the show state, which is applied when a later update makes it
      // visible.
      return;
    }
    sdl().SDL_ShowWindow(w->window);
    // The flags are read after showing, and each state is requested only if the window is not
    // already in it. That avoids sending the window manager needless changes.
    Uint32 flags = sdl().SDL_GetWindowFlags(w->window);
    switch (f.show) {
      case ShowState::minimised:
        if (!(flags & SDL_WINDOW_MINIMIZED)) sdl().SDL_MinimizeWindow(w->window);
        break;
      case ShowState::maximised:
        if (!(flags & SDL_WINDOW_MAXIMIZED)) sdl().SDL_MaximizeWindow(w->window);
        break;
      case ShowState::normal:
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) sdl().SDL_RestoreWindow(w->window);
        break;
    }
  }

  void raise_window(Window& window) override {
    if (auto* w = static_cast<SdlWindow*>(window.driver_data)) sdl().SDL_RaiseWindow(w->window);
  }

  // Acts for modal windows alone, and needs both windows to be open already; without an owner it
  // does nothing.
  void set_owner(Window& window, Window* owner, bool modal) override {
    auto* w = static_cast<SdlWindow*>(window.driver_data);
    auto* o = owner ? static_cast<SdlWindow*>(owner->driver_data) : nullptr;
    // Only X11 knows modal windows; elsewhere the call fails and changes nothing.
    if (w && o && modal) sdl().SDL_SetWindowModalFor(w->window, o->window);
  }

  void request_attention(Window& window, bool until_active) override {
    if (auto* w = static_cast<SdlWindow*>(window.driver_data))
      sdl().SDL_FlashWindow(w->window, until_active ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_BRIEFLY);
  }

  void show_cursor(Window&, Cursor cursor) override {
    // Hiding switches visibility only. The next visible cursor has to switch it back on, which is
    // why SDL_ENABLE is set on each such call.
    if (cursor == Cursor::hidden) {
      sdl().SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    sdl().SDL_ShowCursor(SDL_ENABLE);
    SDL_SystemCursor id = system_cursor(cursor);
    // Indexing adds a null slot on first use. A shape is created once and then reused; if creation
    // fails the slot stays null, the present cursor remains and the next call tries again.
    auto& slot = cursors_[id];
    if (!slot) slot = sdl().SDL_CreateSystemCursor(id);
    if (slot) sdl().SDL_SetCursor(slot);
  }

  std::uint32_t held_modifiers() const override { return modifiers(); }

  // Another program's text is held as every string is: bytes that are not
  // UTF-8 become replacement characters.
  std::string clipboard_text() const override {
    // SDL allocates this text and the caller has to give it back with SDL_free, so it is copied
    // into the string first.
    char* held = sdl().SDL_GetClipboardText();
    if (!held) return {};
    std::string text(held);
    sdl().SDL_free(held);
    orv::utf8::make_valid(text);
    return text;
  }
  void set_clipboard_text(std::string text) override { sdl().SDL_SetClipboardText(text.c_str()); }

  // Sleeps until the first event or the timeout, then empties SDL's queue. A negative millisecond
  // count means waiting without limit.
  void wait(Loop& loop, std::chrono::nanoseconds timeout) override {
    SDL_Event event;
    const int ms = sdl_wait_ms(timeout);
    int got = ms < 0 ? sdl().SDL_WaitEvent(&event) : sdl().SDL_WaitEventTimeout(&event, ms);
    // Everything already queued is translated before returning, so a burst of motion does not cost
    // one wait per event. After a timeout `got` is 0 and nothing runs.
    while (got) {
      translate(loop, event);
      got = sdl().SDL_PollEvent(&event);
    }
  }

  // Ends a wait that is blocking in SDL. wake_posted_ stands for a wake-up event still in the
  // queue, and translate clears it when that event arrives. SDL_PushEvent may be called from any
  // thread.
  void wake() override {
    // The items themselves never pass through SDL's bounded queue.
    (void)post_sdl_wake(wake_posted_, [this] {
      SDL_Event event{};
      event.type = wake_event_;
      return sdl().SDL_PushEvent(&event);
    });
  }

  // Lists the displays in SDL's order, with display 0 as the primary. The second rectangle is the
  // usable area, without parts the desktop keeps for itself.
  std::vector<Monitor> monitors() const override {
    std::vector<Monitor> out;
    int count = sdl().SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
      SDL_Rect b, u;
      sdl().SDL_GetDisplayBounds(i, &b);
      sdl().SDL_GetDisplayUsableBounds(i, &u);
      float dpi = 96;
      // The horizontal density is used. A failed or senseless answer counts as 96, which is scale
      // 1; 144 would give 1.5.
      if (sdl().SDL_GetDisplayDPI(i, nullptr, &dpi, nullptr) != 0 || dpi <= 0) dpi = 96;
      const char* name = sdl().SDL_GetDisplayName(i);
      out.push_back({name ? name : fmt::format("display-{}", i), {double(b.x), double(b.y), double(b.w), double(b.h)},
                     {double(u.x), double(u.y), double(u.w), double(u.h)}, dpi / 96.0, i == 0});
    }
    return out;
  }

 private:
  // Gives null for an id no longer in the map, as happens when events are still queued for a
  // window that has been closed. Translate checks for this before it uses the window.
  Window* window_of(Uint32 id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second->owner;
  }

  // Turns one SDL event into loop input or a window message. Input for an unknown window is
  // dropped, except that a drop may go to the main window.
  void translate(Loop& loop, const SDL_Event& e) {
    // Tested ahead of the switch because the type is handed out at run time and cannot be a case
    // label.
    if (e.type == wake_event_) {
      // From here on a new wake needs a new event, so the flag has to be cleared or later wake-ups
      // would be held back.
      wake_posted_.store(false);
      return;
    }
    switch (e.type) {
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // Motion and button events lie in different members of the union, so the window id is read
        // from the one that matches the type.
        Uint32 id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
        Window* w = window_of(id);
        if (!w) return;
        PointerInput p;
        if (e.type == SDL_MOUSEMOTION) {
          p.phase = PointerPhase::move;
          p.data.position = {double(e.motion.x), double(e.motion.y)};
        } else {
          p.phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::down : PointerPhase::up;
          p.data.position = {double(e.button.x), double(e.button.y)};
        }
        // The event names just one button, while the input wants all that are held, so the full
        // state is queried. Left is 1, right 2 and middle 4, unlike SDL's own masks, where middle
        // comes before right. Left and right together give 3.
        Uint32 state = sdl().SDL_GetMouseState(nullptr, nullptr);
        p.data.buttons = (state & SDL_BUTTON_LMASK ? 1u : 0u) | (state & SDL_BUTTON_RMASK ? 2u : 0u) |
                         (state & SDL_BUTTON_MMASK ? 4u : 0u);
        loop.enqueue_input(*w, p);
        return;
      }
      case SDL_MOUSEWHEEL: {
        Window* w = window_of(e.wheel.windowID);
        if (!w) return;
        int x = 0, y = 0;
        // The turn is placed where the pointer is, which is asked for separately from the wheel
        // amounts.
        sdl().SDL_GetMouseState(&x, &y);
        const double notches_x = precise_wheel_ ? e.wheel.preciseX : e.wheel.x;
        const double notches_y = precise_wheel_ ? e.wheel.preciseY : e.wheel.y;
        // One SDL event can carry both axes, so its result is a list, and every input in it is
        // queued.
        for (const PointerInput& p : sdl_wheel_inputs(notches_x, notches_y, {double(x), double(y)}))
          loop.enqueue_input(*w, p);
        return;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        Window* w = window_of(e.key.windowID);
        if (!w) return;
        KeyInput k{e.type == SDL_KEYDOWN, {virtual_key(e.key.keysym.sym), e.key.repeat != 0, modifiers()}};
        // Text events have no repeat flag, so it is remembered here for the SDL_TEXTINPUT that
        // follows. It is set before the test below, so keys without a mapping count too, and a key
        // release clears it.
        typing_repeat_ = k.down && k.data.repeat;
        if (k.data.key) loop.enqueue_input(*w, k);
        return;
      }
      case SDL_TEXTINPUT: {
        // The text follows the key press that typed it.
        if (Window* w = window_of(e.text.windowID)) loop.enqueue_input(*w, TextInput{e.text.text, typing_repeat_});
        return;
      }
      case SDL_WINDOWEVENT: {
        Window* w = window_of(e.window.windowID);
        if (!w) return;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: loop.user_close(*w); return;
          // SDL sends this event for size changes by the user and by the program alike, so both
          // lead to a new layout.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            loop.enqueue_message(*w, {WindowMessage::Type::resized, {double(e.window.data1), double(e.window.data2)}});
            return;
          case SDL_WINDOWEVENT_FOCUS_GAINED: loop.enqueue_message(*w, {WindowMessage::Type::activated, {}}); return;
          case SDL_WINDOWEVENT_FOCUS_LOST: loop.enqueue_message(*w, {WindowMessage::Type::deactivated, {}}); return;
          // The desktop has uncovered or lost the window's pixels, so they have to be drawn again.
          case SDL_WINDOWEVENT_EXPOSED: w->invalidate_render(); return;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED: {
            // Onto a monitor of another density: lay out again at its scale.
            float dpi = 0;
            // If the density is unknown the window keeps its present scale, unlike monitors(),
            // which falls back to 96.
            if (sdl().SDL_GetDisplayDPI(e.window.data1, nullptr, &dpi, nullptr) != 0 || dpi <= 0) return;
            WindowMessage message{WindowMessage::Type::scale_changed, {}};
            message.scale = dpi / 96.0;
            loop.enqueue_message(*w, message);
            return;
          }
          default: return;
        }
      }
      // Starts a fresh collection and discards one that was never completed.
      case SDL_DROPBEGIN: dropped_.emplace(); return;
      case SDL_DROPFILE:
      case SDL_DROPTEXT: {
        // Collected until the drop completes; a drop without a begin is one item.
        bool alone = !dropped_;
        // Without a begin event no completion is awaited: the item gets a collection of its own,
        // delivered at the end of this case.
        if (alone) dropped_.emplace();
        if (e.drop.file) {
          if (e.type == SDL_DROPTEXT) dropped_->add_text(e.drop.file);
          else dropped_->add_file(e.drop.file);
          // SDL leaves this string to the receiver. It is freed as soon as it has been added, so
          // SdlDrop must not hold on to the pointer.
          sdl().SDL_free(e.drop.file);
        }
        if (alone) deliver_drop(loop, e.drop.windowID);
        return;
      }
      case SDL_DROPCOMPLETE: deliver_drop(loop, e.drop.windowID); return;
      case SDL_QUIT:
        // SIGINT and SIGTERM arrive as SDL_QUIT: ask the main window to close.
        if (Window* main = loop.main_window()) loop.enqueue_message(*main, {WindowMessage::Type::close_requested, {}});
        return;
      default: return;
    }
  }

  // Drops carry no position: they land where the pointer is.
  void deliver_drop(Loop& loop, Uint32 window_id) {
    // Takes the collection out before anything can return early, so even a drop that finds no
    // window leaves nothing behind for the next one.
    std::optional<SdlDrop> data = std::exchange(dropped_, std::nullopt);
    Window* w = window_of(window_id);
    // A drop whose window id is not known goes to the main window, if there is one.
    if (!w && loop.main_window()) w = loop.main_window();
    if (!w || !data) return;
    int x = 0, y = 0;
    sdl().SDL_GetMouseState(&x, &y);
    loop.enqueue_input(*w, OutsideDropInput{{double(x), double(y)}, std::move(*data).package()});
  }

  SteadyClock clock_;
  std::optional<SdlDrop> dropped_;  // the drop under way
  bool typing_repeat_ = false;  // the last key press was an auto-repeat
  Uint32 wake_event_ = 0;
  bool precise_wheel_ = false;
  // Atomic because wake may run on another thread while the loop's thread clears it in translate.
  std::atomic<bool> wake_posted_{false};
  // Keyed by SDL window id. The unique_ptr keeps each SdlWindow at a fixed address, which
  // driver_data relies on.
  std::map<Uint32, std::unique_ptr<SdlWindow>> windows_;
  // Shapes created so far, kept until the driver goes.
  std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
};

}  // namespace

// The order is fixed: load the library, since sdl() dereferences it, then set the hints, then
// start SDL, which reads them, and build the driver last. Each failure comes back as an error with
// SDL's or the loader's text.
std::expected<std::unique_ptr<Driver>, UiError> make_sdl_driver() {
  if (auto loaded = sdl_library(); !loaded)
    return std::unexpected(UiError{kFailure, fmt::format("SDL could not start: {}", loaded.error())});
  // The last window's close button is that window's close request alone, so
  // that a window that may not close stays open; SDL_QUIT then only carries
  // the termination signals.
  sdl().SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Frames are drawn on the CPU, so showing them needs no GL context: its
  // start-up (the GL libraries and, without a GPU, a software rasteriser's
  // compiler and threads) would sit before the first frame. At this
  // priority SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
  // environment still choose.
  sdl().SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // Also stops SDL from using a GL texture behind the software renderer's window surface.
  sdl().SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return std::unexpected(UiError{kFailure, fmt::format("SDL could not start: {}", sdl().SDL_GetError())});
  // The driver is built only after a successful start, because its constructor registers an event
  // type and its destructor shuts down the same two subsystems.
  return std::unique_ptr<Driver>(new SdlDriver());
}

}  // namespace orv_ui
