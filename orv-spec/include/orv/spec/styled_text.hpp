#pragma once
// Styled text: a UTF-8 text with styled runs and paragraph formats over byte
// ranges of it. Labels hand the runs to the backend; the map piece reads its
// attribution markup into one.
//
// Invariants of every value the readers return: each run and paragraph starts
// before it ends, ends within the text, and both ends sit on character
// boundaries; runs are in text order and do not overlap.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orv/spec/styled_text_colors.hpp"

namespace orv_spec {

// A font as a named text style (0 to 10), an explicit pixel size (11) or a
// family with a size (12).
struct NamedFont { std::uint8_t style = 0; };
struct SizedFont { double pixels = 0; };
struct FamilyFont { double pixels = 0; std::string name; };

class FontSpec {
 public:
  using Named = NamedFont;
  using Size = SizedFont;
  using Family = FamilyFont;

  FontSpec() = default;
  static FontSpec named(std::uint8_t style) { return FontSpec(Named{style}); }
  static FontSpec size(double pixels) { return FontSpec(Size{pixels}); }
  static FontSpec family(double pixels, std::string name) {
    return FontSpec(Family{pixels, std::move(name)});
  }

  // 0..10 for named styles, 11 for a size, 12 for a family.
  std::uint8_t tag() const;
  const std::variant<Named, Size, Family>& value() const { return value_; }

  friend bool operator==(const FontSpec& a, const FontSpec& b);

 private:
  template <class T>
  explicit FontSpec(T value) : value_(std::move(value)) {}
  std::variant<Named, Size, Family> value_;
};

struct TextDecoration {
  std::optional<ColorRef> color;  // absent: the text's own colour
  std::uint8_t line_style = 0;
  friend bool operator==(const TextDecoration&, const TextDecoration&) = default;
};

// Weight index i means weight 100 + 100 i.
inline constexpr std::uint8_t kBoldWeight = 6;

struct RunStyle {
  FontSpec font;
  double size_scale = 1.0;
  bool italic = false;
  bool reserved_flag = false;
  bool monospace = false;
  bool typography_a = false;
  bool typography_b = false;
  std::optional<std::uint8_t> weight;
  std::optional<std::string> link;
  std::optional<ColorRef> foreground;
  std::optional<ColorRef> background;
  std::optional<TextDecoration> underline;
  std::optional<TextDecoration> strikethrough;

  // The style of text outside every run.
  static RunStyle plain(FontSpec base_font) {
    RunStyle style;
    style.font = std::move(base_font);
    return style;
  }
  friend bool operator==(const RunStyle&, const RunStyle&) = default;
};

struct StyledRun {
  RunStyle style;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

enum class ListMarker : std::uint32_t { None = 0, Bullet = 1, Item = 2 };
enum class TextAlignment : std::uint8_t { Start = 0, Center = 1, End = 2, Justify = 3 };

struct ParagraphFormat {
  ListMarker marker = ListMarker::None;
  std::uint32_t number = 0;
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // includes the paragraph's line feed when it has one
  double indent = 0;
  double space_before = 0;
  double space_after = 0;
  TextAlignment alignment = TextAlignment::Start;
  std::uint8_t list_depth = 0;

  // A paragraph with no formatting gets no ParagraphFormat at all.
  bool has_formatting() const {
    return marker != ListMarker::None || indent != 0 || space_before != 0 || space_after != 0 ||
           alignment != TextAlignment::Start || list_depth != 0;
  }
  friend bool operator==(const ParagraphFormat&, const ParagraphFormat&) = default;
};

struct StyledText {
  std::string text;
  std::vector<StyledRun> runs;
  std::vector<ParagraphFormat> paragraphs;

  // Reads a forgiving subset of HTML: inline formatting tags, a few block
  // tags, lists, headings, character references and inline CSS. Never fails.
  // Memory stays a small multiple of the input: when runs, paragraph formats
  // and the reader's open levels would hold more than 64 bytes per input byte
  // plus 256 KiB, or 16 MiB in all, only the text is kept. Only hostile markup
  // comes near: very many tags, or one long link target around very many runs.
  static StyledText from_markup(std::string_view markup, const FontSpec& base_font);
};

// The style with its colours resolved against the thread's current palette.
RunStyle resolve_run_colors(const RunStyle& style);

}  // namespace orv_spec
