// Random multipart bodies read back by a plain form-data reader written from
// the format alone: every part comes back whole with its own name, file name
// and content type, no part header is added, and the announced length is the
// length of what the chain yields, however the transport sizes its reads.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/http/client/body.hpp"
#include "orv/testing/model_seeds.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_part_http::client::multipart_model {
namespace {

using Rng = std::mt19937_64;

std::size_t below(Rng& rng, std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }
bool chance(Rng& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// A boundary of the characters the format allows, 1 to 70 of them, no space last.
std::string random_boundary(Rng& rng) {
  static constexpr std::string_view kChars =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'()+_,-./:=? ";
  std::string out;
  const std::size_t length = 1 + below(rng, chance(rng, 0.2) ? 70 : 12);
  while (out.size() < length) out += kChars[below(rng, kChars.size())];
  if (out.back() == ' ') out.back() = 'z';
  return out;
}

// Text that tries to end its quotes, its line or its part: quotes,
// backslashes, line breaks, NUL, parameters, the boundary itself, UTF-8 and
// bytes that are no UTF-8.
std::string random_text(Rng& rng, const std::string& boundary, std::size_t max_pieces) {
  const std::string pieces[] = {
      "a", "Z", "0", " ", "\"", "\\", "\\\"", "\r", "\n", "\r\n", std::string("\0", 1), ";", "=",
      "; filename=\"x\"", "\r\nContent-Type: text/html", "%0D", "\xc3\xa9", "\xe2\x82\xac", "\xff", "\x80\xfe",
      "--" + boundary, "\r\n--" + boundary, "\r\n--" + boundary + "--", boundary, "\t", "'"};
  std::string out;
  for (std::size_t n = below(rng, max_pieces + 1); n > 0; --n) out += pieces[below(rng, std::size(pieces))];
  return out;
}

// Contents shaped like the delimiter without being it: a boundary choice
// that appears in a content after a line break is the caller's error, so
// such a content is made again.
Bytes random_content(Rng& rng, const std::string& boundary) {
  const std::string delimiter = "\r\n--" + boundary;
  for (;;) {
    std::string text;
    switch (below(rng, 5)) {
      case 0: break;  // empty
      case 1: text = random_text(rng, boundary, 12); break;
      case 2: {
        // Near misses: the delimiter with its dashes, line break or last character changed.
        const std::string misses[] = {"\r\n-" + boundary, "\n--" + boundary, "\r--" + boundary,
                                      "\r\n--" + boundary.substr(0, boundary.size() - 1),
                                      "\r\n--" + boundary.substr(0, boundary.size() - 1) + "\x01", "--" + boundary};
        for (std::size_t n = 1 + below(rng, 4); n > 0; --n) text += "x" + misses[below(rng, std::size(misses))];
        break;
      }
      case 3: {
        // Large enough to take several reads of the transport's piece size.
        text.resize(below(rng, 200'000));
        for (char& c : text) c = static_cast<char>(below(rng, 256));
        break;
      }
      default:
        // Ends in a prefix of the delimiter that follows it.
        text = random_text(rng, boundary, 3) + delimiter.substr(0, below(rng, delimiter.size()));
    }
    if (("\r\n" + text).find(delimiter) == std::string::npos) return Bytes(text.begin(), text.end());
  }
}

// What the reader finds of one part.
struct ReadPart {
  std::string name;
  std::optional<std::string> filename;
  std::optional<std::string> content_type;
  std::string content;
  friend bool operator==(const ReadPart&, const ReadPart&) = default;
};

std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text.substr(0, 200)) out += c >= 0x20 && c < 0x7f ? std::string(1, c) : fmt::format("\\x{:02x}", c);
  return text.size() > 200 ? out + fmt::format("...({} bytes)", text.size()) : out;
}

std::string shown(const std::vector<ReadPart>& parts) {
  std::string out;
  for (const ReadPart& p : parts) {
    out += fmt::format("[name \"{}\" filename {} type {} content \"{}\"]\n", shown(p.name),
                       p.filename ? "\"" + shown(*p.filename) + "\"" : "-",
                       p.content_type ? "\"" + shown(*p.content_type) + "\"" : "-", shown(p.content));
  }
  return out;
}

// A quoted string at `at` (just past its opening quote): a backslash quotes
// the next character. Empty when the quotes are not closed.
std::optional<std::string> quoted(std::string_view line, std::size_t& at) {
  std::string out;
  while (at < line.size()) {
    const char c = line[at++];
    if (c == '"') return out;
    if (c == '\\') {
      if (at == line.size()) return std::nullopt;
      out += line[at++];
    } else {
      out += c;
    }
  }
  return std::nullopt;
}

// A plain reader of multipart/form-data: the delimiter is CR LF "--" and the
// boundary (the first without the line break), the last is followed by
// "--", each part's header lines end at an empty line, and only the two
// form-data headers may stand there. Fails with what it could not read.
std::expected<std::vector<ReadPart>, std::string> read_form(std::string_view body, const std::string& boundary) {
  const std::string dash = "--" + boundary;
  const std::string delimiter = "\r\n" + dash;
  if (!body.starts_with(dash)) return std::unexpected("no opening delimiter");
  std::size_t at = dash.size();
  std::vector<ReadPart> parts;
  for (;;) {
    if (body.substr(at) == "--\r\n") return parts;
    if (body.substr(at, 2) != "\r\n") return std::unexpected(fmt::format("no line break after delimiter at {}", at));
    at += 2;
    const std::size_t end = body.find(delimiter, at);
    if (end == std::string_view::npos) return std::unexpected("a part without a delimiter after it");
    const std::string_view part = body.substr(at, end - at);
    at = end + delimiter.size();

    const std::size_t head_end = part.find("\r\n\r\n");
    if (head_end == std::string_view::npos) return std::unexpected("a part header without its empty line");
    ReadPart read;
    read.content = std::string(part.substr(head_end + 4));
    std::string_view head = part.substr(0, head_end);
    bool disposition = false;
    while (!head.empty()) {
      const std::size_t line_end = head.find("\r\n");
      const std::string_view line = head.substr(0, line_end);
      head = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
      if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return std::unexpected("a bare line break or NUL in a part header");
      }
      if (line.starts_with("Content-Type: ") && !read.content_type) {
        read.content_type = std::string(line.substr(14));
        continue;
      }
      constexpr std::string_view kDisposition = "Content-Disposition: form-data; name=\"";
      if (!line.starts_with(kDisposition) || disposition) return std::unexpected("unexpected header " + shown(line));
      disposition = true;
      std::size_t i = kDisposition.size();
      auto name = quoted(line, i);
      if (!name) return std::unexpected("unclosed name");
      read.name = std::move(*name);
      constexpr std::string_view kFilename = "; filename=\"";
      if (line.substr(i).starts_with(kFilename)) {
        i += kFilename.size();
        read.filename = quoted(line, i);
        if (!read.filename) return std::unexpected("unclosed file name");
      }
      if (i != line.size()) return std::unexpected("more after the parameters: " + shown(line.substr(i)));
    }
    if (!disposition) return std::unexpected("a part without its disposition");
    parts.push_back(std::move(read));
  }
}

// The text a name or file name comes back as: the line breaks and NUL the
// encoder percent-encodes, the rest as given.
std::string as_read(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else if (c == '\0') out += "%00";
    else out += c;
  }
  return out;
}

// Reads the chain to its end in pieces of random sizes, as a transport may.
std::expected<std::string, std::string> read_in_pieces(Reader& reader, Rng& rng) {
  std::string out;
  std::vector<std::uint8_t> buffer(70'000);
  for (;;) {
    const std::size_t size = chance(rng, 0.5) ? 65536 : 1 + below(rng, chance(rng, 0.5) ? 8 : buffer.size());
    auto n = reader.read(std::span<std::uint8_t>(buffer.data(), size));
    if (!n) return std::unexpected(n.error().message);
    if (*n > size) return std::unexpected("a read past its buffer");
    if (*n == 0) return out;
    out.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*n));
  }
}

TEST(MultipartModelTest, RandomFormsReadBackWholeByAPlainReader) {
  const orv::testing::TempFolder folder("orv-multipart-model");
  orv::testing::for_each_model_seed(1, 150, [&](std::uint64_t seed) {
    Rng rng(seed);
    const std::string boundary = random_boundary(rng);
    MultipartBody body{boundary, {}};
    std::vector<ReadPart> expected;
    bool refused = false;
    for (std::size_t n = below(rng, 6); n > 0; --n) {
      MultipartPart part;
      part.name = random_text(rng, boundary, 5);
      if (chance(rng, 0.5)) part.filename = random_text(rng, boundary, 5);
      if (chance(rng, 0.4)) {
        part.content_type = chance(rng, 0.7) ? std::string("text/plain; charset=\"utf-8\"") : random_text(rng, boundary, 3);
        refused |= part.content_type->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
      }
      const Bytes content = random_content(rng, boundary);
      if (chance(rng, 0.3)) {
        const auto path = folder / fmt::format("part-{}-{}", seed, expected.size());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(content.data()),
                                                    static_cast<std::streamsize>(content.size()));
        part.content = path;
      } else {
        part.content = content;
      }
      expected.push_back({as_read(part.name), part.filename ? std::optional(as_read(*part.filename)) : std::nullopt,
                          part.content_type, std::string(content.begin(), content.end())});
      body.parts.push_back(std::move(part));
    }

    auto stream = encode_multipart(body);
    // A content type is written unchanged, so one that would end its line is refused.
    ASSERT_EQ(stream.has_value(), !refused) << "seed " << seed;
    if (!stream) {
      EXPECT_EQ(stream.error().kind(), HttpError::Kind::Transport) << "seed " << seed;
      return;
    }
    auto encoded = read_in_pieces(*stream->chain, rng);
    ASSERT_TRUE(encoded.has_value()) << "seed " << seed << ": " << encoded.error();
    ASSERT_EQ(stream->length, encoded->size()) << "seed " << seed;
    auto parts = read_form(*encoded, boundary);
    ASSERT_TRUE(parts.has_value()) << "seed " << seed << ": " << parts.error() << "\n" << shown(*encoded);
    ASSERT_EQ(*parts, expected) << "seed " << seed << " boundary \"" << boundary << "\"\nread:\n"
                                << shown(*parts) << "expected:\n" << shown(expected);
  });
}

}  // namespace
}  // namespace orv_part_http::client::multipart_model
