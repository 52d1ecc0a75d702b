#include "orv/json/string.hpp"

namespace orv_json {

String::String(std::string_view text) {
  const std::size_t size = text.size();
  if (size <= kFormByte) {
    std::memset(bytes_, 0, sizeof bytes_);
    // Two overlapping fixed-size copies instead of a call to memcpy: most
    // names and many values are this short.
    const char* from = text.data();
    if (size >= 8) {
      std::memcpy(bytes_, from, 8);
      std::memcpy(bytes_ + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
      std::memcpy(bytes_, from, 4);
      std::memcpy(bytes_ + size - 4, from + size - 4, 4);
    } else if (size > 0) {
      bytes_[0] = from[0];
      bytes_[size / 2] = from[size / 2];
      bytes_[size - 1] = from[size - 1];
    }
    bytes_[kFormByte] = static_cast<char>(size);
    return;
  }
  char* data = new char[text.size()];
  std::memcpy(data, text.data(), text.size());
  const std::uint64_t stored = size;  // below 2^56: no larger block can be had
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &stored, sizeof stored);
  bytes_[kFormByte] = kOnHeap;
}

}  // namespace orv_json
