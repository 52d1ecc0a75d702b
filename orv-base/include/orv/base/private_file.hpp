#pragma once
// Whole files that must never hang the thread that reads or writes them nor
// be left half written: the preferences store, the cookie jar, window
// snapshots and autodrive's screenshots. Reading and writing in place refuse
// anything but a regular file; replacing writes a new file under a unique
// name and renames it into place.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace orv::file {

struct ReadError {
  bool missing = false;  // nothing at the path, or a folder on the way is missing
  std::string message;   // "not a regular file", or the system's text
};

// The whole content of the regular file at `path`, refused with "larger than
// `max_bytes` bytes" when it holds more. It is opened without blocking and
// checked before anything is read, so a FIFO, a device or a folder planted
// there is refused at once instead of hanging the caller or feeding it
// without end; the bound is kept while reading, so a file that grows
// meanwhile cannot exhaust memory either.
std::expected<std::string, ReadError> read_regular(const std::filesystem::path& path, std::size_t max_bytes);

// Writes `bytes` over the regular file at `path`, creating it (mode 0666
// before the umask) when there is none. Opened without blocking and checked
// before anything is written, so a FIFO without reader, a terminal or a
// device there is refused with "not a regular file" instead of holding the
// caller; the message otherwise names the system's reason.
std::expected<void, std::string> write_regular(const std::filesystem::path& path, std::string_view bytes);

using RenameFunction = int (*)(const char* from, const char* to);

// The mode a replacement gets.
struct ReplaceMode {
  mode_t mode = 0600;
  // False: exactly `mode`, whatever the umask or the file replaced, for a
  // file that holds secrets. True: a regular file there keeps its own
  // permissions (a private picture stays private), a new one gets `mode`
  // less the umask, and anything else at the path (a link, a FIFO, a
  // device, a folder) is refused with "not a regular file" rather than
  // replaced.
  bool keep_existing = false;
};

inline constexpr ReplaceMode kPrivateMode{0600, false};

// Writes a file's whole content to the open descriptor (left open), or
// says why it could not.
using ContentWriter = std::function<std::expected<void, std::string>(int fd)>;

// Replaces the file at `path` with what `write` puts into a new file named
// `temp_prefix`, six unique characters, then `temp_suffix`, created
// exclusively so that nothing planted under a temporary name (a hard link,
// a symbolic link, a FIFO) is ever opened, and given `mode`; it is flushed
// to disk, renamed over `path`, and the folder is synced so that the rename
// survives a power loss. On failure the temporary file is removed and the
// old file is left as it was; the message names the step and the reason. A
// fault thrown by `write` reaches the caller the same way, past a removed
// temporary and a closed descriptor.
// The first replacement under a temporary name in the process also removes
// temporary files an earlier save left when it was killed before its
// rename: regular files of this user, named as above and untouched for ten
// minutes. Prefix and suffix are all that tells such a name from one a
// user chose ("<file>.backup" has six letters where the unique part goes),
// so together they must mark the file as temporary: a ".tmp" or ".partial"
// suffix, or a hidden prefix of our own (".orv-shot-"). `durable` false
// skips both syncs, for a file rewritten so often that waiting for the disk
// each time costs too much: a crash of the process still finds the old file
// or the new one, only a power loss may lose the latest replacement.
std::expected<void, std::string> replace_file_with(const std::filesystem::path& path, std::string_view temp_prefix,
                                                   std::string_view temp_suffix, ReplaceMode mode,
                                                   const ContentWriter& write, RenameFunction rename = &std::rename,
                                                   bool durable = true);

// The same with the content in memory.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view temp_prefix,
                                              std::string_view temp_suffix, ReplaceMode mode, std::string_view bytes,
                                              RenameFunction rename = &std::rename, bool durable = true);

// Where a replacement of `path` must go so that a symbolic link there
// stays: the end of the links that begin at `path`, each read relative to
// its own folder; `path` itself when it is no link. Only this user's own
// links are followed, as the system follows none that another user planted
// in a shared folder. A loop is refused with the system's text for it, and
// links that end at anything but a regular file or nothing (a FIFO, a
// device, a folder) with "not a regular file".
std::expected<std::filesystem::path, std::string> replacement_target(const std::filesystem::path& path);

// A replacement of mode 0600: the preferences store, the cookie jar.
std::expected<void, std::string> replace_privately(const std::filesystem::path& path, std::string_view temp_prefix,
                                                   std::string_view temp_suffix, std::string_view text,
                                                   RenameFunction rename = &std::rename, bool durable = true);

}  // namespace orv::file
