#pragma once
// A backend image made at run time, shared by reference count: the last
// reference frees the backend's copy.

#include <cstdint>
#include <memory>
#include <utility>

#include "orv/core/backend/backend_values.hpp"

namespace orv_core::image {

class ImageState;

class Image {
 public:
  Image(std::uint64_t id, ImageInfo info, std::weak_ptr<ImageState> state);

  std::uint64_t id() const { return record_->id; }
  const ImageInfo& info() const { return record_->info; }

 private:
  struct Record {
    Record(std::uint64_t id, ImageInfo info, std::weak_ptr<ImageState> state)
        : id(id), info(info), state(std::move(state)) {}
    Record(const Record&) = delete;
    std::uint64_t id;
    ImageInfo info;
    std::weak_ptr<ImageState> state;
    ~Record();
  };
  std::shared_ptr<const Record> record_;
};

}  // namespace orv_core::image
