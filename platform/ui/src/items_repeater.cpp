#include "orv/ui/items_repeater.hpp"

#include <algorithm>
#include <cmath>

namespace orv_ui {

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
  // The wheel scrolls through the repeater, so the window follows it.
  viewer_->add_handler(Event::pointer_wheel_changed, [weak](Element&, EventArgs& args) {
    auto repeater = weak.lock();
    const auto* pointer = std::get_if<PointerData>(&args.payload);
    if (!repeater || !pointer || pointer->horizontal_wheel) return;
    repeater->scroll_to(repeater->offset() - pointer->wheel_delta / 120.0 * kWheelStep);
    args.handled = true;
  });
  viewer_->add_handler(Event::size_changed, [weak](Element& self, EventArgs& args) {
    if (args.original_source != &self) return;
    if (auto repeater = weak.lock()) repeater->refresh();
  });
}

void ItemsRepeater::set_item_count(std::size_t count) {
  while (!realised_.empty()) recycle(realised_.begin()->first);
  heights_.assign(count, 0);
  known_sum_ = 0;
  known_count_ = 0;
  recompute_tops();
  refresh();
}

double ItemsRepeater::known_height_mean() const {
  return known_count_ > 0 ? known_sum_ / double(known_count_) : estimated_height_;
}

double ItemsRepeater::known_height(std::size_t index) const {
  return heights_[index] > 0 ? heights_[index] : known_height_mean();
}

void ItemsRepeater::recompute_tops() {
  tops_dirty_ = false;
  tops_.resize(heights_.size() + 1);
  double y = 0;
  for (std::size_t i = 0; i < heights_.size(); ++i) {
    tops_[i] = y;
    y += known_height(i);
  }
  tops_[heights_.size()] = y;
}

double ItemsRepeater::top_of(std::size_t index) const { return tops_[std::min(index, heights_.size())]; }
double ItemsRepeater::height_of(std::size_t index) const {
  return index < heights_.size() ? tops_[index + 1] - tops_[index] : 0;
}
double ItemsRepeater::extent_height() const { return tops_.back(); }
double ItemsRepeater::offset() const { return viewer_->scroll().vertical_offset; }
double ItemsRepeater::viewport_height() const { return viewer_->scroll().viewport.height; }

std::size_t ItemsRepeater::index_at(double y) const {
  if (heights_.empty()) return 0;
  auto after = std::upper_bound(tops_.begin(), tops_.end() - 1, y);
  return after == tops_.begin() ? 0 : std::min<std::size_t>(std::size_t(after - tops_.begin()) - 1, heights_.size() - 1);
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
  for (const auto& [index, element] : realised_) {
    double h = element->get_double(Prop::height);
    if (!(h > 0) || !std::isfinite(h) || h == heights_[index]) continue;
    const double mean_before = known_height_mean(), effective_before = known_height(index);
    if (heights_[index] > 0) known_sum_ -= heights_[index];
    else ++known_count_;
    heights_[index] = h;
    known_sum_ += h;
    // Positions move only when this item's height or the estimate changed.
    if (h != effective_before || known_height_mean() != mean_before) tops_dirty_ = true;
  }
  if (tops_dirty_) recompute_tops();
}

void ItemsRepeater::refresh() {
  // The factory may ask for a refresh while one runs (a cell sized on bind).
  if (refreshing_) return;
  refreshing_ = true;
  // Binding teaches heights, which can move the window once more.
  for (int pass = 0; pass < 2; ++pass) {
    learn_heights();
    const double viewport = viewport_height();
    const double cache = viewport * cache_length_ / 2;
    std::size_t first = 0, end = 0;
    if (!heights_.empty() && viewport > 0) {
      first = index_at(std::max(0.0, offset() - cache));
      end = std::min(heights_.size(), index_at(offset() + viewport + cache) + 1);
    }
    std::vector<std::size_t> leaving;
    for (const auto& [index, element] : realised_)
      if (index < first || index >= end) leaving.push_back(index);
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
    element->set(Prop::canvas_top, tops_[index]);
    element->set(Prop::canvas_left, 0.0);
    if (width > 0) element->set(Prop::width, width);
  }
  panel_->set(Prop::height, extent_height());
  if (width > 0) panel_->set(Prop::width, width);
  refreshing_ = false;
}

bool ItemsRepeater::scroll_to(double offset) {
  // The scroll viewer learns the new extent at its next layout; clamp here.
  double limit = std::max(0.0, extent_height() - viewport_height());
  double target = std::clamp(offset, 0.0, limit);
  if (target == this->offset()) return false;
  viewer_->scroll().extent.height = std::max(viewer_->scroll().extent.height, extent_height());
  viewer_->change_view(std::nullopt, target);
  refresh();
  if (on_view_changed) on_view_changed();
  return true;
}

}  // namespace orv_ui
