#include "orv/ui/items_repeater.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "orv/ui/scroll_viewer.hpp"
#include "orv/ui/window.hpp"

namespace orv_ui {
namespace {

constexpr int kRealisePasses = 16;

// Whether the keyboard focus is on `element` or inside it.
bool holds_focus(const Element& element) {
  const Window* window = element.window();
  for (const Element* e = window ? window->focused() : nullptr; e; e = e->parent())
    if (e == &element) return true;
  return false;
}

}  // namespace

std::shared_ptr<ItemsRepeater> ItemsRepeater::create() {
  std::shared_ptr<ItemsRepeater> repeater(new ItemsRepeater());
  repeater->build();
  return repeater;
}

void ItemsRepeater::build() {
  viewer_ = Element::make(Kind::scroll_viewer);
  viewer_->set(Prop::horizontal_scroll_mode, enum_value(ScrollMode::disabled));
  viewer_->set(Prop::vertical_scroll_mode, enum_value(ScrollMode::enabled));
  panel_ = Element::make(Kind::canvas);
  if (auto set = viewer_->set_child(panel_); !set) throw set.error();
  recompute_tops();
  std::weak_ptr<ItemsRepeater> weak = weak_from_this();
  // The wheel scrolls through the repeater, so the window follows it. At
  // either end the turn goes on to a scroll viewer around the repeater.
  viewer_->add_handler(Event::pointer_wheel_changed, [weak](Element& self, EventArgs& args) {
    auto repeater = weak.lock();
    const auto* pointer = std::get_if<PointerData>(&args.payload);
    if (!repeater || !pointer || wheel_turn_sideways(self, *pointer) || wheel_turn_zooms(self)) return;
    if (repeater->scroll_to(repeater->offset() - pointer->wheel_delta / 120.0 * kWheelStep)) args.handled = true;
  });
  // A touch pan moves the view itself: the items it reaches are realised
  // and the owner hears of the move, as after a wheel turn.
  viewer_->add_handler(Event::view_changed, [weak](Element&, EventArgs&) {
    auto repeater = weak.lock();
    if (!repeater || repeater->offset() == repeater->refreshed_offset_) return;
    repeater->refresh();
    if (repeater->on_view_changed) repeater->on_view_changed();
  });
  viewer_->add_handler(Event::size_changed, [weak](Element& self, EventArgs& args) {
    if (args.original_source != &self) return;
    if (auto repeater = weak.lock()) repeater->refresh();
  });
  // The item with the focus stays while the view scrolls away from it (see
  // refresh); once the focus has moved on, it goes as the others did.
  panel_->add_handler(Event::lost_focus, [weak](Element&, EventArgs&) {
    if (auto repeater = weak.lock()) repeater->refresh();
  });
}

void ItemsRepeater::set_item_count(std::size_t count) {
  while (!realised_.empty()) recycle(realised_.begin()->first);
  count_ = count;
  known_.clear();
  known_sum_ = 0;
  recompute_tops();
  refresh();
}

double ItemsRepeater::known_height_mean() const {
  return known_.empty() ? estimated_height_ : known_sum_ / double(known_.size());
}

std::vector<ItemsRepeater::Known>::const_iterator ItemsRepeater::known_at_or_after(std::size_t index) const {
  return std::lower_bound(known_.begin(), known_.end(), index,
                          [](const Known& k, std::size_t i) { return k.index < i; });
}

double ItemsRepeater::known_height(std::size_t index) const {
  auto found = known_at_or_after(index);
  return found != known_.end() && found->index == index ? found->height : known_height_mean();
}

void ItemsRepeater::recompute_tops(std::size_t from) {
  const double mean = known_height_mean();
  from = std::min(from, known_.size());
  std::size_t next = 0;  // the first item after the last known one
  double y = 0;          // and its top
  if (from > 0) {
    const Known& before = known_[from - 1];
    next = before.index + 1;
    y = before.top + before.height;
  }
  for (auto known = known_.begin() + std::ptrdiff_t(from); known != known_.end(); ++known) {
    y += double(known->index - next) * mean;
    known->top = y;
    y += known->height;
    next = known->index + 1;
  }
}

double ItemsRepeater::top_of(std::size_t index) const {
  index = std::min(index, count_);
  // The last known item before `index`, from which the estimate runs on.
  auto after = known_at_or_after(index);
  if (after == known_.begin()) return double(index) * known_height_mean();
  const Known& k = *std::prev(after);
  return k.top + k.height + double(index - k.index - 1) * known_height_mean();
}

double ItemsRepeater::height_of(std::size_t index) const { return index < count_ ? known_height(index) : 0; }

std::optional<double> ItemsRepeater::realised_height(std::size_t index) const {
  auto found = known_at_or_after(index);
  if (found == known_.end() || found->index != index) return std::nullopt;
  return found->height;
}

double ItemsRepeater::extent_height() const { return top_of(count_); }
double ItemsRepeater::offset() const { return viewer_->scroll().vertical_offset; }
double ItemsRepeater::viewport_height() const { return viewer_->scroll().viewport.height; }

std::size_t ItemsRepeater::index_at(double y) const {
  if (count_ == 0 || !(y > 0)) return 0;
  // The run of estimated items that starts after the last known item at or
  // above `y` (or at the top) and ends before the next known one.
  auto below = std::upper_bound(known_.begin(), known_.end(), y, [](double v, const Known& k) { return v < k.top; });
  std::size_t first = 0, limit = count_;
  double top = 0;
  if (below != known_.begin()) {
    const Known& k = *std::prev(below);
    if (y < k.top + k.height) return std::min(k.index, count_ - 1);
    first = k.index + 1;
    top = k.top + k.height;
  }
  if (below != known_.end()) limit = std::min(limit, below->index);
  if (first >= limit) return std::min(first, count_ - 1);
  const double steps = std::floor((y - top) / known_height_mean());
  const std::size_t last = limit - 1;
  return steps >= double(last - first) ? last : first + std::size_t(steps);
}

Element* ItemsRepeater::try_get_element(std::size_t index) const {
  auto found = realised_.find(index);
  return found == realised_.end() ? nullptr : found->second.get();
}

void ItemsRepeater::recycle(std::size_t index) {
  auto found = realised_.find(index);
  if (found == realised_.end()) return;
  Ref<Element> element = found->second;
  realised_.erase(found);
  panel_->remove_child(*element);
  if (factory_.recycle_element) factory_.recycle_element(*element);
}

void ItemsRepeater::learn_heights() {
  // A realised item is as high as its element's Height says now.
  const double mean = known_height_mean();
  const std::size_t anchor = index_at(offset());
  // The first known item whose top may have moved: those before it keep
  // theirs unless the mean changes, so rows learnt while scrolling on cost
  // what they add, not what is known already.
  std::size_t first_changed = SIZE_MAX;
  for (const auto& [index, element] : realised_) {
    double h = element->get_double(Prop::height);
    if (!(h > 0) || !std::isfinite(h)) continue;
    auto at = known_at_or_after(index);
    if (at == known_.end() || at->index != index) at = known_.insert(at, {index, 0, 0});
    const std::size_t position = std::size_t(at - known_.begin());
    Known& known = known_[position];
    if (known.height == h) continue;
    known_sum_ += h - known.height;
    known.height = h;
    first_changed = std::min(first_changed, position);
  }
  if (first_changed == SIZE_MAX) return;
  recompute_tops(known_height_mean() == mean ? first_changed : 0);
  // A new mean moves every item estimated above the view, and the items in
  // view with them: the view follows, so that a height learnt elsewhere
  // (below the view, say) leaves what it shows where it is. Items above
  // that are now measured move it as they should.
  const double estimated_above = double(anchor) - double(known_at_or_after(anchor) - known_.begin());
  const double shift = estimated_above * (known_height_mean() - mean);
  // Within the extent as it is now: one the view has not learnt yet would
  // let it stop past the end, and its layout would pull it back later.
  if (shift != 0 && std::isfinite(shift)) move_view(offset() + shift);
}

bool ItemsRepeater::move_view(double offset) {
  const double target = std::clamp(offset, 0.0, std::max(0.0, extent_height() - viewport_height()));
  if (std::isnan(target) || target == this->offset()) return false;
  // The view may go where the extent known now reaches before a layout has
  // measured the panel at that height. The viewer is measured again then, so
  // that it ends with the extent the panel has by that time: the panel may be
  // back at its old height, which on its own would measure nothing.
  if (ScrollState& s = viewer_->scroll(); extent_height() > s.extent.height) {
    s.extent.height = extent_height();
    viewer_->invalidate_measure();
  }
  viewer_->change_view(std::nullopt, target);
  return true;
}

void ItemsRepeater::refresh() {
  // The factory may ask for a refresh while one runs (a cell sized on bind).
  if (refreshing_) return;
  refreshing_ = true;
  refreshed_offset_ = offset();
  // Binding teaches heights, which can move the window again, and the items
  // it then reaches teach more: realise until a pass binds nothing new. An
  // item is learnt once, so this settles in a few passes; the bound only
  // keeps a factory that gives new heights on every bind from looping.
  for (int pass = 0; pass < kRealisePasses; ++pass) {
    learn_heights();
    const double viewport = viewport_height();
    const double cache = viewport * cache_length_ / 2;
    std::size_t first = 0, end = 0;
    if (count_ > 0 && viewport > 0) {
      first = index_at(std::max(0.0, offset() - cache));
      end = std::min(count_, index_at(offset() + viewport + cache) + 1);
    }
    // The item that holds the focus stays, where its index puts it: taken
    // away, it would hand the focus out of the list and the view would
    // scroll to wherever the focus went.
    std::vector<std::size_t> leaving;
    for (const auto& [index, element] : realised_)
      if ((index < first || index >= end) && !holds_focus(*element)) leaving.push_back(index);
    for (std::size_t index : leaving) recycle(index);
    bool bound = false;
    for (std::size_t i = first; i < end && factory_.get_element; ++i) {
      if (realised_.contains(i)) continue;
      Ref<Element> element = factory_.get_element(i);
      if (!element || !panel_->append_child(element)) continue;
      realised_.emplace(i, std::move(element));
      bound = true;
    }
    if (!bound) break;
  }
  learn_heights();
  const double width = viewer_->scroll().viewport.width;
  for (const auto& [index, element] : realised_) {
    element->set(Prop::canvas_top, top_of(index));
    element->set(Prop::canvas_left, 0.0);
    if (width > 0) element->set(Prop::width, width);
  }
  panel_->set(Prop::height, extent_height());
  if (width > 0) panel_->set(Prop::width, width);
  refreshing_ = false;
}

bool ItemsRepeater::scroll_to(double offset) {
  if (!move_view(offset)) return false;
  refresh();
  if (on_view_changed) on_view_changed();
  return true;
}

}  // namespace orv_ui
