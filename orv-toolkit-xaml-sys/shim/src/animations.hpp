#pragma once
// Animated property changes: the framework's eased samples become a
// storyboard of linear key frames, at most one running per (element,
// property); completion writes the end value as the local value. Also the
// composite render transform the transform entry drives.

#include <cstdint>
#include <functional>
#include <string_view>

#include "orv/ui/color.hpp"
#include "orv/ui/element.hpp"
#include "orv/ui/storyboard.hpp"
#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

// Where an animation writes: the property's own value, and its animation
// layer (written each frame, cleared when the storyboard stops).
struct AnimationTarget {
  std::function<void(const orv_ui::AnimatedValue&)> set_local;
  std::function<void(const orv_ui::AnimatedValue&)> set_animated;
  std::function<void()> clear_animated;
};

// An element property as an animation target; colours are written as
// solid brushes.
AnimationTarget property_target(orv_ui::Element& element, orv_ui::Prop prop);

// Stops whatever animates `property` of `element` and animates it from
// `from` to `to` as `anim` says (a record without key frames sets `to`,
// after its delay when it has one).
void animate_double(orv_ui::Element& element, std::string_view property, double from, double to,
                    const OrvAnim* anim, AnimationTarget target);
// The same for a colour, under the property name "BgColor"; samples are
// limited to 0..1, so a colour never overshoots.
void animate_color(orv_ui::Element& element, orv_ui::Color from, orv_ui::Color to, const OrvAnim* anim,
                   AnimationTarget target);
// Stops the running storyboard; its completion can no longer write.
void stop_animation(orv_ui::Element& element, std::string_view property);
// Stops the colour animate_color changes on `element`, for a fill given
// outright: the animation's end would otherwise paint over it.
void stop_color_animation(orv_ui::Element& element);

// The element's composite transform: translation, scale and rotation
// (degrees) about the element's centre, installed on first use in place of
// any other render transform.
struct CompositeTransform {
  enum Part { kTranslateX, kTranslateY, kScaleX, kScaleY, kRotation, kPartCount };
  double local[kPartCount] = {0, 0, 1, 1, 0};
  std::optional<double> animated[kPartCount];
  double value(Part part) const { return animated[part].value_or(local[part]); }
};
CompositeTransform& composite_transform_of(orv_ui::Element& element);
// The element's composite transform, or null when it has none; installs
// nothing.
const CompositeTransform* find_composite_transform(ElementKey element);
// Gives `to`, a control rebuilt in place of `from`, the composite transform
// of `from` as it shows, and the transform changes under way on `from`:
// they go on on `to`. Nothing happens when `from` has none.
void hand_over_composite_transform(orv_ui::Element& from, orv_ui::Element& to);
// Writes the element's render transform from its composite transform.
void apply_composite_transform(orv_ui::Element& element);

// Test support: forgets every animation and composite transform.
void reset_animations();

void set_geometry_animated(ElementHandle* element, double x, double y, double width, double height,
                           const OrvAnim* anim);
void set_opacity(ElementHandle* element, double opacity, const OrvAnim* anim);
void set_transform(ElementHandle* element, double translate_x, double translate_y, double scale_x, double scale_y,
                   double rotation, const OrvAnim* anim);

}  // namespace orv_toolkit_xaml_sys::shim
