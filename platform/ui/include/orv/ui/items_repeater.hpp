#pragma once
// A virtualising vertical stack inside a scroll viewer: only the items near
// the viewport exist as elements. An element factory makes (or reuses) the
// element of an index and takes back those that leave; the realisation
// window is the viewport widened by `cache_length` viewports, split evenly
// above and below. An item's height is its element's explicit Height while
// it is realised, the height it had when last realised, or an estimate (the
// mean of the known heights, or `estimated_height` before any is known).
// A new mean moves the estimated items above the view; the view follows
// them, so that what it shows stays where it was.
// The item that holds the keyboard focus stays realised outside the window
// until the focus leaves it; a new count recycles it with the rest.
// Memory and work follow the items ever realised, not the item count, so a
// count in the billions costs no more than a short one.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "orv/ui/element.hpp"

namespace orv_ui {

struct ElementFactory {
  std::function<Ref<Element>(std::size_t index)> get_element;
  std::function<void(Element& element)> recycle_element;
};

class ItemsRepeater : public std::enable_shared_from_this<ItemsRepeater> {
 public:
  static constexpr double kWheelStep = 48;  // pixels a wheel notch scrolls

  static std::shared_ptr<ItemsRepeater> create();

  Element& scroll_viewer() const { return *viewer_; }
  Element& panel() const { return *panel_; }

  void set_factory(ElementFactory factory) { factory_ = std::move(factory); }
  // A new count recycles every realised element, then realises again.
  void set_item_count(std::size_t count);
  std::size_t item_count() const { return count_; }
  void set_cache_length(double viewports) { cache_length_ = viewports; }
  // Ignored unless a positive, finite height.
  void set_estimated_height(double height) {
    if (!(height > 0) || !std::isfinite(height)) return;
    estimated_height_ = height;
    recompute_tops();
  }

  // Places the realised elements and realises or recycles to fit the
  // viewport; call after item heights changed.
  void refresh();

  // Scrolls to `offset` (clamped) and realises; true when it moved.
  bool scroll_to(double offset);
  double offset() const;
  double viewport_height() const;
  double extent_height() const;
  // The top of an item in the panel, and its height (estimated if unrealised).
  double top_of(std::size_t index) const;
  double height_of(std::size_t index) const;
  // The height the item had when it was last realised; none for an item not
  // realised since the count was set.
  std::optional<double> realised_height(std::size_t index) const;
  // The index whose span holds `y` (panel coordinates), clamped.
  std::size_t index_at(double y) const;

  Element* try_get_element(std::size_t index) const;
  const std::map<std::size_t, Ref<Element>>& realised() const { return realised_; }

  // Called after every scroll position change this repeater makes.
  std::function<void()> on_view_changed;

 private:
  ItemsRepeater() = default;
  void build();
  void recycle(std::size_t index);
  double known_height(std::size_t index) const;
  double known_height_mean() const;
  void learn_heights();
  // Moves the view to `offset`, clamped to the extent the items give now
  // (which the scroll viewer learns at its next layout); false when that is
  // where it is, or no offset.
  bool move_view(double offset);
  // The tops of the known items from the `from`th on; those before it must
  // hold the tops the current mean gives them.
  void recompute_tops(std::size_t from = 0);

  Ref<Element> viewer_, panel_;
  ElementFactory factory_;
  std::map<std::size_t, Ref<Element>> realised_;
  std::size_t count_ = 0;
  // The items realised so far, in index order, with their heights and tops;
  // between two of them every item takes the estimate.
  struct Known {
    std::size_t index;
    double top, height;
  };
  std::vector<Known> known_;
  // The known item at `index`, or where it would go.
  std::vector<Known>::const_iterator known_at_or_after(std::size_t index) const;
  double known_sum_ = 0;
  double cache_length_ = 1.0;
  double estimated_height_ = 44;
  bool refreshing_ = false;
  double refreshed_offset_ = 0;  // the view's offset the realised items were chosen for
};

}  // namespace orv_ui
