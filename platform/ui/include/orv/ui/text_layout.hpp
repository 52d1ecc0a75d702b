#pragma once
// Shaped, wrapped text through Pango, HarfBuzz and fontconfig. Sizes are in
// pixels; every offset at this interface counts UTF-16 units.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "orv/ui/geometry.hpp"
#include "orv/ui/text_run.hpp"
#include "orv/ui/value.hpp"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoRectangle PangoRectangle;
typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _cairo cairo_t;

namespace orv_ui {

struct TextStyle {
  std::string font_family = "Segoe UI";
  double font_size = 14;
  bool bold = false, italic = false;
  int weight = 0;                  // 1 to 1000 in place of `bold`; 0: from `bold`
  Color foreground = kBlack;
  TextWrapping wrapping = TextWrapping::no_wrap;
  TextTrimming trimming = TextTrimming::none;
  TextAlignment alignment = TextAlignment::left;
  FlowDirection direction = FlowDirection::left_to_right;
  int max_lines = 0;               // 0: no limit
  double character_spacing = 0;    // thousandths of an em
  double line_height = 0;          // 0: the font's own
  std::int64_t typography = 0;     // Typography bits
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The caret stop next to the one at the UTF-16 offset, forward or back along
// the text: stops are grapheme cluster boundaries, so a caret never lands
// inside an emoji sequence or between a letter and its marks. The same
// offset at either end.
std::size_t caret_stop_beside(std::string_view text, std::size_t utf16_offset, bool forward);

// Runs a layout shares with their owner instead of keeping a copy.
using SharedRuns = std::shared_ptr<const std::vector<TextRun>>;

// A text is laid out in blocks of whole paragraphs, each of this many
// bytes to four times as many (or one longer paragraph; longer where a
// text with tabs changes its font or paragraphs end in spaces), stacked
// as one layout would place their lines: the font engine's cost per
// paragraph grows with the text after it, so one layout of a long text of
// many lines costs its square.
constexpr std::size_t kTextBlockBytes = 2048;

class TextLayout {
 public:
  // `max_width` limits wrapping and trimming; infinity for none. A text is
  // shown up to a NUL in it; offsets after one answer as that end.
  // `block_bytes` only changes how the work is split, never the result.
  // `earlier`, a layout the new one replaces, gives up its blocks whose
  // paragraphs and looks are unchanged, so an edit lays out only the
  // paragraphs it touches; it is only to be destroyed after that.
  TextLayout(std::vector<TextRun> runs, TextStyle style, double max_width,
             std::size_t block_bytes = kTextBlockBytes, TextLayout* earlier = nullptr);
  TextLayout(SharedRuns runs, TextStyle style, double max_width, std::size_t block_bytes = kTextBlockBytes,
             TextLayout* earlier = nullptr);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  bool built_from(std::span<const TextRun> runs, const TextStyle& style, double max_width) const;
  // `built_from` one run of `text` with no look of its own but `foreground`,
  // read where the text is kept rather than from a copy.
  bool built_from_text(std::string_view text, const std::optional<Color>& foreground, const TextStyle& style,
                       double max_width) const;

  const std::string& text() const { return text_; }
  // The direction the text reads in: that of its first letter with one of
  // its own (outside directional isolates), else its box's. Its lines are
  // still aligned by the box's direction.
  FlowDirection reading_direction() const { return reading_; }
  Size size() const { return size_; }            // logical extents
  Rect ink_bounds() const;
  // Whether the width it is laid out in changes its lines: it wraps or trims.
  bool width_matters() const;
  double baseline() const;                       // of the first line, from the top
  int line_count() const;
  // The UTF-16 offset of the caret position nearest to `p`.
  std::size_t hit_test(Point p) const;
  // The caret box before the character at the UTF-16 offset.
  Rect caret(std::size_t utf16_offset) const;
  // The line, as shown, that the caret at the UTF-16 offset stands on:
  // its first offset, where its text ends (before a line break that ends
  // it) and where the next line starts (the text's end after the last).
  // A line ended by a wrap has `end == next` and lies before the text's end.
  struct Line {
    std::size_t start = 0, end = 0, next = 0;
  };
  Line line_at(std::size_t utf16_offset) const;
  // The caret position one step to the right or left on screen of the one
  // at the UTF-16 offset, across mixed directions and lines; the same
  // position at either end.
  std::size_t caret_moved_visually(std::size_t utf16_offset, bool rightward) const;
  // The boxes, one per line, that the UTF-16 range covers, in layout
  // coordinates (before the alignment `paint` adds).
  std::vector<Rect> range_boxes(std::size_t utf16_start, std::size_t utf16_length) const;
  // The horizontal offset `paint` gives the lines in a box `width` wide.
  double aligned_x(double width) const;
  // The run holding the character at the UTF-16 offset, or null.
  const TextRun* run_at(std::size_t utf16_offset) const;

  // Paints the text with its top-left corner at `origin`, the box `width`
  // wide (alignment and right-to-left text place lines within it). Text
  // too large on the device for the font engine to size is not drawn, by
  // this and by `show`; large text is filled as outlines.
  void paint(cairo_t* cr, Point origin, double width) const;
  // Shows the lines at `origin` in the context's current source, unaligned.
  void show(cairo_t* cr, Point origin) const;

 private:
  // Whether the style and the width are the ones it was laid out for.
  bool built_for(const TextStyle& style, double max_width) const;
  // Draws the lines from the current point, as the font engine can size
  // them on the device.
  void draw(cairo_t* cr) const;

  // Paragraphs [start, end) of the text, without the line break after the
  // last one, laid out together with their first line at `top`.
  struct Block {
    std::size_t start = 0, end = 0;
    std::size_t reach = 0;  // where the runs laid out with it stop
    PangoLayout* layout = nullptr;
    double top = 0;
    bool cut = false;  // ends in an ellipsis after `end`, where the text is cut
    // Laid out with the line break after `end`, so spaces before it wrap
    // as in one layout; the empty line after the break is not shown.
    bool hides_last_line = false;
    // Bytes its layout holds before `start`: a lead-in line, not shown,
    // `lead_height` pixels tall (see `cut_to_line_limit`).
    std::size_t lead = 0;
    double lead_height = 0;
    // Where the layout's top stands, above its first line shown.
    double origin() const { return top - lead_height; }
    // The layout's index of a byte of the block, and the byte at an index
    // (the block's start for one in its lead).
    int index(std::size_t byte) const { return static_cast<int>(byte + lead - start); }
    std::size_t byte(int index) const {
      return index < static_cast<int>(lead) ? start : start + static_cast<std::size_t>(index) - lead;
    }
  };
  // A block's extents as shown, without a hidden lead-in or last line,
  // from the top of its first line shown.
  static void shown_extents(const Block& block, PangoRectangle* ink, PangoRectangle* logical);
  // The text [start, end) laid out; runs and the style's spacing reach to
  // `reach`, past the text's end. With `cut_after`, [start, end) is one
  // paragraph that shows at most that many lines and ends in an ellipsis,
  // after `lead` bytes of a lead-in in the text's first font.
  PangoLayout* layout_for(std::size_t start, std::size_t end, std::size_t reach, int cut_after = 0,
                          std::size_t lead = 0) const;
  // The font engine limits the lines of each paragraph; the style's limit
  // is on the whole text. Cuts the blocks after the last line it allows.
  void cut_to_line_limit();
  // The width the font engine wraps or cuts lines in, -1 for none.
  int wrap_width() const;
  // The block holding the byte: the last one starting at or before it.
  const Block& block_at(std::size_t byte) const;
  // The earlier layout's blocks not yet lent, by their bytes: blocks of
  // the same bytes (a text that repeats itself) share one entry.
  using Lendable = std::unordered_map<std::string_view, std::vector<std::size_t>>;
  // The layout of [start, end) reaching to `reach`: one of `earlier`'s
  // blocks, found by its bytes in `lendable` and taken out of it, when it
  // holds the same bytes in the same looks, else a new one.
  PangoLayout* block_layout(std::size_t start, std::size_t end, std::size_t reach, TextLayout* earlier,
                            Lendable& lendable) const;
  // The font the character at the byte is shown in, as its run and the
  // style choose it: family, size in the font engine's units, weight and
  // whether it is italic.
  struct Font {
    std::string family;
    int size = 0, weight = 0;
    bool italic = false;
    friend bool operator==(const Font&, const Font&) = default;
  };
  Font font_at(std::size_t byte) const;
  Font style_font() const;  // the looks of text no run changes
  static PangoFontDescription* font_description(const Font& font);  // the caller frees it
  // Whether a layout starting at the byte sets its tabs as one layout of
  // the whole text does: the font engine sets a layout's tab stops eight
  // spaces apart in the font it starts in. True where it starts in the
  // text's first font or no tab follows.
  bool tabs_as_in_one_layout(std::size_t start) const;
  // The runs over [start, reach), their ranges counted from `start`.
  struct RunPiece {
    std::size_t from = 0, to = 0, run = 0;
  };
  std::vector<RunPiece> runs_over(std::size_t start, std::size_t reach) const;
  // Whether the runs over [start, reach) look as `other`'s over its range.
  bool same_looks(std::size_t start, std::size_t reach, const TextLayout& other, std::size_t other_start,
                  std::size_t other_reach) const;

  SharedRuns runs_;
  TextStyle style_;
  double max_width_;
  std::string text_;
  std::vector<std::size_t> run_starts_;  // each run's first byte in the text
  std::vector<Block> blocks_;
  std::uint64_t fonts_ = 0;  // the font set the blocks were laid out with
  std::size_t last_tab_ = std::string::npos;  // the last tab shown
  Size size_;
  // Where the text's left edge stands in its blocks' layouts, which set
  // their lines on their side within the width they wrap in, in the font
  // engine's units.
  int left_ = 0;
  double largest_em_ = 0;  // the largest font size, in pixels, as Pango has it
  FlowDirection reading_ = FlowDirection::left_to_right;  // the order the text reads in
  bool one_colour_ = true;  // no run has a colour or background of its own
};

}  // namespace orv_ui
