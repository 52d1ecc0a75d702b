#include <fmt/format.h>

#include <algorithm>

#include "orv/http/client/body.hpp"

namespace orv_part_http::client {

std::string escape_disposition_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      case '\0': out += "%00"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// A boundary is 1 to 70 letters, digits, spaces and "'()+_,-./:=?", never
// ending in a space (readers drop white space that ends a delimiter line).
// Other characters, or more of them, make a body a reader need not split.
bool is_valid_boundary(std::string_view boundary) {
  constexpr std::string_view kMarks = "'()+_,-./:=? ";
  const auto allowed = [&](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kMarks.find(c) != std::string_view::npos;
  };
  return !boundary.empty() && boundary.size() <= 70 && boundary.back() != ' ' &&
         std::ranges::all_of(boundary, allowed);
}

}  // namespace

std::expected<MultipartStream, HttpError> encode_multipart(const MultipartBody& body) {
  if (!is_valid_boundary(body.boundary)) {
    return std::unexpected(HttpError::transport(
        fmt::format("the multipart boundary \"{}\" is not a valid boundary", escape_disposition_value(body.boundary))));
  }
  MultipartStream stream{std::make_unique<ReaderChain>(), 0};
  for (const MultipartPart& part : body.parts) {
    std::string head = fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"",
                                   body.boundary, escape_disposition_value(part.name));
    if (part.filename) head += fmt::format("; filename=\"{}\"", escape_disposition_value(*part.filename));
    head += "\r\n";
    if (part.content_type) {
      // A content type is a single header value; a line break in it would
      // start another part header, so such a part is refused outright.
      if (part.content_type->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        return std::unexpected(HttpError::transport(
            fmt::format("the content type of multipart part \"{}\" holds a line break",
                        escape_disposition_value(part.name))));
      }
      head += fmt::format("Content-Type: {}\r\n", *part.content_type);
    }
    head += "\r\n";

    std::uint64_t content_length = 0;
    std::unique_ptr<Reader> content;
    if (const auto* bytes = std::get_if<Bytes>(&part.content)) {
      content_length = bytes->size();
      content = std::make_unique<MemoryReader>(*bytes);
    } else {
      auto file = FileReader::open(std::get<std::filesystem::path>(part.content));
      if (!file) return std::unexpected(HttpError::transport(file.error().message));
      content_length = (*file)->length();
      content = std::move(*file);
    }

    stream.length += head.size() + content_length + 2;
    stream.chain->append(std::make_unique<MemoryReader>(head));
    stream.chain->append(std::move(content));
    stream.chain->append(std::make_unique<MemoryReader>(std::string_view("\r\n")));
  }
  std::string tail = fmt::format("--{}--\r\n", body.boundary);
  stream.length += tail.size();
  stream.chain->append(std::make_unique<MemoryReader>(tail));
  return stream;
}

}  // namespace orv_part_http::client
