#include "orv/json/string.hpp"

namespace orv_json {

String::String(std::string_view text) {
  if (text.size() <= kFormByte) {
    std::memset(bytes_, 0, sizeof bytes_);
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[kFormByte] = static_cast<char>(text.size());
    return;
  }
  char* data = new char[text.size()];
  std::memcpy(data, text.data(), text.size());
  const std::uint64_t size = text.size();  // below 2^56: no larger block can be had
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &size, sizeof size);
  bytes_[kFormByte] = kOnHeap;
}

}  // namespace orv_json
