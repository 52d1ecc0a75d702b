#pragma once
// Hit testing. An element is hit only where it is visible, hit-test
// visible and paints: a panel or border only where it has a background (a
// transparent one counts), a shape only where it has a fill, text, images
// and controls over their whole box. Children are tested before their
// parent, topmost first, and may lie outside the parent's box. While a
// modal layer shows (Window::modal_layer), what lies outside it and outside
// the open popups is not hit.

#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

class Window;

// The topmost element at `point` (window coordinates), popups first.
Element* hit_test(Window& window, Point point);
// Every element at `point`, topmost first, ancestors included.
std::vector<Element*> elements_at(Window& window, Point point);
// Every element whose box holds `point`, topmost first, ancestors included,
// also those that neither paint there nor take pointer input, behind a modal
// layer too; collapsed subtrees are left out.
std::vector<Element*> elements_under(Window& window, Point point);

}  // namespace orv_ui
