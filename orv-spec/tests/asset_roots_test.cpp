#include "orv/spec/asset_roots.hpp"
#include "orv/spec/sfnt_names.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orv/testing/heap_use.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_spec {
namespace {

namespace fs = std::filesystem;

// A scratch folder per test, and no asset variables but the ones a test sets.
class AssetRoots : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"ORV_IMAGE_ROOT", "ORV_VECTOR_RASTER_ROOT", "ORV_ASSET_ROOT", "ORV_VECTOR_XAML_ROOT",
                          "ORV_FONT_ROOT"})
      unsetenv(v);
  }

  fs::path folder(const std::string& name) {
    fs::create_directories(dir_ / name);
    return dir_ / name;
  }
  static fs::path touch(const fs::path& file, std::string_view bytes = "x") {
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

  const orv::testing::TempFolder dir_{"orv-assets"};
};

TEST_F(AssetRoots, ImageNamesTheirStemsAndGuessedExtensions) {
  const fs::path images = folder("images");
  setenv("ORV_IMAGE_ROOT", images.c_str(), 1);
  const fs::path star = touch(images / "star.png");
  EXPECT_EQ(find_image_asset("star"), star);
  EXPECT_EQ(find_image_asset("star.png"), star);
  EXPECT_EQ(find_image_asset("star__bold"), star);
  EXPECT_EQ(find_image_asset("star__bold.png"), std::nullopt);
  const fs::path exact_bold = touch(images / "star__bold.png");
  EXPECT_EQ(find_image_asset("star__bold.png"), exact_bold);
  EXPECT_EQ(find_image_asset("__bold"), std::nullopt);
  touch(images / "__bold");
  EXPECT_EQ(find_image_asset("__bold"), images / "__bold");
}

TEST_F(AssetRoots, ExtensionOrderAndExactNames) {
  const fs::path images = folder("images");
  setenv("ORV_IMAGE_ROOT", images.c_str(), 1);
  touch(images / "star.svg");
  const fs::path png = touch(images / "star.png");
  EXPECT_EQ(find_image_asset("star"), png);
  const fs::path exact = touch(images / "star");
  EXPECT_EQ(find_image_asset("star"), exact);
  fs::create_directories(images / "dir.png");
  EXPECT_EQ(find_image_asset("dir"), std::nullopt);  // folders are not images
}

TEST_F(AssetRoots, FullNameInALaterRootBeatsTheStemInAnEarlierOne) {
  const fs::path first = folder("first"), second = folder("second");
  setenv("ORV_IMAGE_ROOT", first.c_str(), 1);
  setenv("ORV_ASSET_ROOT", second.c_str(), 1);
  touch(first / "pin.png");
  const fs::path full = touch(second / "pin__light.png");
  EXPECT_EQ(find_image_asset("pin__light"), full);
  EXPECT_EQ(image_roots().front(), first);
  EXPECT_EQ(image_roots()[1], second);
}

TEST_F(AssetRoots, VectorsAlwaysGetTheirExtension) {
  const fs::path vectors = folder("vectors");
  setenv("ORV_VECTOR_XAML_ROOT", vectors.c_str(), 1);
  const fs::path plus = touch(vectors / "plus.xamlgeom");
  EXPECT_EQ(find_vector_xaml("plus"), plus);
  EXPECT_EQ(find_vector_xaml("plus__bold"), plus);
  EXPECT_EQ(find_vector_xaml("plus.xamlgeom"), std::nullopt);
  const fs::path doubled = touch(vectors / "plus.xamlgeom.xamlgeom");
  EXPECT_EQ(find_vector_xaml("plus.xamlgeom"), doubled);
}

// A name finds files inside its root only, however it is spelt.
TEST_F(AssetRoots, NamesNeverReachOutsideTheirRoot) {
  const fs::path images = folder("images"), vectors = folder("vectors");
  setenv("ORV_IMAGE_ROOT", images.c_str(), 1);
  setenv("ORV_VECTOR_XAML_ROOT", vectors.c_str(), 1);
  const fs::path outside = touch(dir_.path() / "secret.png");
  touch(dir_.path() / "secret.xamlgeom");
  fs::create_directories(images / "sub");
  const fs::path nested = touch(images / "sub" / "pin.png");
  const fs::path dotted = touch(images / "v1.2.png");
  struct Case {
    std::string name;
    std::optional<fs::path> image;
  } cases[] = {
      {"../secret.png", std::nullopt},
      {"../secret", std::nullopt},
      {"sub/../../secret.png", std::nullopt},
      {"sub/../../secret__bold", std::nullopt},
      {outside.string(), std::nullopt},
      {(dir_.path() / "secret").string(), std::nullopt},
      {std::string("sub/pin.png\0", 12), std::nullopt},  // no file name holds a NUL
      {"sub/pin", nested},
      {"./sub/pin.png", images / "./sub/pin.png"},
      {"sub/pin__light", nested},
      {"v1.2", std::nullopt},  // has an extension: none is guessed
      {"v1.2.png", dotted},
  };
  for (const Case& c : cases) EXPECT_EQ(find_image_asset(c.name), c.image) << c.name;
  for (const std::string& name : std::vector<std::string>{"../secret", "sub/../../secret", (dir_.path() / "secret").string()})
    EXPECT_EQ(find_vector_xaml(name), std::nullopt) << name;
}

// A minimal sfnt file: the version tag, one "name" table record and a name
// table with the given records (platform, encoding, language, id, bytes).
struct NameRecord {
  std::uint16_t platform, encoding, language, id;
  std::string bytes;
};

std::string utf16(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += '\0', out += c;
  return out;
}

std::vector<std::uint8_t> font_file(const std::vector<NameRecord>& records, std::uint16_t claimed_records = 0,
                                    std::string_view version = std::string_view("\x00\x01\x00\x00", 4)) {
  std::vector<std::uint8_t> out;
  auto u16 = [&](std::uint16_t v) { out.push_back(static_cast<std::uint8_t>(v >> 8)), out.push_back(static_cast<std::uint8_t>(v)); };
  auto u32 = [&](std::uint32_t v) { u16(static_cast<std::uint16_t>(v >> 16)), u16(static_cast<std::uint16_t>(v)); };
  std::string storage;
  for (const auto& r : records) storage += r.bytes;
  const std::uint32_t table_offset = 12 + 16;
  const std::uint32_t table_length = static_cast<std::uint32_t>(6 + 12 * records.size() + storage.size());
  out.insert(out.end(), version.begin(), version.end());
  u16(1), u16(0), u16(0), u16(0);
  out.insert(out.end(), {'n', 'a', 'm', 'e'});
  u32(0), u32(table_offset), u32(table_length);
  u16(0), u16(claimed_records ? claimed_records : static_cast<std::uint16_t>(records.size()));
  u16(static_cast<std::uint16_t>(6 + 12 * records.size()));
  std::uint16_t offset = 0;
  for (const auto& r : records) {
    u16(r.platform), u16(r.encoding), u16(r.language), u16(r.id);
    u16(static_cast<std::uint16_t>(r.bytes.size())), u16(offset);
    offset = static_cast<std::uint16_t>(offset + r.bytes.size());
  }
  out.insert(out.end(), storage.begin(), storage.end());
  return out;
}

TEST(ReadFontNames, RanksPlatformsAndPrefersTheTypographicFamily) {
  EXPECT_EQ(read_font_names(font_file({{1, 0, 0, 1, "Mac Family"}, {3, 1, 0x0409, 1, utf16("Win Family")}})),
            (FontNames{"Win Family", std::nullopt}));
  EXPECT_EQ(read_font_names(font_file({{3, 1, 0x0409, 16, utf16("Typo")}, {3, 1, 0x0409, 1, utf16("Plain")},
                                       {3, 1, 0x0409, 6, utf16("Typo-Regular")}})),
            (FontNames{"Typo", "Typo-Regular"}));
  // Equal ranks keep the first; higher ranks replace; white space is trimmed.
  EXPECT_EQ(read_font_names(font_file({{3, 1, 0x0407, 1, utf16(" German ")}, {3, 1, 0x040C, 1, utf16("French")},
                                       {0, 3, 0, 1, utf16("Unicode")}}))->family,
            "German");
  EXPECT_EQ(read_font_names(font_file({{1, 0, 0, 1, "Caf\xE9"}}))->family, "Café");
}

// A string of white space alone is passed over whatever its rank, so a
// lower-ranked name stands; what is white space is decided by the decoded
// characters, not their bytes.
TEST(ReadFontNames, PassesOverBlankStringsWhateverTheirRank) {
  struct Case {
    std::string bytes;  // of a US English Windows family, before a Macintosh one
    std::string family;
  };
  const std::string no_break = std::string("\x00\xA0", 2), ideographic = std::string("\x30\x00", 2);
  const Case cases[] = {
      {utf16(" \t\n"), "Mac"},
      {no_break + ideographic, "Mac"},
      {utf16(" ") + "A", "Mac"},  // an odd trailing byte is ignored
      {std::string(), "Mac"},
      {utf16(" ") + std::string("\x00\xA9", 2), "\u00A9"},
      {std::string("\xD8\x3D\xDE\x00", 4), "\U0001F600"},  // a surrogate pair
      {utf16(" ") + std::string("\xDC\x00", 2), "\uFFFD"},    // a lone surrogate
  };
  for (const Case& c : cases)
    EXPECT_EQ(read_font_names(font_file({{3, 1, 0x0409, 1, c.bytes}, {1, 0, 0, 1, "Mac"}}))->family, c.family) << c.family;
  // Single bytes: no-break space and next line are white space too.
  EXPECT_FALSE(read_font_names(font_file({{1, 0, 0, 1, "\xA0\x85 \t"}})));
  EXPECT_EQ(read_font_names(font_file({{1, 0, 0, 1, " \xA0\xE9"}}))->family, "\u00E9");
}

TEST(ReadFontNames, RefusesWhatIsNotAFontWithNames) {
  EXPECT_FALSE(read_font_names({}));
  EXPECT_FALSE(read_font_names(font_file({{3, 1, 0x0409, 6, utf16("OnlyPostScript")}})));
  EXPECT_FALSE(read_font_names(font_file({{1, 1, 0, 1, "Japanese Mac"}})));
  EXPECT_FALSE(read_font_names(font_file({{3, 1, 0x0409, 1, utf16("A")}}, 0, "wOFF")));
  // A record count that claims more records than the table holds spoils the whole table.
  EXPECT_FALSE(read_font_names(font_file({{3, 1, 0x0409, 1, utf16("Family")}}, 9)));
  std::vector<std::uint8_t> truncated = font_file({{3, 1, 0x0409, 1, utf16("Family")}});
  truncated.resize(40);
  EXPECT_FALSE(read_font_names(truncated));
}

TEST(ReadFontNames, ReadsInstalledFonts) {
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(dejavu)) GTEST_SKIP() << "DejaVu is not installed";
  std::ifstream in(dejavu, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(read_font_names(bytes), (FontNames{"DejaVu Sans", "DejaVuSans"}));
}

TEST_F(AssetRoots, FontRootListsFontFilesOnlyAndFindsFamilies) {
  const fs::path fonts = folder("fonts");
  touch(dir_ / "not-a-dir.ttf");
  setenv("ORV_FONT_ROOT", (dir_ / "not-a-dir.ttf").c_str(), 1);
  EXPECT_NE(font_root(), dir_ / "not-a-dir.ttf");
  setenv("ORV_FONT_ROOT", fonts.c_str(), 1);
  EXPECT_EQ(font_root(), fonts);
  const auto bytes = font_file({{3, 1, 0x0409, 1, utf16("Trip Sans")}, {3, 1, 0x0409, 6, utf16("TripSans-Bold")}});
  const fs::path upper = touch(fonts / "b.TTF", std::string(bytes.begin(), bytes.end()));
  touch(fonts / "a.otf", "not a font");
  touch(fonts / "c.woff");
  fs::create_directories(fonts / "sub");
  touch(fonts / "sub" / "d.ttf");
  EXPECT_EQ(font_root_files(), (std::vector<fs::path>{fonts / "a.otf", upper}));
  EXPECT_EQ(find_font_by_family("trip sans"), upper);
  EXPECT_EQ(find_font_by_family("TRIPSANS-BOLD"), upper);
  EXPECT_EQ(find_font_by_family("Trip"), std::nullopt);
}

// The names take a few small parts of a font file; reading it whole would let
// one huge file in the font root take the memory.
TEST_F(AssetRoots, FontFilesAreReadOnlyWhereTheirNamesAre) {
  const fs::path fonts = folder("fonts");
  setenv("ORV_FONT_ROOT", fonts.c_str(), 1);
  constexpr std::uint32_t kFar = std::uint32_t{1} << 30;
  // A font whose name table lies past a gigabyte of holes, and one that is
  // all holes after its name.
  std::vector<std::uint8_t> far = font_file({{3, 1, 0x0409, 1, utf16("Far Sans")}});
  const std::vector<std::uint8_t> table(far.begin() + 28, far.end());
  far.resize(28);
  for (int i = 0; i < 4; ++i) far[20 + i] = static_cast<std::uint8_t>(kFar >> (24 - 8 * i));
  const fs::path far_file = touch(fonts / "far.ttf", std::string(far.begin(), far.end()));
  fs::resize_file(far_file, kFar);
  std::ofstream(far_file, std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(table.data()),
                                                                   static_cast<std::streamsize>(table.size()));
  const auto near = font_file({{3, 1, 0x0409, 1, utf16("Near Sans")}});
  const fs::path near_file = touch(fonts / "near.ttf", std::string(near.begin(), near.end()));
  fs::resize_file(near_file, std::uintmax_t{1} << 31);

  const orv::testing::HeapUse heap;
  EXPECT_EQ(find_font_by_family("far sans"), far_file);
  EXPECT_EQ(find_font_by_family("near sans"), near_file);
  EXPECT_EQ(read_font_file_names(far_file), (FontNames{"Far Sans", std::nullopt}));
  EXPECT_EQ(read_font_file_names(fonts / "missing.ttf"), std::nullopt);
  EXPECT_LT(heap.peak_bytes(), std::size_t{1} << 20);
}

// A file reads as its bytes do: cut anywhere, as the first font of a
// collection, or with its name table across the end of the first part read.
TEST_F(AssetRoots, AFontFileReadsAsItsBytes) {
  const auto one = font_file({{3, 1, 0x0409, 1, utf16("Trip Sans")}, {3, 1, 0x0409, 6, utf16("TripSans-Bold")}});
  const FontNames names{"Trip Sans", "TripSans-Bold"};
  std::vector<std::vector<std::uint8_t>> fonts;
  for (std::size_t size = 0; size <= one.size(); ++size) fonts.emplace_back(one.begin(), one.begin() + size);
  // In a collection the tables' offsets count from the start of the file.
  std::vector<std::uint8_t> collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 16};
  collection.insert(collection.end(), one.begin(), one.end());
  collection[16 + 23] += 16;  // the name table's offset, 28 before
  fonts.push_back(collection);
  std::vector<std::uint8_t> first_font_past_the_end = collection;
  first_font_past_the_end[14] = 0xFF;
  fonts.push_back(first_font_past_the_end);
  constexpr std::uint32_t kStraddling = (64 << 10) - 10;
  std::vector<std::uint8_t> straddling(one.begin(), one.begin() + 28);
  for (int i = 0; i < 4; ++i) straddling[20 + i] = static_cast<std::uint8_t>(kStraddling >> (24 - 8 * i));
  straddling.resize(kStraddling);
  straddling.insert(straddling.end(), one.begin() + 28, one.end());
  fonts.push_back(straddling);
  ASSERT_EQ(read_font_names(collection), names);
  ASSERT_EQ(read_font_names(straddling), names);

  const fs::path file = dir_ / "font.ttf";
  for (const auto& bytes : fonts) {
    SCOPED_TRACE(bytes.size());
    touch(file, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(read_font_file_names(file), read_font_names(bytes));
  }
}

TEST(RelativePathBaseDir, OverrideElseTheTemporaryDirectory) {
  const char* before = std::getenv("TMPDIR");
  const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
  struct Case {
    const char* tmpdir;
    const char* base;
  };
  // A relative TMPDIR names no fixed place: the base would move with the
  // current directory.
  for (const Case c : {Case{"/var/tmp", "/var/tmp"}, {".", "/tmp"}, {"", "/tmp"}, {"/no/such/dir", "/tmp"}}) {
    setenv("TMPDIR", c.tmpdir, 1);
    EXPECT_EQ(relative_path_base_dir(), fs::path(c.base)) << c.tmpdir;
  }
  set_relative_path_base_dir(fs::path("/srv/steps"));
  EXPECT_EQ(relative_path_base_dir(), fs::path("/srv/steps"));
  set_relative_path_base_dir(std::nullopt);
  if (saved) setenv("TMPDIR", saved->c_str(), 1);
  else unsetenv("TMPDIR");
}

}  // namespace
}  // namespace orv_spec
