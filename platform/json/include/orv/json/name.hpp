#pragma once
// The name of an object member: 16 bytes, holding up to 15 bytes of text in
// place and a longer text in a block of its own. Names are compared and
// ordered byte by byte (as unsigned bytes, like memcmp).

#include <compare>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace orv_json {

class Name {
 public:
  Name() noexcept { bytes_[kLengthByte] = 0; }
  Name(std::string_view text);
  Name(const char* text) : Name(std::string_view(text)) {}
  Name(const std::string& text) : Name(std::string_view(text)) {}
  Name(const Name& other) : Name(other.view()) {}
  Name(Name&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kLengthByte] = 0;
  }
  Name& operator=(const Name& other) {
    if (this != &other) *this = Name(other);
    return *this;
  }
  Name& operator=(Name&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      other.bytes_[kLengthByte] = 0;
    }
    return *this;
  }
  ~Name() { release(); }

  const char* data() const noexcept { return in_place() ? bytes_ : heap_data(); }
  std::size_t size() const noexcept { return in_place() ? bytes_[kLengthByte] : heap_size(); }
  bool empty() const noexcept { return size() == 0; }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }

  friend bool operator==(const Name& a, const Name& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const Name& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const Name& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const Name& a, const Name& b) noexcept {
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const Name& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  friend std::ostream& operator<<(std::ostream& out, const Name& name) { return out << name.view(); }

 private:
  static constexpr std::size_t kLengthByte = 15;
  static constexpr char kOnHeap = static_cast<char>(0xFF);

  bool in_place() const noexcept { return bytes_[kLengthByte] != kOnHeap; }
  char* heap_data() const noexcept {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  std::uint32_t heap_size() const noexcept {
    std::uint32_t size;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return size;
  }
  void release() noexcept {
    if (!in_place()) delete[] heap_data();
  }

  // In place: the text, then its length in the last byte. On the heap: the
  // block's address, its length, and kOnHeap in the last byte.
  char bytes_[16];
};

static_assert(sizeof(Name) == 16);

}  // namespace orv_json
