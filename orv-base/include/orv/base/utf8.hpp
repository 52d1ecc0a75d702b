#pragma once
// UTF-8 is the text encoding everywhere; "not valid Unicode" means not valid
// UTF-8 (overlong forms, surrogates and values past U+10FFFF included).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orv::utf8 {

inline constexpr char32_t kReplacement = U'\uFFFD';
// U+FEFF at the start of a file: a mark some editors write, not text.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A file's text without the byte-order mark it may begin with: editors on
// Windows often save UTF-8 with one, and it marks the encoding, not the
// first line's text.
constexpr std::string_view without_byte_order_mark(std::string_view text) {
  return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

// Offset of the first byte that does not begin a valid sequence, if any.
std::optional<std::size_t> first_invalid(std::string_view text);
inline bool is_valid(std::string_view text) { return !first_invalid(text); }

// Decodes the code point at `pos` and advances `pos` past it. An invalid
// sequence yields U+FFFD and advances by one byte. Requires pos < size.
char32_t decode(std::string_view text, std::size_t& pos);

// The end of the run of ASCII bytes from `pos`: the first byte at or past
// it that is not ASCII, or the size. Each of those bytes is a code point of
// its own, so walks over long text step through the run at once.
std::size_t ascii_run_end(std::string_view text, std::size_t pos);

// Appends the UTF-8 form of `cp` (U+FFFD for surrogates and values past U+10FFFF).
void append(std::string& out, char32_t cp);
std::string encode(char32_t cp);

// Number of code points (invalid bytes count one each).
std::size_t count_code_points(std::string_view text);
// Number of UTF-16 code units the text would take.
std::size_t utf16_length(std::string_view text);
// Replaces every invalid sequence with U+FFFD.
std::string sanitize(std::string_view text);
// `sanitize` in place; valid text, the common case, is only scanned.
inline void make_valid(std::string& text) {
  if (!is_valid(text)) text = sanitize(text);
}

// The Unicode White_Space property.
bool is_white_space(char32_t cp);
// The text without leading and trailing White_Space code points.
std::string_view trim_white_space(std::string_view text);
// The text split at runs of White_Space, the pieces joined by one space:
// no space leads or trails.
std::string collapse_white_space(std::string_view text);

// Forward range over the code points of a string.
class CodePoints {
 public:
  explicit CodePoints(std::string_view text) : text_(text) {}
  class iterator {
   public:
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    iterator(std::string_view text, std::size_t pos) : text_(text), pos_(pos) { load(); }
    char32_t operator*() const { return current_; }
    iterator& operator++() {
      pos_ = next_;
      load();
      return *this;
    }
    iterator operator++(int) {
      iterator copy = *this;
      ++*this;
      return copy;
    }
    // Byte offset of the current code point.
    std::size_t offset() const { return pos_; }
    friend bool operator==(const iterator& a, const iterator& b) { return a.pos_ == b.pos_; }

   private:
    void load() {
      if (pos_ < text_.size()) {
        next_ = pos_;
        current_ = decode(text_, next_);
      }
    }
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t next_ = 0;
    char32_t current_ = 0;
  };
  iterator begin() const { return iterator(text_, 0); }
  iterator end() const { return iterator(text_, text_.size()); }

 private:
  std::string_view text_;
};

}  // namespace orv::utf8
