// Fuzz entry for the font name reader: font files come from asset folders
// and are read before any font library sees them. Names found are trimmed,
// non-empty UTF-8; and a font reads the same alone as as the first font of a
// collection.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/spec/sfnt_names.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct NameRecord {
  std::uint16_t platform, encoding, language, id;
  std::string bytes;
};

void put16(Bytes& out, std::uint32_t v) { out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)}); }
void put32(Bytes& out, std::uint32_t v) { put16(out, v >> 16), put16(out, v & 0xFFFF); }
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::string utf16(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += char(c >> 8), out += char(c & 0xFF);
  return out;
}

// A font of one "head" table (empty) and a name table.
Bytes font(const std::vector<NameRecord>& records, std::string_view version = std::string_view("\0\1\0\0", 4)) {
  std::string storage;
  for (const NameRecord& r : records) storage += r.bytes;
  Bytes out(version.begin(), version.end());
  put16(out, 2), put16(out, 0), put16(out, 0), put16(out, 0);
  const std::uint32_t name_at = 12 + 2 * 16;
  out.insert(out.end(), {'h', 'e', 'a', 'd'});
  put32(out, 0), put32(out, name_at), put32(out, 0);
  out.insert(out.end(), {'n', 'a', 'm', 'e'});
  put32(out, 0), put32(out, name_at), put32(out, std::uint32_t(6 + 12 * records.size() + storage.size()));
  put16(out, 0), put16(out, std::uint32_t(records.size())), put16(out, std::uint32_t(6 + 12 * records.size()));
  std::uint32_t offset = 0;
  for (const NameRecord& r : records) {
    put16(out, r.platform), put16(out, r.encoding), put16(out, r.language), put16(out, r.id);
    put16(out, std::uint32_t(r.bytes.size())), put16(out, offset);
    offset += std::uint32_t(r.bytes.size());
  }
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

// The font as the only member of a collection: the font moves 16 bytes on,
// and so does every table offset in its directory up to the name table's
// (records past it may lie inside tables, which must not change).
std::optional<Bytes> as_collection(std::span<const std::uint8_t> file) {
  if (file.size() < 12) return std::nullopt;
  Bytes out{'t', 't', 'c', 'f'};
  put32(out, 0x00010000), put32(out, 1), put32(out, 16);
  const std::size_t header = out.size();
  out.insert(out.end(), file.begin(), file.end());
  const std::size_t tables = std::size_t(file[4]) << 8 | file[5];
  for (std::size_t i = 0; i < tables && 12 + 16 * i + 16 <= file.size(); ++i) {
    const std::size_t field = 12 + 16 * i + 8;
    const std::uint32_t moved = get32(file, field) + 16;
    if (moved < 16) return std::nullopt;  // wrapped around
    for (int s = 0; s < 4; ++s) out[header + field + s] = std::uint8_t(moved >> (24 - 8 * s));
    if (std::string_view(reinterpret_cast<const char*>(&file[12 + 16 * i]), 4) == "name") {
      // A name table over the directory would change with it.
      if (get32(file, field) < 12 + 16 * (i + 1)) return std::nullopt;
      break;
    }
  }
  return out;
}

std::span<const std::uint8_t> g_file;  // for the failure report

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n  file:", what);
  for (std::uint8_t b : g_file.first(std::min<std::size_t>(g_file.size(), 256))) std::fprintf(stderr, " %02X", b);
  std::fputc('\n', stderr);
  std::abort();
}

void check_name(std::string_view name) {
  if (name.empty() || orv::utf8::trim_white_space(name) != name || !orv::utf8::is_valid(name))
    fail("a name that is empty, untrimmed or not UTF-8");
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      font({{1, 0, 0, 1, "Mac Family"}, {3, 1, 0x0409, 1, utf16(u"Win Family")}, {3, 1, 0x0409, 6, utf16(u"Win-Ps")}}),
      font({{3, 1, 0x0407, 16, utf16(u" Typo\u00E9 ")}, {0, 3, 0, 1, utf16(u"\xD83D\xDE00 Uni")}}, "OTTO"),
      font({{3, 1, 0x0409, 1, utf16(u"\xDC00 lone \xD800")}, {1, 0, 0, 6, "Caf\xE9"}}, "true"),
      *as_collection(font({{3, 1, 0x0409, 1, utf16(u"In A Collection")}})),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  g_file = file;
  const auto names = orv_spec::read_font_names(file);
  if (names) {
    check_name(names->family);
    if (names->postscript_name) check_name(*names->postscript_name);
  }
  // A file that is itself a collection would be its own first font.
  if (size >= 4 && std::string_view(reinterpret_cast<const char*>(data), 4) == "ttcf") return 0;
  if (const auto collection = as_collection(file); collection && orv_spec::read_font_names(*collection) != names)
    fail("the font reads differently as the first font of a collection");
  return 0;
}
