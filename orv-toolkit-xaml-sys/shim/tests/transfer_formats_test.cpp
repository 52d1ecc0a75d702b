// The payload container, file-URI lines and package conversion as tables.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "transfer_formats.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

// Pins down the byte container that carries dropped data, the file-URI text inside it, and the
// conversion between that container and a data package. The payload tests build containers with
// encode_payload(), damage or overfill them, and read them with read_payload(). The URI tests run
// file_uri_line() and path_of_uri() as opposites. The package tests go through fill_package() and
// read_package(); the drag identifier that a fill sets is shared state, so the tests that fill a
// package clear it at the end.
orv_ui::Bytes bytes(std::string_view s) { return orv_ui::Bytes(s.begin(), s.end()); }

// A container whose header claims `count` representations, followed by `body`.
orv_ui::Bytes container(uint32_t count, const orv_ui::Bytes& body) {
  // An empty payload is the bare header, with the count at offset 12 in little-endian order.
  // Writing its low byte alone is enough for counts up to 255.
  orv_ui::Bytes out = encode_payload({});
  out[12] = uint8_t(count);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Lays the values out low byte first, as the container stores its lengths: 256 becomes 00 01 00
// 00.
orv_ui::Bytes u32s(std::initializer_list<uint32_t> values) {
  orv_ui::Bytes out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

TEST(Payload, MalformedContainersAsATable) {
  struct Case {
    const char* what;
    orv_ui::Bytes payload;
    const char* error;
  };
  orv_ui::Bytes twelve = encode_payload({});
  // Cutting at 12 removes the count itself, so this is a truncated container rather than an empty
  // one.
  twelve.resize(12);
  // A count or length that is cut off makes a truncated transfer; lengths that are present but
  // break a limit or run past the end make an invalid one. The last case claims 67108865 bytes,
  // one more than 64 MiB, with none of them there.
  const Case cases[] = {
      {"12 bytes: no representation count", twelve, "truncated transfer"},
      {"a count with no lengths", container(1, {}), "truncated transfer"},
      {"a name of 256 bytes", container(1, u32s({256, 0})), "invalid transfer"},
      {"data past the end", container(1, u32s({1, 5})), "invalid transfer"},
      {"data above 64 MiB", container(1, u32s({0, (64u << 20) + 1})), "invalid transfer"},
  };
  for (const Case& c : cases) {
    auto read = read_payload(c.payload);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error(), c.error) << c.what;
  }
}

TEST(Payload, RoundTripsAndReadsAtMost32Representations) {
  std::vector<Representation> many;
  for (int i = 0; i < 40; ++i) many.push_back({"x/" + std::to_string(i), bytes("v")});
  orv_ui::Bytes encoded = encode_payload(many);
  EXPECT_TRUE(std::equal(encoded.begin(), encoded.begin() + 6, "ORVDND"));
  auto read = read_payload(encoded);
  ASSERT_TRUE(read);
  // Reading stops at 32 without an error, and the last one kept is many[31], so the surplus is cut
  // from the end.
  ASSERT_EQ(read->size(), 32u);
  EXPECT_EQ((*read)[31], many[31]);
}

TEST(FileUri, LinesAsATable) {
  struct Case {
    const char* path;
    const char* line;
  };
  // POSIX paths as pathlib's as_uri() writes them, drive paths with three slashes.
  const Case cases[] = {
      {"/home/ana/a.txt", "file:///home/ana/a.txt\r\n"},
      {"/home/ana/My Docs/a b.txt", "file:///home/ana/My%20Docs/a%20b.txt\r\n"},
      {"/tmp/caf\xc3\xa9 #1?.png", "file:///tmp/caf%C3%A9%20%231%3F.png\r\n"},
      {"C:\\My Docs\\a.txt", "file:///C:/My%20Docs/a.txt\r\n"},
      {"/a:b.txt", "file:///a:b.txt\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(file_uri_line(c.path), c.line) << c.path;
    std::string uri = c.line;
    // path_of_uri() is given the URI alone, so the trailing CR and LF come off first.
    uri.resize(uri.size() - 2);
    auto back = path_of_uri(uri);
    ASSERT_TRUE(back) << c.path;
    std::string expected = c.path;
    // A drive path reads back with forward slashes: C:\My Docs\a.txt returns as C:/My Docs/a.txt.
    std::replace(expected.begin(), expected.end(), '\\', '/');
    EXPECT_EQ(*back, expected);
  }
}

TEST(FileUri, ReadingAsATable) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;  // none: not a URI
  };
  // Three outcomes are kept apart: a path, an empty string for a scheme that is ignored, and no
  // value for text that is refused.
  const Case cases[] = {
      {"file:///C:/a%20b.txt", "C:/a b.txt"},
      {"file://localhost/srv/x", "/srv/x"},
      {"https://example.org/x", ""},  // another scheme: ignored
      {"no scheme here", std::nullopt},
      {"file:///bad%2", std::nullopt},
      {"file://host.example/x", std::nullopt},
      // Schemes and host names compare without case.
      {"FILE:///srv/x", "/srv/x"},
      {"File://LocalHost/srv/x", "/srv/x"},
      // A query or fragment is not part of the path; an escaped "#" is.
      {"file:///srv/x?y=1#z", "/srv/x"},
      {"file:///srv/x#z", "/srv/x"},
      {"file:///srv/a%23b%3F", "/srv/a#b?"},
      // A drive is a letter and a colon that end the first segment.
      {"file:///c:/x", "c:/x"},
      {"file:///C:", "C:"},
      {"file:///a:b", "/a:b"},
      {"file:///1:/x", "/1:/x"},
      {"file:///ab:/x", "/ab:/x"},
      // Without "//" the path stands alone, and must still be absolute.
      {"file:/srv/x", "/srv/x"},
      {"file:C:/x", "C:/x"},
      {"file:a.txt", std::nullopt},
      {"file:../x", std::nullopt},
      {"file:ab:/x", std::nullopt},
      {"file:.", std::nullopt},
      // An escaped "/" belongs to a name, which no file has: it never
      // separates segments, nor makes a relative path absolute.
      {"file:%2Fsrv", std::nullopt},
      {"file:%2F%2Fhost/x", std::nullopt},
      {"file:/%2Fhost/x", std::nullopt},
      {"file:///srv/a%2Fb", std::nullopt},
      {"file:///srv/a%2fb", std::nullopt},
  };
  for (const Case& c : cases) {
    auto path = path_of_uri(c.uri);
    EXPECT_EQ(path.has_value(), c.path.has_value()) << c.uri;
    if (path && c.path) {
      EXPECT_EQ(*path, *c.path) << c.uri;
    }
  }
}

TEST(Package, FilledFromAPayloadCarriesEveryForm) {
  orv_ui::DataPackage package;
  orv_ui::Bytes payload = encode_payload(std::vector<Representation>{{"text/plain", bytes("hi")}});
  ASSERT_TRUE(fill_package(package, payload));
  // The package holds the whole container under the in-app format and the plain forms beside it,
  // so text() and data() also serve a receiver that does not know the container.
  EXPECT_EQ(*package.data(kTransferFormat), payload);
  EXPECT_EQ(package.text(), "hi");
  EXPECT_EQ(*package.data("text/plain"), bytes("hi"));
  EXPECT_EQ(package.properties.at(std::string(kSessionProperty)), current_drag_identifier());
  EXPECT_EQ(current_drag_identifier().size(), 38u);
  EXPECT_TRUE(is_own_drag(package));
  EXPECT_EQ(read_package(package).value(), payload);
  // This has to be a copy: current_drag_identifier() hands out the shared string, which the next
  // fill overwrites.
  std::string first = current_drag_identifier();
  orv_ui::DataPackage later;
  ASSERT_TRUE(fill_package(later, payload));
  EXPECT_NE(current_drag_identifier(), first);
  // Ownership follows the latest fill, so the earlier package stops counting as this process's own
  // drag.
  EXPECT_FALSE(is_own_drag(package));
  current_drag_identifier().clear();
}

// A representation under the in-app name is the backend's own data, not the
// container: a drop back into the process still receives the whole payload.
TEST(Package, ARepresentationUnderTheInAppNameLeavesThePayloadWhole) {
  orv_ui::DataPackage package;
  orv_ui::Bytes payload = encode_payload(std::vector<Representation>{
      {std::string(kTransferFormat), bytes("not a container")}, {"text/plain", bytes("hi")}});
  ASSERT_TRUE(fill_package(package, payload));
  EXPECT_EQ(*package.data(kTransferFormat), payload);
  EXPECT_EQ(read_package(package).value(), payload);
  EXPECT_EQ(*package.data("text/plain"), bytes("hi"));
  current_drag_identifier().clear();
}

TEST(Package, UriListsSkipCommentsAndOtherSchemesAndNeedRealFiles) {
  orv_ui::DataPackage package;
  // On Linux /proc/self/status exists for as long as the process runs, so the list names a real
  // file without the test creating one.
  std::string list = "# a comment\r\n\r\nhttps://example.org/x\r\n" + file_uri_line("/proc/self/status");
  ASSERT_TRUE(fill_package(package, encode_payload(std::vector<Representation>{{"text/uri-list", bytes(list)}})));
  EXPECT_THAT(package.storage_items().value(), ::testing::ElementsAre("/proc/self/status"));
  orv_ui::DataPackage missing;
  auto failed = fill_package(missing, encode_payload(std::vector<Representation>{
                                          {"text/uri-list", bytes(file_uri_line("/no/such/file.txt"))}}));
  EXPECT_FALSE(failed);
  // An escaped NUL would cut the name short at the system: it names no file.
  orv_ui::DataPackage cut;
  EXPECT_FALSE(fill_package(cut, encode_payload(std::vector<Representation>{
                                     {"text/uri-list", bytes("file:///proc/self/status%00.png\r\n")}})));
  current_drag_identifier().clear();
}

TEST(Package, AnOutsideDropOfStorageItemsAndTextKeepsTheFilesAlone) {
  orv_ui::DataPackage outside;
  outside.set_storage_items({"/tmp/a b.txt"});
  outside.set_text("ignored: text only in the standard format");
  auto payload = read_package(outside);
  ASSERT_TRUE(payload);
  auto read = read_payload(*payload);
  ASSERT_TRUE(read);
  // The text set in the standard format is left out of the payload, although type_list() still
  // reports it.
  EXPECT_THAT(*read, ::testing::ElementsAre(Representation{"text/uri-list", bytes("file:///tmp/a%20b.txt\r\n")}));
  EXPECT_EQ(type_list(outside), "Text\nStorageItems\ntext/uri-list\ntext/plain\n");
}

TEST(Package, OutsideDropsPastTheLimitsAreRefused) {
  orv_ui::DataPackage many;
  // 33 is one above the limit of 32 representations. read_payload() cuts such a surplus, while
  // read_package() refuses it.
  for (int i = 0; i < 33; ++i) many.set_data("x/" + std::to_string(i), bytes("v"));
  EXPECT_EQ(read_package(many).error(), "transfer too large");
  orv_ui::DataPackage big;
  // Neither part passes 64 MiB alone, but together they make 70 MiB, so the limit covers the sum.
  big.set_data("x/a", orv_ui::Bytes(40u << 20));
  big.set_data("x/b", orv_ui::Bytes(30u << 20));
  EXPECT_EQ(read_package(big).error(), "transfer too large");
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim
