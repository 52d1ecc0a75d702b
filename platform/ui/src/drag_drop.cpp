/*
 * Keeps a drag's content, raw bytes under format names beside optional text, storage items and
 * bitmap, and counts the deferrals that hold back a drag event's resume callback until the last
 * one is done.
 */
#include "orv/ui/drag_drop.hpp"

#include <algorithm>
#include <utility>

namespace orv_ui {

void DataPackage::set_data(std::string_view format, Bytes bytes) {
  auto same = [&](const auto& entry) { return entry.first == format; };
  // A format set again has its bytes replaced in place, so each name is listed once.
  if (auto it = std::find_if(named_.begin(), named_.end(), same); it != named_.end()) {
    it->second = std::move(bytes);
    return;
  }
  named_.emplace_back(std::string(format), std::move(bytes));
}

std::vector<std::string> DataPackage::available_formats() const {
  std::vector<std::string> formats;
  for (const auto& [name, bytes] : named_) formats.push_back(name);
  if (text_) formats.emplace_back(kFormatText);
  if (storage_items_) formats.emplace_back(kFormatStorageItems);
  if (bitmap_) formats.emplace_back(kFormatBitmap);
  return formats;
}

bool DataPackage::contains(std::string_view format) const {
  if (format == kFormatText) return text_.has_value();
  if (format == kFormatStorageItems) return storage_items_.has_value();
  if (format == kFormatBitmap) return bitmap_.has_value();
  return data(format) != nullptr;
}

const Bytes* DataPackage::data(std::string_view format) const {
  for (const auto& [name, bytes] : named_)
    if (name == format) return &bytes;
  return nullptr;
}

std::function<void()> DragEvent::take_deferral() {
  ++pending_;
  // Shared by all copies of the returned function, so calling it twice lowers the count once; the
  // event must outlive them.
  auto done = std::make_shared<bool>(false);
  return [this, done] {
    if (*done) return;
    *done = true;
    // With two deferrals the count goes 2, 1, 0 and the second call resumes. If all finish before
    // when_released, nothing is stored yet and that call resumes at once.
    if (--pending_ == 0 && resume_) std::exchange(resume_, nullptr)();
  };
}

void DragEvent::when_released(std::function<void()> resume) {
  if (pending_ == 0) resume();
  else resume_ = std::move(resume);
}

}  // namespace orv_ui
