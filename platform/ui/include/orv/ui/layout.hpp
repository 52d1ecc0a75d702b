#pragma once
// Measure and arrange. Measure answers the size an element wants within
// the space offered (margins included); arrange places it in a slot.

#include "orv/ui/element.hpp"

namespace orv_ui {

// Intrinsic sizes of the controls drawn by this layer (our own values).
namespace metrics {
inline constexpr Thickness kButtonPadding{11, 5, 11, 6};
inline constexpr double kButtonMinHeight = 32;
inline constexpr Thickness kTextBoxPadding{10, 5, 6, 6};
inline constexpr double kButtonCornerRadius = 4;
inline constexpr double kControlBorder = 1;
inline constexpr double kDefaultFontSize = 14;
}  // namespace metrics

Size measure(Element& element, Size available);
void arrange(Element& element, Rect slot);

}  // namespace orv_ui
