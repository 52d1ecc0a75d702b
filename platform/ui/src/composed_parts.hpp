#pragma once
// Parts the composed controls (navigation view, tab strip, tree view) build
// their rows and buttons from.

#include <string>

#include "orv/ui/element.hpp"

namespace orv_ui::composed {

// Composing known kinds cannot fail; a failure is a fault of ours.
inline void must(std::expected<void, UiError> done) {
  if (!done) throw done.error();
}

inline Ref<Element> text_block(const std::string& text) {
  Ref<Element> block = Element::make(Kind::text_block);
  block->set(Prop::text, text);
  block->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  return block;
}

// A borderless, transparent button of a glyph the fallback fonts all carry.
inline Ref<Element> glyph_button(const char* glyph, double width, double height) {
  Ref<Element> button = Element::make(Kind::button);
  button->set(Prop::width, width);
  button->set(Prop::height, height);
  button->set(Prop::background, solid(Color::argb(0)));
  button->set(Prop::border_thickness, Thickness{0, 0, 0, 0});
  Ref<Element> label = text_block(glyph);
  label->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::center));
  must(button->set_child(label));
  return button;
}

}  // namespace orv_ui::composed
