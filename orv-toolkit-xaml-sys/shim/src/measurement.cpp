/*
 * Works out how large an element wants to be and where its first line of text sits, without
 * letting sizes set by earlier layout decide the answer. `measure` sizes image views from their
 * content alone and other elements through the toolkit, forcing one layout pass and a second try
 * when a side comes back zero. `baseline` asks a text block's own text layout, and falls back on
 * arithmetic from font size, padding and border for controls.
 */
#include "measurement.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "control_names.hpp"
#include "image_views.hpp"
#include "orv/ui/layout.hpp"
#include "orv/ui/text_layout.hpp"
#include "orv/ui/window.hpp"
#include "records.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// Set while a measurement forces a layout pass, so that pass starts no other.
bool forcing_layout = false;

double available(double side) { return side < 0 ? kUnbounded : double(float(side)); }

// Each step may fail on its own; the measurement goes on with what it has.
template <class F>
void step(F&& f) {
  try {
    f();
  } catch (...) {
  }
}

// The first child decides, and the available space plays no part. A view without children, drawing
// or bitmap is 0 by 0.
orv_ui::Size natural_image_view_size(Element& view) {
  auto children = view.children();
  if (children.empty()) return {};
  Element& content = *children[0];
  if (content.kind() == Kind::viewbox) {
    Element* drawing = content.child();
    return drawing ? orv_ui::Size{drawing->get_double(Prop::width), drawing->get_double(Prop::height)} : orv_ui::Size{};
  }
  if (content.kind() == Kind::image) {
    orv_ui::Value v = content.get(Prop::source);
    auto* bitmap = std::get_if<orv_ui::BitmapRef>(&v);
    if (!bitmap || !*bitmap) return {};
    return {double((*bitmap)->width), double((*bitmap)->height)};
  }
  orv_ui::measure(content, {kUnbounded, kUnbounded});
  return content.layout().desired;
}

}  // namespace

void measure(ElementHandle* handle, double available_width, double available_height, double* out_width,
             double* out_height) {
  // Written before the null check, so an unknown handle reads as 0 by 0.
  if (out_width) *out_width = 0;
  if (out_height) *out_height = 0;
  Element* e = element_of(handle);
  if (!e) return;
  // A layout forced below reports to the program, which may destroy the
  // handle: the element is held until its size is read.
  const orv_ui::Ref<Element> held(e);
  orv_ui::Size desired;
  if (image_view_of(e)) {
    desired = natural_image_view_size(*e);
  } else {
    orv_ui::Size space{available(available_width), available(available_height)};
    // An explicit size set by earlier layout would answer for the content.
    std::optional<double> width, height;
    // NaN marks an unset side, so only sides that really held a number are cleared and later put
    // back.
    if (double w = e->get_double(Prop::width); !std::isnan(w)) width = w;
    if (double h = e->get_double(Prop::height); !std::isnan(h)) height = h;
    if (width) e->set(Prop::width, std::numeric_limits<double>::quiet_NaN());
    if (height) e->set(Prop::height, std::numeric_limits<double>::quiet_NaN());
    // An exception must not escape here, or the cleared width and height would never be restored.
    // A failure leaves 0 by 0, which leads to the retry below.
    step([&] { desired = orv_ui::measure(*e, space); });
    if ((desired.width == 0 || desired.height == 0) && !forcing_layout) {
      forcing_layout = true;
      step([&] {
        if (orv_ui::Window* w = e->window()) w->update_layout();
      });
      forcing_layout = false;
      step([&] { desired = orv_ui::measure(*e, space); });
    }
    desired.width = std::max(desired.width, e->get_double(Prop::min_width));
    desired.height = std::max(desired.height, e->get_double(Prop::min_height));
    if (width) e->set(Prop::width, *width);
    if (height) e->set(Prop::height, *height);
  }
  if (out_width) *out_width = double(float(desired.width));
  if (out_height) *out_height = double(float(desired.height));
}

double control_baseline(double f, orv_ui::Thickness p, orv_ui::Thickness b, double height) {
  double top = p.top + b.top;
  double inner = height - top - p.bottom - b.bottom;
  double line = f * 1.33;
  double slack = inner > line ? (inner - line) * 0.5 : 0;
  return slack + top + f * 0.86;
}

double baseline(ElementHandle* handle, double height) {
  Element* e = element_of(handle);
  if (!e) return -1;
  if (e->kind() == Kind::text_block) {
    orv_ui::Thickness p = e->get_thickness(Prop::padding);
    // Without an actual width yet, the text is laid out on unbounded width, so it does not wrap.
    double width = e->actual_size().width > 0 ? e->actual_size().width - p.horizontal() : kUnbounded;
    return p.top + e->text_layout(width).baseline();
  }
  if (e->has(orv_ui::kControl)) {
    double f = e->get_double(Prop::font_size);
    if (f > 0) return control_baseline(f, e->get_thickness(Prop::padding), e->get_thickness(Prop::border_thickness), height);
  }
  return -1;
}

}  // namespace orv_toolkit_xaml_sys::shim
