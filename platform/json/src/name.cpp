/*
 * Stores a member name either in the Name's own bytes with its length at kLengthByte or, when
 * longer than that, as a heap pointer, a 32-bit size and the kOnHeap mark.
 */
#include "orv/json/name.hpp"

#include <stdexcept>

namespace orv_json {

Name::Name(std::string_view text) {
  if (text.size() <= kLengthByte) {
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[kLengthByte] = static_cast<char>(text.size());
    return;
  }
  if (text.size() > UINT32_MAX) throw std::length_error("member name too long");
  char* data = new char[text.size()];
  std::memcpy(data, text.data(), text.size());
  const auto size = static_cast<std::uint32_t>(text.size());
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &size, sizeof size);
  bytes_[kLengthByte] = kOnHeap;
}

}  // namespace orv_json
