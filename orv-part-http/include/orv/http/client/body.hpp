#pragma once
// Request bodies as a caller gives them, and the body sources a transport
// receives for each attempt. prepare_body runs at every dispatch, so a
// multipart body (rebuilt each time, files reopened) can be sent again after
// a redirect or a challenge, while a one-shot Stream can be taken only once.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "orv/http/client/error.hpp"
#include "orv/http/client/headers.hpp"
#include "orv/http/client/reader.hpp"

namespace orv_part_http::client {

struct EmptyBody {};
struct BytesBody {
  SharedBytes bytes;
};
struct FileBody {
  std::filesystem::path path;
};
struct StreamBody {
  std::optional<std::uint64_t> length;
  std::shared_ptr<ReaderSlot> slot;
};

struct MultipartPart {
  std::string name;
  std::optional<std::string> filename;
  std::optional<std::string> content_type;
  std::variant<Bytes, std::filesystem::path> content;
};

struct MultipartBody {
  std::string boundary;
  std::vector<MultipartPart> parts;
};

// Copies share Bytes and Stream storage; File and Multipart are copied.
using RequestBody = std::variant<EmptyBody, BytesBody, FileBody, StreamBody, MultipartBody>;

RequestBody bytes_body(Bytes bytes);
RequestBody stream_body(std::unique_ptr<Reader> reader, std::optional<std::uint64_t> length);

// What a transport uploads for one attempt.
struct NoBodySource {};
struct BytesSource {
  SharedBytes bytes;
};
struct FileSource {
  std::filesystem::path path;
  std::uint64_t length = 0;  // as read when the attempt was dispatched
};
struct StreamSource {
  std::optional<std::uint64_t> length;
  std::shared_ptr<ReaderSlot> slot;
};
using BodySource = std::variant<NoBodySource, BytesSource, FileSource, StreamSource>;

// The length a transport announces: 0 without a body or a declared length.
std::uint64_t declared_length(const BodySource& source);

// Turns the body into the attempt's source. `headers` is the attempt's
// complete header list; a multipart body adds its Content-Type unless one is
// present. A file that cannot be opened fails with Transport and the
// system's error text, before anything is sent.
std::expected<BodySource, HttpError> prepare_body(const RequestBody& body, HeaderList& headers);

// The multipart/form-data encoding as a chain of readers with its exact
// length. A boundary that is not 1 to 70 of the characters a boundary may
// hold, or that ends in a space, fails with Transport before anything is read.
struct MultipartStream {
  std::unique_ptr<ReaderChain> chain;
  std::uint64_t length = 0;
};
std::expected<MultipartStream, HttpError> encode_multipart(const MultipartBody& body);

// A name or file name as it goes between the quotes of a Content-Disposition
// parameter: backslash and double quote are escaped with a backslash, and CR,
// LF and NUL are percent-encoded so that a name cannot end the part header.
std::string escape_disposition_value(std::string_view value);

}  // namespace orv_part_http::client
