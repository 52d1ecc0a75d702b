#pragma once
// Data transfer within the process: a data package that a drag source fills
// and drop targets read, and the arguments of the drag events. A drag runs
// as a session of the window (pointer_gestures.cpp): drag_starting on the
// source, then drag_enter / drag_over / drag_leave / drop on the elements
// that allow drops under the pointer, then drop_completed on the source.
// The release ends the pointer's part of it; Escape and the window losing
// activation cancel it (drag_leave, then drop_completed with no operation).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/event.hpp"
#include "orv/ui/geometry.hpp"

namespace orv_ui {

enum DataPackageOperation : std::uint32_t { kOperationNone = 0, kOperationCopy = 1, kOperationMove = 2, kOperationLink = 4 };

// The standard formats, as a package's available formats name them.
inline constexpr std::string_view kFormatText = "Text", kFormatStorageItems = "StorageItems",
                                  kFormatBitmap = "Bitmap";

using Bytes = std::vector<std::uint8_t>;

class DataPackage {
 public:
  std::uint32_t requested_operation = kOperationNone;
  // Text properties the source attaches (a session identifier, say).
  std::map<std::string, std::string, std::less<>> properties;

  // Named data replaces earlier data of the same name, keeping its place.
  void set_data(std::string_view format, Bytes bytes);
  void set_text(std::string text) { text_ = std::move(text); }
  void set_storage_items(std::vector<std::string> paths) { storage_items_ = std::move(paths); }
  void set_bitmap(Bytes encoded) { bitmap_ = std::move(encoded); }

  // Named formats in the order set, then the standard formats present.
  std::vector<std::string> available_formats() const;
  bool contains(std::string_view format) const;
  const Bytes* data(std::string_view format) const;
  const std::optional<std::string>& text() const { return text_; }
  const std::optional<std::vector<std::string>>& storage_items() const { return storage_items_; }
  const std::optional<Bytes>& bitmap() const { return bitmap_; }

 private:
  std::vector<std::pair<std::string, Bytes>> named_;
  std::optional<std::string> text_;
  std::optional<std::vector<std::string>> storage_items_;
  std::optional<Bytes> bitmap_;
};

// The arguments of one drag event.
class DragEvent {
 public:
  Point position;  // window coordinates
  std::shared_ptr<DataPackage> data;
  std::uint32_t allowed_operations = kOperationCopy | kOperationMove;
  // drag_enter / drag_over / drop: what the target takes; drop_completed:
  // what the drop answered.
  std::uint32_t accepted_operation = kOperationNone;
  bool cancel = false;  // drag_starting: no drag

  // Holds the session (the start of the drag, or the end of a drop) until
  // the returned function is called; calling it again does nothing.
  std::function<void()> take_deferral();
  bool deferred() const { return pending_ > 0; }
  // Runs `resume` once no deferral is pending (at once when none was taken).
  void when_released(std::function<void()> resume);

 private:
  int pending_ = 0;
  std::function<void()> resume_;
};

}  // namespace orv_ui
