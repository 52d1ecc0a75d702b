// Fuzz entry for the two files the application keeps in the per-user
// configuration directory and reads back at every start: the preferences
// store and the remembered window frames. Both may have been edited by hand,
// cut short by a full disk or written by another version. The input is
// written as each file and read through the public entry points. Properties:
//   - reading never fails on content: a file that is not UTF-8, or a frames
//     file past the reader's 1 MiB, reads as nothing and stays as it is;
//   - what was read saves and reads back to the same entries, and a save of
//     one more entry keeps every other one;
//   - every frame line that reads as an entry writes and reads back to the
//     same frame, and saving a frame keeps the lines of other windows;
//   - a save is refused only where the file written would pass the read
//     limit, so that it could never be read again, and then changes nothing.
// A first byte from 1 to 8 puts the rest of the input behind the user's own
// symbolic link into a second folder: absolute or relative, through a second
// link or not, to a file or to nothing yet. Each file is then checked as a
// plain file first and behind the link after: read through the link, saved
// to what it leads to with the bytes the plain file got, the links kept, and
// no temporary left in either folder.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "entry_support.hpp"
#include "orv/base/utf8.hpp"
#include "orv/core/frames/window_frames.hpp"
#include "orv/preferences/store.hpp"

namespace {

using orv_fuzz::bytes_of;

namespace fs = std::filesystem;
namespace prefs = orv_part_preferences;
namespace frames = orv_core::frames;

std::string_view current_input;

// Escaping at most doubles a line, so only a store of megabytes can grow past
// the store's 16 MiB read limit when it is written again.
constexpr std::size_t kStoreMayOutgrowLimit = 4 << 20;
// Saving a frame grows the file by the new line with its LF and by at most 5
// bytes more: an LF, and a CR kept, after a last line without an LF, and a
// byte-order mark before a first line that begins with U+FEFF once the saved
// key's line before it is gone.
constexpr std::size_t kMostFrameSaveGrowth = 5;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s, for the file:\n", what);
  std::fwrite(current_input.data(), 1, current_input.size(), stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// One private directory for the whole run, removed at exit. The path is
// never destroyed, so the removal registered while it is made can still
// read it then.
const fs::path& folder() {
  static const fs::path* const dir = [] {
    std::string pattern = (fs::temp_directory_path() / "orv-fuzz-settings-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) fail("cannot make a temporary directory");
    ::setenv("ORV_PREFS_DIR", pattern.c_str(), 1);
    ::setenv("ORV_APP_ID", "fuzz.settings", 1);
    // Refusals to overwrite an unreadable file come by the thousand.
    orv_fuzz::silence_logs();
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*dir, ignored);
    });
    return new fs::path(pattern);
  }();
  return *dir;
}

void write_file(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const fs::path& store_path() {
  static const fs::path path = folder() / "fuzz.settings.store";
  return path;
}

const fs::path& frames_path() {
  static const fs::path path = folder() / std::string(frames::kFramesFileName);
  return path;
}

// Where the links lead, inside the run's own folder.
const fs::path& behind() {
  static const fs::path path = folder() / "behind";
  return path;
}

// How a link placed at a file's path leads to it.
struct Link {
  bool absolute = false;  // else relative to the link's folder
  bool chain = false;     // through a second link, relative to its own folder
  bool dangling = false;  // to no file yet: the first save makes it
};

std::optional<Link> link_of(std::string_view input) {
  if (input.empty() || input[0] < 1 || input[0] > 8) return std::nullopt;
  const int bits = input[0] - 1;
  return Link{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

fs::path target_of(const fs::path& file) { return behind() / file.filename(); }
fs::path hop_of(const fs::path& file) { return behind() / (file.filename().string() + ".hop"); }

// What each link placed for `file` holds, first link first.
std::vector<std::pair<fs::path, fs::path>> links_for(const fs::path& file, const Link& link) {
  const fs::path first = link.chain ? hop_of(file) : target_of(file);
  std::vector<std::pair<fs::path, fs::path>> links{{file, link.absolute ? first : first.lexically_relative(folder())}};
  if (link.chain) links.emplace_back(hop_of(file), file.filename());
  return links;
}

// Puts `content` (none: no file) at `file`, or behind the links `link`
// describes, in place of what an earlier input left there.
void place(const fs::path& file, std::optional<std::string_view> content, const std::optional<Link>& link) {
  for (const fs::path& old : {file, target_of(file), hop_of(file)}) fs::remove(old);
  fs::create_directory(behind());
  if (link)
    for (const auto& [at, to] : links_for(file, *link)) fs::create_symlink(to, at);
  if (content) write_file(link ? target_of(file) : file, *content);
}

// The two folders hold only the files, their links and the second folder.
void check_no_temporaries() {
  const fs::path store = store_path().filename(), frames_file = frames_path().filename();
  const auto known_in = [](const fs::path& dir, const std::vector<fs::path>& names) {
    for (const auto& entry : fs::directory_iterator(dir))
      if (std::find(names.begin(), names.end(), entry.path().filename()) == names.end())
        fail("a save left a file beside the one it replaced");
  };
  known_in(folder(), {store, frames_file, behind().filename()});
  known_in(behind(), {store, frames_file, hop_of(store_path()).filename(), hop_of(frames_path()).filename()});
}

// Runs `check` over `text` as the plain file at `file`, then behind `link`.
// A file not read through the link fails the checks' own reads, or saves
// other bytes than the plain file got.
template <typename Check>
void check_behind_link(const fs::path& file, std::string_view text, const Link& link, Check check) {
  const std::optional<std::string_view> content = link.dangling ? std::nullopt : std::optional(text);
  place(file, content, std::nullopt);
  check(content.value_or(""));
  const std::string plain = read_file(file);
  place(file, content, link);
  check(content.value_or(""));
  for (const auto& [at, to] : links_for(file, link)) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at)) || fs::read_symlink(at, error) != to)
      fail("a save did not keep the link");
  }
  if (!fs::is_regular_file(fs::symlink_status(target_of(file))) || read_file(target_of(file)) != plain)
    fail("a save through a link wrote other bytes than a plain save");
  check_no_temporaries();
}

void check_preferences(std::string_view text) {
  const fs::path& store = store_path();
  const prefs::PrefsMap loaded = prefs::prefs_load();
  if (!orv::utf8::is_valid(text)) {
    if (!loaded.empty()) fail("a store that is not UTF-8 gave entries");
    if (prefs::prefs_set("added", "1")) fail("a store that is not UTF-8 was overwritten");
    if (read_file(store) != text) fail("a store that is not UTF-8 was changed");
    return;
  }
  for (const auto& [key, value] : loaded)
    if (prefs::prefs_unescape(prefs::prefs_escape(key)) != key || prefs::prefs_unescape(prefs::prefs_escape(value)) != value)
      fail("an entry does not survive escaping");
  const bool may_outgrow_limit = text.size() >= kStoreMayOutgrowLimit;
  if (!prefs::prefs_save(loaded)) {
    if (!may_outgrow_limit) fail("entries that were read cannot be saved");
    if (read_file(store) != text) fail("a refused save changed the store");
    return;
  }
  if (prefs::prefs_load() != loaded) fail("saved entries read back differently");
  if (!prefs::prefs_set("added=\n\\", "value\r")) {
    if (!may_outgrow_limit) fail("an entry cannot be added");
    return;
  }
  prefs::PrefsMap expected = loaded;
  expected.insert_or_assign("added=\n\\", "value\r");
  if (prefs::prefs_load() != expected) fail("adding an entry changed the others");
}

void check_frames(std::string_view text) {
  const fs::path& file = frames_path();
  const auto lines = frames::read_frame_lines(file);
  if (!lines) {
    if (orv::utf8::is_valid(text) && text.size() <= frames::kMaxFramesFileBytes) fail("a UTF-8 frames file is unreadable");
    frames::save_window_frame_to(file, "main", {1, 2, 3, 4, false});
    if (read_file(file) != text) fail("an unreadable frames file was changed");
    return;
  }
  if (!orv::utf8::is_valid(text)) fail("a frames file that is not UTF-8 was read");
  std::string first_key;
  for (const std::string& line : *lines) {
    const auto entry = frames::parse_frame_line(line);
    if (!entry) continue;
    if (first_key.empty() && frames::is_storable_key(entry->key)) first_key = entry->key;
    const std::string written = frames::format_frame_line(entry->key, entry->frame);
    const auto again = frames::parse_frame_line(written);
    if (!again || again->key != entry->key || again->frame != entry->frame)
      fail("a frame does not read back as it was written");
  }
  const frames::WindowFrame frame{-10.5, 20, 1040, 860, true};
  const std::string key = first_key.empty() ? "main" : first_key;
  const std::vector<std::string> others = frames::keep_other_window_lines(*lines, key);
  frames::save_window_frame_to(file, key, frame);
  // Near the limit the save may be refused; an unchanged file is then all
  // there is to check (a save that rewrites the same bytes is as good).
  const std::size_t line_bytes = frames::format_frame_line(key, frame).size() + 1;
  if (text.size() + line_bytes + kMostFrameSaveGrowth > frames::kMaxFramesFileBytes && read_file(file) == text) return;
  if (frames::load_window_frame_from(file, key) != frame) fail("a saved frame does not load");
  auto after = frames::read_frame_lines(file);
  if (!after || after->empty() || after->back() != frames::format_frame_line(key, frame))
    fail("a saved frame is not the file's last line");
  after->pop_back();
  if (*after != others) fail("saving a frame changed the lines of other windows");
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("locale=fr\ntheme=dark\nlast\\etrip=kyoto\\n5 days\r\n"),
      bytes_of("a\\\\b=c\\\nempty=\n=no key\nnoequals\n\n"),
      bytes_of("main\t120\t80\t1040\t860\t0\nprefs\t-1920.5\t0\t480\t640\t1\n"),
      bytes_of("main\t+1e3\t1E-2\t0.5\t7\t\textra\nbroken\t1\t2\n\r\nmain\t1\t2\t3\t4\t1\r\n"),
      bytes_of("caf\xC3\xA9\t0\t0\t1\t1\t0\n# hand-written\nkey=value"),
      // Behind a relative link to a second link; behind an absolute link to nothing yet.
      bytes_of("\x03locale=fr\ntheme=dark\nmain\t120\t80\t1040\t860\t0\n"),
      bytes_of("\x06"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  current_input = text;
  if (const std::optional<Link> link = link_of(text)) {
    check_behind_link(store_path(), text.substr(1), *link, check_preferences);
    check_behind_link(frames_path(), text.substr(1), *link, check_frames);
    return 0;
  }
  place(store_path(), text, std::nullopt);
  check_preferences(text);
  place(frames_path(), text, std::nullopt);
  check_frames(text);
  return 0;
}
