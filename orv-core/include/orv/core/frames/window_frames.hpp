#pragma once
// Remembered window frames: "orv-windows.txt" in the per-user configuration
// directory, one line per window, fields separated by TABs:
//
//   key  x  y  width  height  maximised("1" or "0")
//
// Lines that are not entries (damaged, hand-written, from a later version)
// are ignored by loads and kept by saves, so saving never loses anything
// but the saved key's own earlier lines.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::frames {

inline constexpr std::string_view kFramesFileName = "orv-windows.txt";
// A line per window of a few dozen bytes: a larger file is unreadable rather
// than taken into memory.
inline constexpr std::size_t kMaxFramesFileBytes = 1 << 20;

struct WindowFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool maximised = false;
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

struct FrameLine {
  std::string_view key;  // the text before the first TAB
  WindowFrame frame;
};

// An entry: a key, four finite numbers with width and height above 0, and a
// sixth field (empty reads as not maximised). Anything else is none.
std::optional<FrameLine> parse_frame_line(std::string_view line);
// The line for an entry, without its line feed. Numbers are written in
// their shortest round-trip form without an exponent ("1040", "86.5").
std::string format_frame_line(std::string_view key, const WindowFrame& frame);
// A key that can be written: one that would cut its line short (TAB) or
// split it (CR, LF) could never be read back, and its line would pile up;
// one that is not UTF-8 would make the whole file unreadable.
bool is_storable_key(std::string_view key);

// The lines that do not belong to `key`, in order: lines that are not
// entries stay, entries with an equal key (byte for byte) go.
std::vector<std::string> keep_other_window_lines(std::vector<std::string> lines,
                                                 std::string_view key);

// The file's lines, after a byte-order mark it may begin with; empty for a
// missing file, none for a file that exists but cannot be read as UTF-8
// text (a save must then leave it alone).
std::optional<std::vector<std::string>> read_frame_lines(const std::filesystem::path& file);

// The first entry for `key` in the file at `file`.
std::optional<WindowFrame> load_window_frame_from(const std::filesystem::path& file,
                                                  std::string_view key);
// Replaces every entry for `key` with one entry for `frame`, appended at the
// end. The file is written beside itself and renamed over the old one, so a
// failed write leaves the old file whole; a file behind the user's own
// link is replaced where the link leads. A key or frame that would not read
// back as an entry is not written, nor a file that would be larger than
// `kMaxFramesFileBytes`. Failures are logged at debug.
void save_window_frame_to(const std::filesystem::path& file, std::string_view key,
                          const WindowFrame& frame);

// The same over "orv-windows.txt" in app_config_dir(); without a
// configuration directory loads find nothing and saves do nothing.
std::optional<std::filesystem::path> window_frames_path();
std::vector<std::string> load_window_frame_lines();
std::optional<WindowFrame> load_window_frame(std::string_view key);
void save_window_frame(std::string_view key, const WindowFrame& frame);

}  // namespace orv_core::frames
