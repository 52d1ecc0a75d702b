#pragma once
// A JSON string, as a value or as a member name: 16 bytes, holding up to 15
// bytes of text in place and a longer text in a block of its own. Strings
// compare and order byte by byte (as unsigned bytes, like memcmp). It reads
// like a const std::string and converts to std::string_view and std::string.
//
// The last byte tells the two forms apart (a length up to 15, or kOnHeap);
// Value keeps its own tags in that byte, which is how a string value lives
// in a Value's 16 bytes without a block for short texts.

#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace orv_json {

class String {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  String() noexcept { std::memset(bytes_, 0, sizeof bytes_); }
  String(std::string_view text);
  String(const char* text) : String(std::string_view(text)) {}
  String(const std::string& text) : String(std::string_view(text)) {}
  String(const String& other) : String(other.view()) {}
  String(String&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    std::memset(other.bytes_, 0, sizeof bytes_);
  }
  String& operator=(const String& other) {
    if (this != &other) *this = String(other);
    return *this;
  }
  String& operator=(String&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
      std::memset(other.bytes_, 0, sizeof bytes_);
    }
    return *this;
  }
  ~String() { release(); }

  const char* data() const noexcept { return in_place() ? bytes_ : heap_data(); }
  std::size_t size() const noexcept {
    return in_place() ? static_cast<unsigned char>(bytes_[kFormByte]) : heap_size();
  }
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  std::string_view view() const noexcept { return {data(), size()}; }
  operator std::string_view() const noexcept { return view(); }
  operator std::string() const { return std::string(view()); }

  std::size_t find(char c, std::size_t from = 0) const noexcept { return view().find(c, from); }
  std::size_t find(std::string_view text, std::size_t from = 0) const noexcept {
    return view().find(text, from);
  }
  bool starts_with(std::string_view prefix) const noexcept { return view().starts_with(prefix); }
  bool ends_with(std::string_view suffix) const noexcept { return view().ends_with(suffix); }

  friend bool operator==(const String& a, const String& b) noexcept {
    if (a.in_place() && b.in_place()) return std::memcmp(a.bytes_, b.bytes_, sizeof a.bytes_) == 0;
    return a.view() == b.view();
  }
  friend bool operator==(const String& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(const String& a, const std::string& b) noexcept { return a.view() == b; }
  friend bool operator==(const String& a, const char* b) noexcept { return a.view() == b; }
  friend std::strong_ordering operator<=>(const String& a, const String& b) noexcept {
    if (a.in_place() && b.in_place()) {
      // Texts in place are padded with zero bytes and followed by their
      // length, so as two big-endian 128-bit numbers they order as texts.
      const std::uint64_t a_high = a.word(0), b_high = b.word(0);
      if (a_high != b_high) return a_high <=> b_high;
      return a.word(1) <=> b.word(1);
    }
    return a.view() <=> b.view();
  }
  friend std::strong_ordering operator<=>(const String& a, std::string_view b) noexcept {
    return a.view() <=> b;
  }
  friend std::string operator+(std::string a, const String& b) { return a.append(b.view()); }
  friend std::string operator+(const String& a, std::string_view b) {
    return std::string(a.view()).append(b);
  }
  friend std::ostream& operator<<(std::ostream& out, const String& text) { return out << text.view(); }

  static constexpr std::size_t kFormByte = 15;
  static constexpr char kOnHeap = static_cast<char>(0xFF);

 private:
  bool in_place() const noexcept { return bytes_[kFormByte] != kOnHeap; }
  // Bytes 8i to 8i+7 as a big-endian number.
  std::uint64_t word(int i) const noexcept {
    std::uint64_t word;
    std::memcpy(&word, bytes_ + 8 * i, sizeof word);
    return __builtin_bswap64(word);
  }
  char* heap_data() const noexcept {
    char* data;
    std::memcpy(&data, bytes_, sizeof data);
    return data;
  }
  std::size_t heap_size() const noexcept {
    std::uint64_t size;
    std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
    return static_cast<std::size_t>(size & 0x00FF'FFFF'FFFF'FFFFull);
  }
  void release() noexcept {
    if (!in_place()) delete[] heap_data();
  }

  // In place: the text, zero bytes, then its length in the last byte. On the heap: the
  // block's address, then its length in seven bytes, then kOnHeap.
  alignas(8) char bytes_[16];
};

static_assert(sizeof(String) == 16);
// The length of a text on the heap shares its word with the form byte.
static_assert(std::endian::native == std::endian::little);

}  // namespace orv_json
