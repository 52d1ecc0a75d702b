/*
 * Slides a content element sideways over two strips of buttons, uncovering the left strip or the
 * right one. The whole state of the slide is one signed number, offset_: above zero the left strip
 * shows, below zero the right one, at zero neither. Touch gestures, open(), close() and
 * set_items() all change it through shift(), which limits it and updates the elements to match. A
 * click on an item's button goes to invoke(), which closes the control before it runs the item's
 * action.
 */
#include "orv/ui/swipe_control.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "composed_parts.hpp"
#include "orv/ui/value.hpp"

namespace orv_ui {
namespace {

using composed::must;

constexpr std::int64_t kTranslateX = 1;

// Makes only the look of an item, the glyph above the text, leaving out whichever is empty. The
// click handler is added in set_items(), where the side and index are known.
Ref<Element> item_button(const SwipeControl::Item& item) {
  Ref<Element> button = Element::make(Kind::button);
  button->set(Prop::width, SwipeControl::kItemWidth);
  button->set(Prop::vertical_alignment, enum_value(VerticalAlignment::stretch));
  button->set(Prop::border_thickness, Thickness{0, 0, 0, 0});
  if (item.background) button->set(Prop::background, solid(*item.background));
  Ref<Element> column = Element::make(Kind::stack_panel);
  column->set(Prop::vertical_alignment, enum_value(VerticalAlignment::center));
  for (const std::string* text : {&item.glyph, &item.text}) {
    if (text->empty()) continue;
    Ref<Element> label = composed::text_block(*text);
    label->set(Prop::horizontal_alignment, enum_value(HorizontalAlignment::center));
    must(column->append_child(label));
  }
  must(button->set_child(column));
  return button;
}

}  // namespace

// Works in two steps because build() calls weak_from_this(), which gives an empty pointer until a
// shared_ptr owns the object.
std::shared_ptr<SwipeControl> SwipeControl::create(Ref<Element> content) {
  std::shared_ptr<SwipeControl> control(new SwipeControl());
  control->build(std::move(content));
  return control;
}

void SwipeControl::build(Ref<Element> content) {
  root_ = Element::make(Kind::grid);
  root_->set(Prop::clip_to_bounds, true);
  root_->set(Prop::manipulation_mode, kTranslateX | kManipulationSystem);
  for (Side side : {Side::left, Side::right}) {
    Ref<Element> strip = Element::make(Kind::stack_panel);
    strip->set(Prop::orientation, enum_value(Orientation::horizontal));
    strip->set(Prop::horizontal_alignment,
               enum_value(side == Side::left ? HorizontalAlignment::left : HorizontalAlignment::right));
    strip->set(Prop::visibility, enum_value(Visibility::collapsed));
    must(root_->append_child(strip));
    (side == Side::left ? left_strip_ : right_strip_) = std::move(strip);
  }
  // The content is appended after both strips, so it is the later child and lies over them.
  content_ = std::move(content);
  must(root_->append_child(content_));
  // The handlers live in elements this control owns, so a shared_ptr captured in them would form a
  // cycle and keep the control alive for good.
  std::weak_ptr<SwipeControl> weak = weak_from_this();
  // Only touch and pen swipe; a mouse drag is the pointer's own business.
  auto touching = std::make_shared<bool>(false);
  root_->add_handler(
      Event::pointer_pressed,
      [touching](Element&, EventArgs& args) { *touching = args.pointer().device != PointerDevice::mouse; }, true);
  root_->add_handler(Event::manipulation_started, [weak, touching](Element&, EventArgs&) {
    if (auto self = weak.lock(); self && *touching) self->start_offset_ = self->offset_;
  });
  // The translation is taken as the distance since the gesture began, hence added to start_offset_
  // and not to offset_: a start at 30 with a translation of 50 gives 80, however many deltas came
  // between.
  root_->add_handler(Event::manipulation_delta, [weak, touching](Element&, EventArgs& args) {
    auto self = weak.lock();
    if (!self || !*touching) return;
    const ManipulationData& d = std::get<ManipulationData>(args.payload);
    self->shift(self->start_offset_ + d.translation.x);
  });
  root_->add_handler(Event::manipulation_completed, [weak, touching](Element&, EventArgs&) {
    auto self = weak.lock();
    if (!self || !*touching) return;
    const double left = double(self->left_.size()) * kItemWidth, right = double(self->right_.size()) * kItemWidth;
    // On release, a side uncovered by at least half opens fully and anything less closes. With two
    // left items the limit is one item width. The tests against zero keep a side without items
    // from opening, since 0 >= 0 would hold for it.
    if (self->offset_ > 0 && self->offset_ >= left / 2) self->open(Side::left);
    else if (self->offset_ < 0 && -self->offset_ >= right / 2) self->open(Side::right);
    else self->close();
  });
}

// Rebuilds the whole row, so the index each button captured matches its item. The closing shift()
// fits the offset to the new count: a left side open at three widths and given two items comes
// back to two.
void SwipeControl::set_items(Side side, std::vector<Item> items) {
  Element& row = strip(side);
  while (!row.children().empty()) must(row.remove_child_at(row.children().size() - 1));
  (side == Side::left ? left_ : right_) = std::move(items);
  std::weak_ptr<SwipeControl> weak = weak_from_this();
  for (std::size_t i = 0; i < this->items(side).size(); ++i) {
    Ref<Element> button = item_button(this->items(side)[i]);
    button->add_handler(Event::click, [weak, side, i](Element&, EventArgs& args) {
      args.handled = true;
      if (auto self = weak.lock()) self->invoke(side, i);
    });
    must(row.append_child(button));
  }
  // What is open on a side that lost its items closes.
  if ((offset_ > 0 && left_.empty()) || (offset_ < 0 && right_.empty())) close();
  else shift(offset_);
}

// Null when the index is past the end. The strip owns the element and lets go of it at the next
// set_items() for that side.
Element* SwipeControl::item_element(Side side, std::size_t index) const {
  const auto& children = strip(side).children();
  return index < children.size() ? children[index].get() : nullptr;
}

// For a side without items the target is zero, so this closes the control.
void SwipeControl::open(Side side) {
  shift(side == Side::left ? double(left_.size()) * kItemWidth : -double(right_.size()) * kItemWidth);
}

void SwipeControl::close() { shift(0); }

// Answers for any uncovered distance, so a side counts as open in the middle of a drag too.
std::optional<SwipeControl::Side> SwipeControl::open_side() const {
  if (offset_ > 0) return Side::left;
  if (offset_ < 0) return Side::right;
  return std::nullopt;
}

bool SwipeControl::invoke(Side side, std::size_t index) {
  if (index >= items(side).size()) return false;
  // Copied, because the action may call set_items() and so destroy the stored function while it
  // runs.
  std::function<void()> action = items(side)[index].on_invoked;
  close();
  if (action) action();
  return true;
}

// The content moves no further than the items of the side it uncovers.
void SwipeControl::shift(double offset) {
  // std::clamp would let NaN through, as its comparisons are all false. Infinities go to zero as
  // well, not to the nearest limit.
  if (!std::isfinite(offset)) offset = 0;
  // A side without items has a limit of zero: with two left items and none on the right, an offset
  // of -40 becomes 0.
  offset_ = std::clamp(offset, -double(right_.size()) * kItemWidth, double(left_.size()) * kItemWidth);
  content_->set(Prop::render_transform, Matrix::translation(offset_, 0));
  left_strip_->set(Prop::visibility, enum_value(offset_ > 0 ? Visibility::visible : Visibility::collapsed));
  right_strip_->set(Prop::visibility, enum_value(offset_ < 0 ? Visibility::visible : Visibility::collapsed));
}

}  // namespace orv_ui
