#include "range_controls.hpp"

#include <utility>

#include "control_names.hpp"
#include "elements.hpp"
#include "records.hpp"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr double kLargeSpinner = 48, kSmallSpinner = 32, kRingMinimum = 20;

// Set while the program writes a slider's value: the change it raises is
// no user's.
bool slider_echo = false;

// Sliders whose handles live. A slider that leaves the tree mid-drag hears
// of its lost capture with the next layout, after the backend may have
// destroyed its handle and the view behind `ctx`: it reports nothing then.
SideTable<bool> live_sliders;

void set_min_size(Element& e, double size) {
  e.set(Prop::min_width, size);
  e.set(Prop::min_height, size);
}

}  // namespace

ElementHandle* slider_new(double value, double minimum, double maximum, double step, uint64_t ctx,
                          OrvXamlSliderCallback on_change) {
  Ref<Element> slider = create_element(Kind::slider);
  // A bound that is no finite number is refused by the range itself, which
  // keeps its default there.
  slider->set(Prop::minimum, minimum);
  slider->set(Prop::maximum, maximum);
  if (step > 0) slider->set(Prop::step_frequency, step);
  slider->set(Prop::range_value, value);
  auto report = [ctx, on_change](int32_t final_value) {
    return [=](Element& self, EventArgs&) {
      if (on_change && live_sliders.find(&self)) on_change(ctx, self.get_double(Prop::range_value), final_value);
    };
  };
  auto changing = report(0);
  slider->add_handler(Event::value_changed, [changing](Element& self, EventArgs& args) {
    if (!slider_echo) changing(self, args);
  });
  // The end of a drag or press, and a released key, make the value final.
  slider->add_handler(Event::pointer_capture_lost, report(1));
  slider->add_handler(Event::key_up, report(1));
  live_sliders[slider.get()] = true;
  return new_handle(std::move(slider));
}

void slider_set_value(ElementHandle* handle, double value) {
  Element* slider = element_of_kind(handle, Kind::slider);
  if (!slider || slider->get_double(Prop::range_value) == value) return;
  slider_echo = true;
  struct Clear {
    ~Clear() { slider_echo = false; }
  } clear;
  slider->set(Prop::range_value, value);
}

ElementHandle* progress_new(int32_t bar, int32_t thousandths) {
  if (!bar) {
    Ref<Element> ring = create_element(Kind::progress_ring);
    ring->set(Prop::is_active, true);
    set_min_size(*ring, kRingMinimum);
    return new_handle(std::move(ring));
  }
  Ref<Element> progress = create_element(Kind::progress_bar);
  progress->set(Prop::minimum, 0.0);
  progress->set(Prop::maximum, 1000.0);
  progress->set(Prop::is_indeterminate, false);
  progress->set(Prop::range_value, double(thousandths));
  return new_handle(std::move(progress));
}

void progress_set_value(ElementHandle* handle, int32_t thousandths) {
  Element* bar = element_of_kind(handle, Kind::progress_bar);
  if (bar && static_cast<int64_t>(bar->get_double(Prop::range_value)) != thousandths)
    bar->set(Prop::range_value, double(thousandths));
}

int32_t progress_is_ring(ElementHandle* handle) { return element_of_kind(handle, Kind::progress_ring) ? 1 : 0; }

ElementHandle* spinner_new(int32_t large, int32_t active) {
  auto ring = Element::create(Kind::progress_ring);
  if (!ring) {
    Ref<Element> text = create_element(Kind::text_block);
    text->set(Prop::text, std::string("\u2026"));
    return new_handle(std::move(text));
  }
  Element& r = **ring;
  r.set(Prop::is_active, active != 0);
  if (large) {
    r.set(Prop::width, kLargeSpinner);
    r.set(Prop::height, kLargeSpinner);
  }
  set_min_size(r, large ? kLargeSpinner : kSmallSpinner);
  return new_handle(std::move(*ring));
}

void spinner_set_active(ElementHandle* handle, int32_t active) {
  if (Element* ring = element_of_kind(handle, Kind::progress_ring)) ring->set(Prop::is_active, active != 0);
}

}  // namespace orv_toolkit_xaml_sys::shim
