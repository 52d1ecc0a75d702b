/*
 * Pins the text of file URIs: reserved and non-ASCII bytes are percent-encoded one by one,
 * relative paths are first joined to the current directory, and lists end each entry with CR LF.
 */
#include "orv/spec/file_uri.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace orv_spec {
namespace {

TEST(FileUri, EncodesEveryByteAReaderWouldMisread) {
  const struct {
    std::string path;
    std::string uri;
  } cases[] = {
      {"/home/u/a.txt", "file:///home/u/a.txt"},
      {"/home/u/My Docs/b c.txt", "file:///home/u/My%20Docs/b%20c.txt"},
      {"/tmp/100%/#1?x", "file:///tmp/100%25/%231%3Fx"},
      {"/tmp/%41", "file:///tmp/%2541"},  // stays the name "%41", not "A"
      {"/tmp/C:\\a.txt", "file:///tmp/C%3A%5Ca.txt"},
      {"/tmp/\xC3\xA9t\xC3\xA9", "file:///tmp/%C3%A9t%C3%A9"},
      {"/a-b_c.d~e", "file:///a-b_c.d~e"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
}

TEST(FileUri, RelativePathsStartAtTheCurrentDirectory) {
  // Read at run time because the expected URI depends on where the test is started.
  const std::string base = std::filesystem::current_path().string();
  EXPECT_EQ(file_uri("x y"), file_uri(base + "/x y"));
  EXPECT_TRUE(file_uri("x").starts_with("file:///"));
}

TEST(FileUri, ListEndsEveryLineWithCrLf) {
  const std::vector<std::string> paths{"/a", "/b c"};
  EXPECT_EQ(file_uri_list(paths), "file:///a\r\nfile:///b%20c\r\n");
  // No paths give an empty string, not a lone line ending.
  EXPECT_EQ(file_uri_list({}), "");
}

}  // namespace
}  // namespace orv_spec
