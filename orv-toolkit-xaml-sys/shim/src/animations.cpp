/*
 * Moves element properties to new values, at once, after a delay or through a storyboard, and
 * combines translation, scale and rotation into one render transform. The setters pass a start, an
 * end and an AnimationTarget to animate, which first stops whatever holds the same property name
 * and then records the new change. Two side tables keyed by element hold the changes under way and
 * the transform parts. Late callbacks look their entry up again and compare its number, so a
 * change that has been replaced or stopped writes nothing.
 */
#include "animations.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "containers.hpp"
#include "host.hpp"
#include "image_views.hpp"
#include "posting.hpp"
#include "records.hpp"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::AnimatedValue;
using orv_ui::Element;
using orv_ui::Prop;

// Where an animation under way writes; shared by its closures, which are
// copied freely, so that a control rebuilt in its place can take it over.
struct Owner {
  // Weak, so an animation under way does not keep its element alive; the callbacks that finish a
  // change give up once it is gone.
  orv_ui::Weak<Element> element;
  AnimationTarget target;
};

struct PropertyAnimation {
  std::shared_ptr<Owner> owner;
  // Null while just a delayed jump is pending, and again after a stop.
  std::shared_ptr<orv_ui::Storyboard> running;
  std::optional<uint64_t> generation;  // of the latest animation started
  std::optional<uint64_t> delayed;     // a jump to the end still due after its delay
};

// Per element, by property name.
SideTable<std::map<std::string, PropertyAnimation, std::less<>>> animations;
SideTable<CompositeTransform> composite_transforms;
// Raised before each use and shared by all elements, so a number stays unique even when an entry
// moves to another element.
uint64_t animation_counter = 0;
constexpr std::string_view kColorProperty = "BgColor";
constexpr std::string_view kTransformProperties[] = {"TranslateX", "TranslateY", "ScaleX", "ScaleY", "Rotation"};

// Shared by the closures of one target, which are copied freely.
std::shared_ptr<const orv_ui::Weak<Element>> weak_of(Element& e) {
  return std::make_shared<const orv_ui::Weak<Element>>(&e);
}

std::shared_ptr<Owner> owner_of(Element& e, AnimationTarget target) {
  return std::make_shared<Owner>(Owner{orv_ui::Weak<Element>(&e), std::move(target)});
}

// Rounds halves away from zero.
int64_t round_ticks(double v) { return std::llround(v); }

// At least two samples are needed, because the frame times divide by the sample count less one.
bool has_key_frames(const OrvAnim& a) { return a.duration_ms > 0 && a.sample_count > 1 && a.samples; }

// The start value arrives by value, read by the caller before the stop below takes the old
// animation away. Without usable samples the change becomes a plain set, or a single jump if there
// is a delay.
template <class Mix>
void animate(Element& element, std::string_view property, AnimatedValue from, AnimatedValue to, const OrvAnim* anim,
             AnimationTarget target, Mix mix) {
  stop_animation(element, property);
  if (!anim || !has_key_frames(*anim)) {
    if (anim && anim->delay_ms > 0) {
      target.set_local(from);
      // The jump is void once a later change or a stop owns the property.
      uint64_t due = ++animation_counter;
      PropertyAnimation& entry = animations[&element][std::string(property)];
      // Both take the new number: `delayed` lets the jump run, and `generation` no longer matches
      // a storyboard started earlier.
      entry.generation = entry.delayed = due;
      entry.owner = owner_of(element, std::move(target));
      run_after_ms(uint32_t(anim->delay_ms), [owner = entry.owner, name = std::string(property), to, due] {
        orv_ui::Ref<Element> e = owner->element.lock();
        if (!e) return;
        auto* table = animations.find(e.get());
        if (!table) return;
        auto found = table->find(name);
        // A stop empties `delayed` and a later jump gives it another number; either way the
        // comparison fails and this callback does nothing.
        if (found == table->end() || found->second.delayed != due) return;
        found->second.delayed.reset();
        owner->target.set_local(to);
      });
    } else {
      target.set_local(to);
    }
    return;
  }
  auto storyboard = orv_ui::Storyboard::create();
  int32_t n = anim->sample_count;
  // Spreads the samples evenly from 0 to the full duration, in ticks of 10,000 per millisecond.
  // Five samples over 200 ms fall at 0, 500,000, 1,000,000, 1,500,000 and 2,000,000.
  for (int32_t i = 0; i < n; ++i)
    storyboard->key_frames.push_back(
        {round_ticks(double(i) * anim->duration_ms / (n - 1) * 10000), mix(from, to, anim->samples[i])});
  storyboard->duration = round_ticks(anim->duration_ms * 10000.0);
  storyboard->auto_reverse = anim->auto_reverse != 0;
  // The count is of repeats after the first run, hence the added one. A repeat of 3 gives 4, or 2
  // with auto-reverse, where a run there and a run back make up one iteration. The largest 32-bit
  // value means without end.
  storyboard->repeat_count = anim->repeat == 0xFFFFFFFFu ? std::numeric_limits<double>::infinity()
                                                         : (double(anim->repeat) + 1) * (anim->auto_reverse ? 0.5 : 1);
  storyboard->begin_time = round_ticks(anim->delay_ms * 10000.0);
  target.set_local(from);  // shows during the delay
  auto owner = owner_of(element, std::move(target));
  // Writes go through the shared owner, not a captured element, so hand_over_composite_transform
  // can redirect a storyboard that is already running.
  storyboard->set_target([owner](const AnimatedValue& v) { owner->target.set_animated(v); },
                         [owner] { owner->target.clear_animated(); });
  uint64_t n_started = ++animation_counter;
  PropertyAnimation& entry = animations[&element][std::string(property)];
  entry.generation = n_started;
  entry.running = storyboard;
  entry.owner = owner;
  // Captures the owner and the number but not the storyboard, which would otherwise hold a
  // reference to itself.
  storyboard->completed = [owner, name = std::string(property), to, n_started] {
    orv_ui::Ref<Element> e = owner->element.lock();
    if (!e) return;
    auto* table = animations.find(e.get());
    if (!table) return;
    auto found = table->find(name);
    if (found == table->end() || !found->second.running || found->second.generation != n_started) return;
    found->second.generation.reset();
    // Written before the storyboard stops: the local value is still `from`, and would show again
    // once the animated value is cleared.
    owner->target.set_local(to);
    // Taken out of the entry into a local, which keeps the storyboard, and with it this closure,
    // alive while the entry is erased.
    auto running = std::move(found->second.running);
    running->stop();
    table->erase(found);
  };
  storyboard->begin(*host().loop);
}

orv_ui::Matrix composite_matrix(const CompositeTransform& t, orv_ui::Size size) {
  using orv_ui::Matrix;
  double cx = size.width / 2, cy = size.height / 2;
  // The rightmost step applies first: centre to the origin, scale, rotate, then back with the
  // translation added. In a 100 by 40 element scaled by 2, the corner (0, 0) goes to (-50, -20),
  // then (-100, -40), and ends at (-50, -20).
  return Matrix::translation(cx + t.value(CompositeTransform::kTranslateX), cy + t.value(CompositeTransform::kTranslateY))
      .after(Matrix::rotation(t.value(CompositeTransform::kRotation)))
      .after(Matrix::scaling(t.value(CompositeTransform::kScaleX), t.value(CompositeTransform::kScaleY)))
      .after(Matrix::translation(-cx, -cy));
}

// While the actual size is 0 the set width or height stands in, so a width of 120 already gives a
// centre of 60. An unset one is NaN, which would spoil the whole matrix, so 0 is kept instead.
orv_ui::Size size_of(const Element& e) {
  orv_ui::Size s = e.actual_size();
  auto set = [&](double actual, Prop prop) {
    double v = e.get_double(prop);
    return actual > 0 || std::isnan(v) ? actual : v;
  };
  return {set(s.width, Prop::width), set(s.height, Prop::height)};
}

AnimationTarget transform_target(Element& element, CompositeTransform::Part part) {
  // With both arguments empty, the else branch stores an empty animated part, which is how the
  // clearing closure below works.
  auto write = [weak = weak_of(element), part](std::optional<double> animated, std::optional<double> local) {
    orv_ui::Ref<Element> e = weak->lock();
    if (!e) return;
    CompositeTransform& t = composite_transform_of(*e);
    if (local) t.local[part] = *local;
    else t.animated[part] = animated;
    apply_composite_transform(*e);
  };
  return {[write](const AnimatedValue& v) { write(std::nullopt, std::get<double>(v)); },
          [write](const AnimatedValue& v) { write(std::get<double>(v), std::nullopt); },
          [write] { write(std::nullopt, std::nullopt); }};
}

// The sample is not clamped, so a curve may overshoot: from 0 to 100, a sample of 1.2 gives 120.
AnimatedValue mix_double(const AnimatedValue& from, const AnimatedValue& to, double s) {
  double a = std::get<double>(from), b = std::get<double>(to);
  return a + (b - a) * s;
}

AnimatedValue mix_color(const AnimatedValue& from, const AnimatedValue& to, double s) {
  orv_ui::Color a = std::get<orv_ui::Color>(from), b = std::get<orv_ui::Color>(to);
  // Clamped, unlike numbers, because a channel must stay within a byte. The difference is taken as
  // int and may be negative: 200 to 100 at 0.5 gives 150.
  double t = std::clamp(s, 0.0, 1.0);
  auto channel = [t](uint8_t x, uint8_t y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return orv_ui::Color{channel(a.a, b.a), channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

orv_ui::Value as_value(const AnimatedValue& v) {
  if (auto* c = std::get_if<orv_ui::Color>(&v)) return orv_ui::solid(*c);
  return std::get<double>(v);
}

}  // namespace

AnimationTarget property_target(Element& element, Prop prop) {
  auto weak = weak_of(element);
  return {[weak, prop](const AnimatedValue& v) {
            if (auto e = weak->lock()) e->set(prop, as_value(v));
          },
          [weak, prop](const AnimatedValue& v) {
            if (auto e = weak->lock()) e->set_animated(prop, as_value(v));
          },
          [weak, prop] {
            if (auto e = weak->lock()) e->clear_animated(prop);
          }};
}

void animate_double(Element& element, std::string_view property, double from, double to, const OrvAnim* anim,
                    AnimationTarget target) {
  animate(element, property, from, to, anim, std::move(target), mix_double);
}

void animate_color(Element& element, orv_ui::Color from, orv_ui::Color to, const OrvAnim* anim, AnimationTarget target) {
  animate(element, kColorProperty, from, to, anim, std::move(target), mix_color);
}

void stop_color_animation(Element& element) { stop_animation(element, kColorProperty); }

// Leaves the local value alone, which for a storyboard or a pending jump is still its `from`, so
// callers that want another value set it afterwards.
void stop_animation(Element& element, std::string_view property) {
  auto* table = animations.find(&element);
  if (!table) return;
  auto found = table->find(property);
  if (found == table->end()) return;
  // Comes before the check for a storyboard, since a pending jump has none.
  found->second.delayed.reset();
  if (!found->second.running) return;
  // The generation stays, so the stopped storyboard's completion is void.
  auto running = std::move(found->second.running);
  running->stop();
}

CompositeTransform& composite_transform_of(Element& element) {
  if (CompositeTransform* t = composite_transforms.find(&element)) return *t;
  // The record must exist before the transform is applied, which does nothing without one. The
  // early return above also keeps the size handler from being added again on later calls.
  CompositeTransform& t = composite_transforms[&element];
  apply_composite_transform(element);  // replaces any other render transform
  // Scale and rotation act about the centre, which moves with the size.
  element.add_handler(orv_ui::Event::size_changed, [](Element& self, orv_ui::EventArgs&) { apply_composite_transform(self); });
  return t;
}

const CompositeTransform* find_composite_transform(ElementKey element) { return composite_transforms.find(element); }

void hand_over_composite_transform(Element& from, Element& to) {
  const CompositeTransform* transform = composite_transforms.find(&from);
  if (!transform) return;
  // A copy, because the next line may add a record to the same table.
  const CompositeTransform shown = *transform;
  composite_transform_of(to) = shown;
  apply_composite_transform(to);
  auto* table = animations.find(&from);
  if (!table) return;
  // Just the transform parts move over; an opacity or size animation stays with `from`.
  for (int i = 0; i < CompositeTransform::kPartCount; ++i) {
    auto found = table->find(kTransformProperties[i]);
    if (found == table->end()) continue;
    PropertyAnimation moving = std::move(found->second);
    table->erase(found);
    if (moving.owner)
      *moving.owner = Owner{orv_ui::Weak<Element>(&to), transform_target(to, CompositeTransform::Part(i))};
    // The numbers travel with the entry, so a pending jump or completion, which finds the element
    // through the rewritten owner, still matches here.
    animations[&to].insert_or_assign(std::string(kTransformProperties[i]), std::move(moving));
  }
}

void apply_composite_transform(Element& element) {
  if (CompositeTransform* t = composite_transforms.find(&element))
    element.set(Prop::render_transform, composite_matrix(*t, size_of(element)));
}

// The counter is not reset, so a delayed jump from before cannot match an entry made afterwards.
void reset_animations() {
  animations.clear();
  composite_transforms.clear();
}

void set_geometry_animated(ElementHandle* element, double x, double y, double width, double height,
                           const OrvAnim* anim) {
  Element* e = element_of(element);
  if (!e || !anim) return;
  const std::pair<Prop, double> parts[] = {
      {Prop::canvas_left, x}, {Prop::canvas_top, y}, {Prop::width, width}, {Prop::height, height}};
  static constexpr std::string_view names[] = {"(Canvas.Left)", "(Canvas.Top)", "Width", "Height"};
  for (std::size_t i = 0; i < 4; ++i) {
    auto [prop, to] = parts[i];
    // An unset property reads as NaN, and mixing from that would give NaN throughout; it starts at
    // its end value instead and does not move.
    double from = e->get_double(prop);
    animate_double(*e, names[i], std::isnan(from) ? to : from, to, anim, property_target(*e, prop));
  }
  // What follows the size takes the final size at once.
  try {
    double w = std::round(width), h = std::round(height);
    refit_image_view(*e, w, h);
    resize_container_decorations(*e, w, h);
  } catch (...) {
  }
}

void set_opacity(ElementHandle* element, double opacity, const OrvAnim* anim) {
  Element* e = element_of(element);
  if (!e) return;
  if (anim) return animate_double(*e, "Opacity", e->get_double(Prop::opacity), opacity, anim, property_target(*e, Prop::opacity));
  // Stopped first, so that neither an animated value nor a pending jump overrides the opacity set
  // next.
  stop_animation(*e, "Opacity");
  e->set(Prop::opacity, opacity);
}

void set_transform(ElementHandle* element, double translate_x, double translate_y, double scale_x, double scale_y,
                   double rotation, const OrvAnim* anim) {
  Element* e = element_of(element);
  if (!e) return;
  CompositeTransform& t = composite_transform_of(*e);
  // One index picks the value, the property name and the part, so this order must agree with
  // kTransformProperties and CompositeTransform::Part.
  const double values[] = {translate_x, translate_y, scale_x, scale_y, rotation};
  for (int i = 0; i < CompositeTransform::kPartCount; ++i) {
    auto part = CompositeTransform::Part(i);
    AnimationTarget target = transform_target(*e, part);
    if (anim) {
      // From what shows now: a running animation goes on from where it is.
      animate_double(*e, kTransformProperties[i], t.value(part), values[i], anim, std::move(target));
    } else {
      stop_animation(*e, kTransformProperties[i]);
      target.set_local(values[i]);
    }
  }
}

}  // namespace orv_toolkit_xaml_sys::shim
