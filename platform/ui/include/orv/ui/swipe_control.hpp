#pragma once
// A swipe control composed of the element kinds: content that a horizontal
// touch or pen swipe slides aside to uncover a row of items on the side it
// leaves (a swipe to the right uncovers the left items). Released past half
// the items' width the items stay open; a tap on one closes the control and
// invokes it. A side without items does not swipe; a mostly vertical swipe
// is left to the scroll viewer around the control.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orv/ui/color.hpp"
#include "orv/ui/element.hpp"

namespace orv_ui {

class SwipeControl : public std::enable_shared_from_this<SwipeControl> {
 public:
  static constexpr double kItemWidth = 68;
  enum class Side { left, right };

  struct Item {
    std::string text;
    std::string glyph;                 // UTF-8, or empty
    std::optional<Color> background;   // none: the theme's
    std::function<void()> on_invoked;
  };

  // `content` becomes the control's last child, drawn over the items.
  static std::shared_ptr<SwipeControl> create(Ref<Element> content);

  Element& root() const { return *root_; }
  void set_items(Side side, std::vector<Item> items);
  std::size_t item_count(Side side) const { return items(side).size(); }
  // The element of an item (its button), or null.
  Element* item_element(Side side, std::size_t index) const;

  void open(Side side);
  void close();
  std::optional<Side> open_side() const;
  // How far the content is shifted; positive uncovers the left items.
  double offset() const { return offset_; }
  // What a tap on an item does; false when there is no such item.
  bool invoke(Side side, std::size_t index);

 private:
  SwipeControl() = default;
  void build(Ref<Element> content);
  const std::vector<Item>& items(Side side) const { return side == Side::left ? left_ : right_; }
  Element& strip(Side side) const { return side == Side::left ? *left_strip_ : *right_strip_; }
  void shift(double offset);

  Ref<Element> root_, left_strip_, right_strip_, content_;
  std::vector<Item> left_, right_;
  double offset_ = 0, start_offset_ = 0;
};

}  // namespace orv_ui
