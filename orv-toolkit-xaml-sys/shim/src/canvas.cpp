#include "canvas.hpp"

#include <cairo.h>

#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "canvas_bitmap_cache.hpp"
#include "canvas_replay.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "image_registry.hpp"
#include "island.hpp"
#include "keys.hpp"
#include "records.hpp"
#include "side_table.hpp"
#include "orv/ui/error.hpp"
#include "orv/xaml_sys/entry_guard.hpp"
#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr std::int32_t kMaxRenderSide = 16384;

struct CanvasState {
  Ref<Element> surface;  // draws the list
  CanvasDisplayList list;
};

// Keyed by the host; the draw handler holds its state weakly, so a canvas
// destroyed while a frame is pending draws nothing.
SideTable<std::shared_ptr<CanvasState>> canvas_registry;

[[noreturn]] void render_failed(std::int32_t code, std::string message) {
  throw entry_guard::PlatformError(static_cast<std::uint32_t>(code), std::move(message));
}

}  // namespace

ElementHandle* new_canvas(std::uint64_t ctx, OrvXamlKeyQuery handles_keys, OrvXamlKeyQuery captures_keyboard,
                          OrvXamlKeyCallback on_key) {
  auto state = std::make_shared<CanvasState>();
  state->surface = create_element(orv_ui::Kind::grid);
  std::weak_ptr<CanvasState> weak = state;
  state->surface->set_draw_handler([weak](cairo_t* cr, orv_ui::Size size) {
    if (auto alive = weak.lock()) paint_canvas(cr, alive->list, float(size.width), float(size.height), 1.0f);
  });
  Ref<Element> host = create_element(orv_ui::Kind::content_control);
  host->set(Prop::is_tab_stop, true);
  if (auto put = host->set_child(state->surface); !put) fail(put.error());
  // A press anywhere on the drawing gives it the keyboard.
  host->add_handler(
      orv_ui::Event::pointer_pressed,
      [](Element& self, orv_ui::EventArgs&) {
        if (self.window()) (void)self.window()->focus(self, orv_ui::FocusState::pointer);
      },
      true);
  ElementHandle* handle = new_handle(host);
  orv_attach_keys(handle, ctx, handles_keys, captures_keyboard, on_key);
  if (!canvas_registry.find(host.get())) canvas_registry[host.get()] = std::move(state);
  return handle;
}

void update_canvas(ElementHandle* canvas, const double* commands, std::int32_t count, const char* texts) {
  std::shared_ptr<CanvasState>* state = canvas_registry.find(element_of(canvas));
  if (!state) return;
  set_display_list((*state)->list, commands, count, texts);
  (*state)->surface->invalidate_render();
}

std::int32_t render_canvas_bitmap(std::uint64_t key, const double* commands, std::int32_t count, const char* texts,
                                  std::int32_t width, std::int32_t height, double scale) {
  // Refused before any pixel memory is taken. The pixel budget is the
  // decoder's: a larger picture could not be read back, and the registry
  // keeps the rendered pixels.
  if (width < 1 || height < 1 || width > kMaxRenderSide || height > kMaxRenderSide ||
      std::int64_t{width} * height > kMaxDecodedPixels)
    render_failed(orv_ui::kInvalidArgument, fmt::format("cannot render {}x{} pixels", width, height));
  CanvasDisplayList list;
  set_display_list(list, commands, count, texts);

  // Drawn straight into the picture's pixels: cairo's rows of 32-bit pixels
  // are exactly width x 4 bytes.
  DecodedImage image = DecodedImage::blank(width, height);
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_image_surface_create_for_data(image.pixels.data(), CAIRO_FORMAT_ARGB32, width, height, image.stride),
      cairo_surface_destroy);
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  paint_canvas(cr.get(), list, float(width), float(height), static_cast<float>(scale));
  cairo_surface_flush(surface.get());
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    render_failed(orv_ui::kFailure, cairo_status_to_string(cairo_status(cr.get())));
  cr.reset();
  surface.reset();
  register_rendered_image(key, std::move(image));
  return 0;
}

}  // namespace orv_toolkit_xaml_sys::shim
