#include "transfer_formats.hpp"

#include <sys/random.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "orv/base/ascii.hpp"
#include "orv/base/hex.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

constexpr uint8_t kMagic[8] = {'O', 'R', 'V', 'D', 'N', 'D', 0x00, 0x01};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::size_t left() const { return bytes_.size() - at_; }
  uint32_t u32() {
    uint32_t v = uint32_t(bytes_[at_]) | uint32_t(bytes_[at_ + 1]) << 8 | uint32_t(bytes_[at_ + 2]) << 16 |
                 uint32_t(bytes_[at_ + 3]) << 24;
    at_ += 4;
    return v;
  }
  std::span<const uint8_t> take(std::size_t n) {
    auto s = bytes_.subspan(at_, n);
    at_ += n;
    return s;
  }
  void skip(std::size_t n) { at_ += n; }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t at_ = 0;
};

void put_u32(orv_ui::Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool kept_in_uri(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("-./:_~", c);
}

bool is_regular_file(const std::string& path) {
  struct stat st;
  // A NUL inside would have the system look at the name before it instead.
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

orv_ui::Bytes bytes_of(std::string_view text) { return orv_ui::Bytes(text.begin(), text.end()); }

// The files a "text/uri-list" names; a line that is not a URI, or a file
// URI that leads to no file, fails the whole list.
std::expected<std::vector<std::string>, std::string> files_of_uri_list(std::span<const uint8_t> data) {
  std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::vector<std::string> files;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == text.npos ? text.npos : end - start);
    start = end == text.npos ? text.size() + 1 : end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto path = path_of_uri(line);
    if (!path) return std::unexpected(path.error());
    if (path->empty()) continue;  // another scheme
    if (!is_regular_file(*path)) return std::unexpected("no such file");
    files.push_back(std::move(*path));
  }
  return files;
}

}  // namespace

std::expected<std::vector<Representation>, std::string> read_payload(std::span<const uint8_t> payload) {
  Reader r(payload);
  auto truncated = std::unexpected<std::string>("truncated transfer");
  auto invalid = std::unexpected<std::string>("invalid transfer");
  if (r.left() < 8) return truncated;
  r.skip(8);
  if (r.left() < 4) return truncated;
  (void)r.u32();  // the item count: only the first item is read
  if (r.left() < 4) return truncated;
  uint32_t count = r.u32();
  std::vector<Representation> out;
  for (uint32_t i = 0; i < count && i < kMaxRepresentations; ++i) {
    if (r.left() < 8) return truncated;
    uint32_t name_length = r.u32(), data_length = r.u32();
    if (name_length > kMaxTypeName || data_length > kMaxTransferBytes || uint64_t(name_length) + data_length > r.left())
      return invalid;
    auto name = r.take(name_length);
    auto data = r.take(data_length);
    out.push_back({std::string(name.begin(), name.end()), orv_ui::Bytes(data.begin(), data.end())});
  }
  return out;
}

orv_ui::Bytes encode_payload(std::span<const Representation> representations) {
  orv_ui::Bytes out(std::begin(kMagic), std::end(kMagic));
  put_u32(out, 1);
  put_u32(out, uint32_t(representations.size()));
  for (const Representation& r : representations) {
    put_u32(out, uint32_t(r.name.size()));
    put_u32(out, uint32_t(r.data.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    out.insert(out.end(), r.data.begin(), r.data.end());
  }
  return out;
}

std::string file_uri_line(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = path.starts_with('/') ? "file://" : "file:///";
  for (char ch : path) {
    unsigned char c = ch == '\\' ? '/' : static_cast<unsigned char>(ch);
    if (kept_in_uri(c)) {
      line += char(c);
    } else {
      line += '%';
      line += kHex[c >> 4];
      line += kHex[c & 15];
    }
  }
  return line + "\r\n";
}

std::expected<std::string, std::string> path_of_uri(std::string_view uri) {
  auto colon = uri.find(':');
  auto scheme_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; };
  if (colon == uri.npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0])) ||
      !std::all_of(uri.begin(), uri.begin() + colon, scheme_char))
    return std::unexpected("not a URI");
  // Schemes and host names are compared without case.
  if (!orv::ascii::equals_ignoring_case(uri.substr(0, colon), "file")) return std::string();
  std::string_view rest = uri.substr(colon + 1);
  // The path ends where a query or a fragment begins; a "?" or "#" in a name is escaped.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (!authority.empty() && !orv::ascii::equals_ignoring_case(authority, "localhost"))
      return std::unexpected("not a local file");
    rest = slash == rest.npos ? std::string_view() : rest.substr(slash);
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    int hi = i + 2 < rest.size() ? orv::hex_digit_value(rest[i + 1]) : -1;
    int lo = i + 2 < rest.size() ? orv::hex_digit_value(rest[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::unexpected("not a URI");
    // An escaped "/" is a character of a segment, not a separator, and no
    // file's name holds one. Read as a separator it would let the escapes
    // choose the path's shape: "file:%2F%2Fhost/x" is a relative path of
    // two segments, not "//host/x".
    if (hi * 16 + lo == '/') return std::unexpected("not a file");
    path += char(hi * 16 + lo);
    i += 2;
  }
  if (path.empty()) return std::unexpected("not a file");
  // A drive path: /C:/dir/a.txt names C:/dir/a.txt. Only a letter and a
  // colon ending the first segment make a drive; /a:b is a POSIX path.
  auto drive_at = [&](std::size_t at) {
    return path.size() > at + 1 && std::isalpha(static_cast<unsigned char>(path[at])) && path[at + 1] == ':' &&
           (path.size() == at + 2 || path[at + 2] == '/');
  };
  if (path[0] == '/' && drive_at(1)) path.erase(0, 1);
  // "file:a.txt" names no file: a relative path would be looked up in
  // whatever folder this process runs in, not where the sender meant.
  else if (path[0] != '/' && !drive_at(0)) return std::unexpected("not a file");
  return path;
}

// Random where the system can say, else unique within the process: the
// identifier only tells one drag session from another.
std::string new_drag_identifier() {
  uint8_t g[16] = {};
  std::size_t got = 0;
  while (got < sizeof g) {
    const ssize_t n = ::getrandom(g + got, sizeof g - got, 0);
    if (n > 0) got += std::size_t(n);
    else if (n < 0 && errno != EINTR) break;
  }
  if (got < sizeof g) {
    static std::atomic<std::uint64_t> drags{0};
    const std::uint64_t count = ++drags;
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::memcpy(g, &count, sizeof count);
    std::memcpy(g + sizeof count, &now, sizeof now);
  }
  char text[40];
  std::snprintf(text, sizeof text, "{%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g[0], g[1],
                g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9], g[10], g[11], g[12], g[13], g[14], g[15]);
  return text;
}

std::string& current_drag_identifier() {
  static std::string identifier;
  return identifier;
}

std::expected<void, std::string> fill_package(orv_ui::DataPackage& package, std::span<const uint8_t> payload) {
  package.requested_operation = orv_ui::kOperationCopy;
  std::string& id = current_drag_identifier();
  id = new_drag_identifier();
  package.properties[std::string(kSessionProperty)] = id;
  package.set_data(kTransferFormat, orv_ui::Bytes(payload.begin(), payload.end()));
  auto representations = read_payload(payload);
  if (!representations) return std::unexpected(representations.error());
  for (Representation& r : *representations) {
    if (r.name == kUriList) {
      auto files = files_of_uri_list(r.data);
      if (!files) return std::unexpected(files.error());
      if (!files->empty()) package.set_storage_items(std::move(*files));
    } else if (r.name == kPlainText) {
      package.set_text(std::string(r.data.begin(), r.data.end()));
    }
    if (r.name == kPng) package.set_bitmap(r.data);
    // The in-app format carries the whole container, which a drop back into
    // the process delivers; a representation of that name must not replace it.
    if (r.name != kTransferFormat) package.set_data(r.name, std::move(r.data));
  }
  return {};
}

std::expected<orv_ui::Bytes, std::string> read_package(const orv_ui::DataPackage& package) {
  auto too_large = std::unexpected<std::string>("transfer too large");
  if (const orv_ui::Bytes* own = package.data(kTransferFormat)) {
    if (own->size() > kMaxTransferBytes) return too_large;
    return *own;
  }
  std::vector<Representation> collected;
  if (const auto& items = package.storage_items()) {
    std::string lines;
    for (const std::string& path : *items)
      if (!path.empty()) lines += file_uri_line(path);
    if (!lines.empty()) collected.push_back({std::string(kUriList), bytes_of(lines)});
  }
  uint64_t total = 0;
  bool has_png = false;
  for (const std::string& name : package.available_formats()) {
    if (name.empty() || name.find('/') == name.npos || name.size() > kMaxTypeName) continue;
    const orv_ui::Bytes* data = package.data(name);
    if (!data) continue;
    // Sized before it is copied, so no outside drop can force a large allocation.
    total += data->size();
    if (total > kMaxTransferBytes || collected.size() >= kMaxRepresentations) return too_large;
    collected.push_back({name, *data});
    has_png = has_png || name == kPng;
  }
  if (!has_png && package.bitmap()) {
    if (package.bitmap()->size() + total > kMaxTransferBytes) return too_large;
    collected.push_back({std::string(kPng), *package.bitmap()});
  }
  return encode_payload(collected);
}

std::string type_list(const orv_ui::DataPackage& package) {
  std::string list;
  for (const std::string& name : package.available_formats()) list += name + "\n";
  if (package.contains(orv_ui::kFormatStorageItems)) list += "text/uri-list\n";
  if (package.contains(orv_ui::kFormatBitmap)) list += "image/png\n";
  if (package.contains(orv_ui::kFormatText)) list += "text/plain\n";
  return list;
}

bool is_own_drag(const orv_ui::DataPackage& package) {
  const std::string& id = current_drag_identifier();
  if (id.empty()) return false;
  auto found = package.properties.find(kSessionProperty);
  return found != package.properties.end() && found->second == id;
}

}  // namespace orv_toolkit_xaml_sys::shim
