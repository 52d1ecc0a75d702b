#include "orv/core/frames/window_frames.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "orv/base/fields.hpp"
#include "orv/base/log.hpp"
#include "orv/base/number.hpp"
#include "orv/base/private_file.hpp"
#include "orv/base/utf8.hpp"
#include "orv/process/user_dirs.hpp"
#include "platform/os/private_folders.hpp"

namespace orv_core::frames {
namespace {

constexpr std::string_view kTarget = "orv_core::frames";
using orv::utf8::kByteOrderMark;

// A field as a finite number: a sign, digits, fraction and exponent, with no
// blanks around it. Infinite and NaN values would reach the native window.
std::optional<double> number_field(std::string_view text) {
  std::optional<double> value = orv::number::parse_double(text, {.allow_plus = true});
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

void append_number(std::string& out, double value) {
  std::array<char, 400> buffer{};  // the longest fixed form of a double fits
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::fixed);
  if (ec == std::errc()) out.append(buffer.data(), end);
}

void log_not_saved(std::string_view why) {
  ORV_LOG(orv::log::debug, kTarget, "remembered window frame not saved: {}", why);
}

// A frame that would not read back as an entry would replace the key's
// remembered frame with a line that no later save removes.
bool is_storable_frame(const WindowFrame& frame) {
  return std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
         std::isfinite(frame.height) && frame.width > 0 && frame.height > 0;
}

}  // namespace

std::optional<FrameLine> parse_frame_line(std::string_view line) {
  // Without a sixth field (possibly empty) the line ends after the height.
  const auto split = orv::leading_fields<6>(line, '\t');
  if (!split) return std::nullopt;
  const auto& fields = *split;
  const std::optional<double> x = number_field(fields[1]);
  const std::optional<double> y = number_field(fields[2]);
  const std::optional<double> width = number_field(fields[3]);
  const std::optional<double> height = number_field(fields[4]);
  if (!x || !y || !width || !height || !(*width > 0) || !(*height > 0)) return std::nullopt;
  // Fields after the sixth are ignored: the sixth ends at its own TAB.
  return FrameLine{fields[0], {*x, *y, *width, *height, fields[5] == "1"}};
}

std::string format_frame_line(std::string_view key, const WindowFrame& frame) {
  std::string line(key);
  for (double value : {frame.x, frame.y, frame.width, frame.height}) {
    line += '\t';
    append_number(line, value);
  }
  line += frame.maximised ? "\t1" : "\t0";
  return line;
}

bool is_storable_key(std::string_view key) {
  return key.find_first_of("\t\r\n") == std::string_view::npos && orv::utf8::is_valid(key);
}

std::vector<std::string> keep_other_window_lines(std::vector<std::string> lines,
                                                 std::string_view key) {
  std::erase_if(lines, [key](const std::string& line) {
    const std::optional<FrameLine> entry = parse_frame_line(line);
    return entry && entry->key == key;
  });
  return lines;
}

std::optional<std::vector<std::string>> read_frame_lines(const std::filesystem::path& file) {
  // Only a regular file is read, without blocking: a FIFO or a device
  // planted there would otherwise hang the start or feed it without end.
  const std::expected<std::string, orv::file::ReadError> text = orv::file::read_regular(file, kMaxFramesFileBytes);
  if (!text) {
    if (text.error().missing) return std::vector<std::string>{};
    return std::nullopt;  // cannot tell what is there: treat as unreadable
  }
  if (!orv::utf8::is_valid(*text)) return std::nullopt;
  std::vector<std::string> lines;
  std::string_view rest = orv::utf8::without_byte_order_mark(*text);
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
  return lines;
}

std::optional<WindowFrame> load_window_frame_from(const std::filesystem::path& file,
                                                  std::string_view key) {
  const std::optional<std::vector<std::string>> lines = read_frame_lines(file);
  if (!lines) return std::nullopt;
  for (const std::string& line : *lines) {
    const std::optional<FrameLine> entry = parse_frame_line(line);
    if (entry && entry->key == key) return entry->frame;
  }
  return std::nullopt;
}

void save_window_frame_to(const std::filesystem::path& file, std::string_view key,
                          const WindowFrame& frame) {
  if (!is_storable_key(key)) {
    log_not_saved("the key contains a TAB, CR or LF, or is not UTF-8");
    return;
  }
  if (!is_storable_frame(frame)) {
    log_not_saved("the size is not above 0 or a value is not finite");
    return;
  }
  std::optional<std::vector<std::string>> lines = read_frame_lines(file);
  // Writing over a file we could not read would lose every other window.
  if (!lines) {
    log_not_saved(fmt::format("{} cannot be read as UTF-8 text", file.string()));
    return;
  }
  std::vector<std::string> kept = keep_other_window_lines(std::move(*lines), key);
  kept.push_back(format_frame_line(key, frame));
  // Reading drops one CR before each LF, so a kept line that ends in CR
  // gets one more: it then reads back as it was, and another window's
  // "\t1\r" stays a frame that is not maximised.
  std::string text;
  // A first key that begins with U+FEFF would read back as a byte-order
  // mark and lose it; behind a mark of the file's own it stays.
  if (kept.front().starts_with(kByteOrderMark)) text += kByteOrderMark;
  for (const std::string& line : kept) {
    text += line;
    if (line.ends_with('\r')) text += '\r';
    text += '\n';
  }
  // A file past the read limit could never be read back: every window's
  // frame in it would be lost and no later save could succeed.
  if (text.size() > kMaxFramesFileBytes) {
    log_not_saved(fmt::format("{} would be larger than {} bytes", file.string(), kMaxFramesFileBytes));
    return;
  }
  if (file.has_parent_path() && platform_os::create_private_folders(file.parent_path())) return;
  // A file behind the user's link was read through it and is written
  // through it, so the link stays.
  const auto target = orv::file::replacement_target(file);
  if (!target) {
    log_not_saved(fmt::format("{}: {}", file.string(), target.error()));
    return;
  }
  // The temporary's name, "<file>.XXXXXX.tmp", says what it is: without
  // the suffix, a copy the user made ("<file>.backup") would be named like
  // one and swept away as a killed save's leftover.
  if (auto replaced = orv::file::replace_privately(*target, target->string() + ".", ".tmp", text); !replaced)
    log_not_saved(replaced.error());
}

std::optional<std::filesystem::path> window_frames_path() {
  std::optional<std::filesystem::path> dir = orv_process::app_config_dir();
  if (!dir) return std::nullopt;
  return *dir / kFramesFileName;
}

std::vector<std::string> load_window_frame_lines() {
  const std::optional<std::filesystem::path> file = window_frames_path();
  if (!file) return {};
  return read_frame_lines(*file).value_or(std::vector<std::string>{});
}

std::optional<WindowFrame> load_window_frame(std::string_view key) {
  const std::optional<std::filesystem::path> file = window_frames_path();
  return file ? load_window_frame_from(*file, key) : std::nullopt;
}

void save_window_frame(std::string_view key, const WindowFrame& frame) {
  if (const std::optional<std::filesystem::path> file = window_frames_path())
    save_window_frame_to(*file, key, frame);
}

}  // namespace orv_core::frames
