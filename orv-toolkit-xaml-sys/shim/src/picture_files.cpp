#include "picture_files.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "pixel_codecs.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// What tells one state of a file from another without reading it.
struct FileState {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileState& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::optional<FileState> state_of(const char* path) {
  struct stat st{};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileState{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

struct Entry {
  std::string path;
  FileState state;
  PictureFile file;
  std::size_t cost;  // bytes held: the file's and the decoded pixels'
};

// A few screens' pictures; the least recently used go first.
constexpr std::size_t kBudgetBytes = 48u << 20;

std::vector<Entry>& entries() {
  thread_local std::vector<Entry> cache;
  return cache;
}

void keep(std::vector<Entry>& cache, Entry entry) {
  if (entry.cost > kBudgetBytes) return;
  std::size_t held = entry.cost;
  for (const Entry& e : cache) held += e.cost;
  while (held > kBudgetBytes) {
    held -= cache.front().cost;
    cache.erase(cache.begin());
  }
  cache.push_back(std::move(entry));
}

}  // namespace

orv_ui::BitmapRef decoded_picture(const std::vector<uint8_t>& bytes) {
  try {
    return std::make_shared<const orv_ui::Bitmap>(decode_image_pixels(bytes, 0, 0));
  } catch (...) {
    return nullptr;
  }
}

PictureFile read_picture_file(const char* path) {
  if (!path || !*path) return {};
  std::vector<Entry>& cache = entries();
  const std::optional<FileState> before = state_of(path);
  auto found = std::ranges::find(cache, std::string_view(path), &Entry::path);
  if (found != cache.end()) {
    if (before && found->state == *before) {
      std::rotate(found, found + 1, cache.end());
      return cache.back().file;
    }
    cache.erase(found);
  }
  PictureFile file{read_file_bytes(path), nullptr};
  if (!file.bytes) return file;
  file.picture = decoded_picture(*file.bytes);
  // Kept only when the file did not change while it was read.
  if (file.picture && before && state_of(path) == before)
    keep(cache, {path, *before, file, file.bytes->size() + file.picture->pixels.size()});
  return file;
}

}  // namespace orv_toolkit_xaml_sys::shim
