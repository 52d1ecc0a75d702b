/*
 * Checks multipart form encoding from both ends: the exact bytes of an encoded body, and the
 * inputs the encoder has to refuse. Most tests build a MultipartBody, pass it to encode_multipart,
 * drain the resulting chain through read_chain and compare the text with the announced length,
 * since the two must agree. The prepare_body tests work one level up, where request bodies become
 * the sources a transport sends, and also watch the header list the call may extend. The last test
 * writes an encoded body to disk and compares what a Python script reads from it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "orv/http/client/body.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_http::client {
namespace {

// A read error is recorded as a non-fatal failure and gives an empty string, so the caller's own
// comparison still runs instead of dereferencing an empty result.
std::string read_chain(const MultipartStream& stream) {
  auto bytes = read_all(*stream.chain);
  EXPECT_TRUE(bytes.has_value());
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The two empty optionals are the file name and the content type, so such a part is encoded with a
// Content-Disposition line alone.
MultipartPart text_part(std::string name, std::string content) {
  return {std::move(name), std::nullopt, std::nullopt, Bytes(content.begin(), content.end())};
}

// A file holding `content`, in a folder of its own.
class TempFile {
 public:
  // The stream is a temporary, destroyed at the end of the statement, so the content is flushed
  // and the file closed before the constructor returns. Binary mode keeps line breaks as given.
  explicit TempFile(std::string_view content) { std::ofstream(path_, std::ios::binary) << content; }
  const std::filesystem::path& path() const { return path_; }

 private:
  orv::testing::TempFolder folder_{"orv-http-multipart"};
  // Built from folder_, and members are initialised in the order they are declared, so folder_ has
  // to stay above it.
  std::filesystem::path path_ = folder_ / "file";
};

TEST(MultipartTest, EncodesPartsExactly) {
  MultipartBody body{"B",
                     {text_part("a", "x"),
                      {"f", "r.txt", "text/plain", Bytes{'y', 'z'}}}};
  auto stream = encode_multipart(body);
  ASSERT_TRUE(stream.has_value());
  const std::string expected =
      "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"r.txt\"\r\n"
      "Content-Type: text/plain\r\n\r\nyz\r\n--B--\r\n";
  // The length covers delimiters and part headers as well as the contents.
  EXPECT_EQ(stream->length, expected.size());
  EXPECT_EQ(read_chain(*stream), expected);
}

TEST(MultipartTest, NoPartsIsTheClosingDelimiterAlone) {
  auto stream = encode_multipart(MultipartBody{"boundary42", {}});
  ASSERT_TRUE(stream.has_value());
  EXPECT_EQ(read_chain(*stream), "--boundary42--\r\n");
  // The 6 is the two dashes before the boundary, the two after it and the final CRLF: 10 + 6 = 16
  // bytes here.
  EXPECT_EQ(stream->length, std::string("boundary42").size() + 6);
}

TEST(MultipartTest, OnlyBoundariesAReaderCanFindAreEncoded) {
  // The 70 and 71 character rows sit on either side of the length limit. A space is accepted
  // inside a boundary but not as its last character.
  const std::pair<std::string, bool> cases[] = {
      {"B", true},
      {std::string(70, 'x'), true},
      {"a b'()+_,-./:=?Z9", true},
      {"", false},
      {std::string(71, 'x'), false},
      {"ends in space ", false},
      {"line\r\nX-Evil: 1", false},
      {"semi;colon", false},
      {"quote\"", false},
      {"back\\slash", false},
      {"caf\xC3\xA9", false},
  };
  for (const auto& [boundary, valid] : cases) {
    auto stream = encode_multipart(MultipartBody{boundary, {text_part("a", "1")}});
    EXPECT_EQ(stream.has_value(), valid) << boundary;
    if (!stream) {
      EXPECT_EQ(stream.error().kind(), HttpError::Kind::Transport) << boundary;
      // The refused boundary may itself hold a line break, and the error text must not carry it
      // on.
      EXPECT_EQ(stream.error().message().find('\n'), std::string::npos) << stream.error().message();
    }
  }
}

TEST(MultipartTest, NamesAreEscapedSoTheyCannotEndTheirHeader) {
  // Quotes and backslashes gain a backslash, while CR, LF and NUL become percent codes. A
  // backslash followed by a quote therefore turns from two characters into four. The NUL row gives
  // its length, 5, because a view built from the bare literal would end after "nul".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain", "plain"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash"},
      {"\\\"", "\\\\\\\""},
      {"evil\r\nContent-Type: text/html", "evil%0D%0AContent-Type: text/html"},
      {std::string_view("nul\0x", 5), "nul%00x"},
  };
  for (const auto& [raw, escaped] : cases) EXPECT_EQ(escape_disposition_value(raw), escaped) << raw;
}

TEST(MultipartTest, ContentTypeWithLineBreakIsRefused) {
  // A content type with a line break is refused outright, not escaped as a name is; written as
  // given, it would add a second header line to the part.
  MultipartBody body{"B", {{"f", std::nullopt, "text/plain\r\nX-Injected: 1", Bytes{}}}};
  auto stream = encode_multipart(body);
  ASSERT_FALSE(stream.has_value());
  EXPECT_EQ(stream.error().kind(), HttpError::Kind::Transport);
}

TEST(MultipartTest, FilePartsAreStreamedAndMissingFilesFailWithTheSystemText) {
  TempFile file("file contents\r\n--B\r\n not a boundary");
  MultipartBody body{"B", {{"upload", "f.bin", "application/octet-stream", file.path()}}};
  auto stream = encode_multipart(body);
  ASSERT_TRUE(stream.has_value());
  const std::string text = read_chain(*stream);
  EXPECT_EQ(stream->length, text.size());
  EXPECT_NE(text.find("file contents"), std::string::npos);

  // Rebuilt at every dispatch, so a body with file parts can be sent again.
  auto again = encode_multipart(body);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(read_chain(*again), text);

  // The missing file is reported by encode_multipart itself, not by a later read of the chain, so
  // a caller learns of it before any byte is sent.
  body.parts[0].content = std::filesystem::path("/nonexistent/orv/upload.bin");
  auto missing = encode_multipart(body);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), HttpError::transport("No such file or directory"));
}

// The length is announced before sending, so a file part yields the bytes
// it had when the body was prepared: a file that grows afterwards must not
// push the closing delimiter past the announced end.
TEST(MultipartTest, FilePartsYieldNoMoreThanTheirAnnouncedLength) {
  TempFile growing("abc");
  MultipartBody body{"B", {{"f", "f.log", std::nullopt, growing.path()}, text_part("g", "z")}};
  auto stream = encode_multipart(body);
  ASSERT_TRUE(stream.has_value());
  // The append has to fall between encoding and reading. Its stream closes at the end of the
  // statement, so the file already holds 17 bytes when the chain is read, of which only the first
  // 3 may appear.
  std::ofstream(growing.path(), std::ios::binary | std::ios::app) << "appended later";
  // The text part behind the file shows that the chain moves on at the announced end of the file
  // and still closes the form properly.
  const std::string expected =
      "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"f.log\"\r\n\r\nabc\r\n"
      "--B\r\nContent-Disposition: form-data; name=\"g\"\r\n\r\nz\r\n--B--\r\n";
  EXPECT_EQ(read_chain(*stream), expected);
  EXPECT_EQ(stream->length, expected.size());
}

TEST(PrepareBodyTest, MultipartAddsItsContentTypeUnlessOneIsSet) {
  const RequestBody body = MultipartBody{"XyZ", {text_part("a", "1")}};
  HeaderList headers = {{"Accept", "*/*"}};
  auto source = prepare_body(body, headers);
  ASSERT_TRUE(source.has_value());
  // The new header goes behind those the caller already had.
  EXPECT_EQ(headers.back(), (Header{"Content-Type", "multipart/form-data; boundary=XyZ"}));
  const auto& stream = std::get<StreamSource>(*source);
  auto reader = stream.slot->take();
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_all(*reader)->size(), stream.length);

  // The caller's own header is recognised whatever the case of its name, and no second one is
  // added.
  HeaderList own = {{"content-TYPE", "multipart/mixed; boundary=XyZ"}};
  ASSERT_TRUE(prepare_body(body, own).has_value());
  EXPECT_EQ(own.size(), 1u);
}

// A boundary may hold characters (space, "=", ":", "?", parentheses) that a
// parameter value carries only between quotes: written bare, a reader ends
// the boundary there and finds no part of the form.
TEST(PrepareBodyTest, ABoundaryThatIsNoTokenIsQuotedInTheContentType) {
  // Apostrophe, plus, underscore, dot and dash may stand bare. One "=" or one space is enough to
  // have the whole boundary quoted.
  const std::pair<std::string, std::string> cases[] = {
      {"XyZ", "XyZ"},
      {"orv-7d1c.0e5a_3b'+", "orv-7d1c.0e5a_3b'+"},
      {"----=_Part_1", "\"----=_Part_1\""},
      {"a b", "\"a b\""},
      {"q?(r):s,t/u", "\"q?(r):s,t/u\""},
  };
  for (const auto& [boundary, parameter] : cases) {
    // A fresh list for each case: a Content-Type left from the case before would keep the next one
    // from being added.
    HeaderList headers;
    ASSERT_TRUE(prepare_body(MultipartBody{boundary, {text_part("a", "1")}}, headers).has_value());
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].value, "multipart/form-data; boundary=" + parameter);
  }
}

TEST(PrepareBodyTest, KindsBecomeTheirSources) {
  HeaderList headers;
  EXPECT_TRUE(std::holds_alternative<NoBodySource>(*prepare_body(EmptyBody{}, headers)));

  const RequestBody bytes = bytes_body({1, 2, 3});
  auto shared = prepare_body(bytes, headers);
  EXPECT_EQ(std::get<BytesSource>(*shared).bytes, std::get<BytesBody>(bytes).bytes);  // not copied

  TempFile file("12345");
  auto from_file = prepare_body(FileBody{file.path()}, headers);
  EXPECT_EQ(std::get<FileSource>(*from_file).length, 5u);
  EXPECT_EQ(prepare_body(FileBody{"/nonexistent/orv/body"}, headers).error(),
            HttpError::transport("No such file or directory"));

  // A one-shot stream: every dispatch shares the slot, only one takes the reader.
  const RequestBody stream = stream_body(std::make_unique<MemoryReader>(std::string_view("s")), 1);
  auto first = prepare_body(stream, headers);
  auto second = prepare_body(stream, headers);
  // The order matters: the first take empties the slot that both sources share, so the second one
  // gets nothing.
  EXPECT_TRUE(std::get<StreamSource>(*first).slot->take());
  EXPECT_FALSE(std::get<StreamSource>(*second).slot->take());
  // The same list went through every call above, so none of these kinds adds a header.
  EXPECT_TRUE(headers.empty());
}

// Spells a field the way the script's output is expected to: lower-case hex, with "=" for an empty
// text so that it differs from the "-" of an absent one. "p" gives "70".
std::string hex(std::string_view text) {
  if (text.empty()) return "=";
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  // As unsigned values, bytes above 0x7F stay valid indexes: 0xff gives 15 and 15, hence "ff". A
  // signed char would shift to a negative index.
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Collects the command's standard output. If the pipe cannot be opened the result is empty, which
// the caller's comparison then reports.
std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

TEST(MultipartTest, AStandardParserReadsTheBodyBackExactly) {
  const std::filesystem::path python = "/usr/bin/python3";
  // A machine without the interpreter skips the test, but a script missing beside this source file
  // fails it.
  if (!std::filesystem::exists(python)) GTEST_SKIP() << "no /usr/bin/python3";
  const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "read_multipart.py";
  ASSERT_TRUE(std::filesystem::exists(script)) << script;

  // The length is given because the content starts with a NUL, where a plain C string would end.
  // The dashed line inside checks that only the real boundary splits the form.
  const std::string binary("\x00\x01\r\n--not-the-boundary\r\n\xff\xfe", 27);
  TempFile upload(binary);
  MultipartBody body{"orv-7d1c0e5a3b",
                     {text_part("title", "Trip to Lisbon"),
                      text_part("note", "line one\r\nline two"),
                      {"photo", "my \"best\" shot.jpg", "image/jpeg", upload.path()},
                      {"path\\name", "C:\\trips\\plan.txt", "text/plain", Bytes{'p'}},
                      text_part("empty", "")}};
  auto stream = encode_multipart(body);
  ASSERT_TRUE(stream.has_value());
  const std::string encoded = read_chain(*stream);
  TempFile encoded_file(encoded);

  // The content type is in single quotes because the shell would otherwise end the command at its
  // semicolon.
  const std::string output =
      run(python.string() + " " + script.string() + " " + encoded_file.path().string() +
          " 'multipart/form-data; boundary=orv-7d1c0e5a3b'");
  // After the first line, each part is one line of name, file name, content type and content. "-
  // -" marks a part that had neither file name nor type.
  const std::string expected =
      "0\n" + hex("title") + " - - " + hex("Trip to Lisbon") + "\n" +
      hex("note") + " - - " + hex("line one\r\nline two") + "\n" +
      hex("photo") + " " + hex("my \"best\" shot.jpg") + " " + hex("image/jpeg") + " " + hex(binary) + "\n" +
      hex("path\\name") + " " + hex("C:\\trips\\plan.txt") + " " + hex("text/plain") + " " + hex("p") + "\n" +
      hex("empty") + " - - =\n";
  EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace orv_part_http::client
