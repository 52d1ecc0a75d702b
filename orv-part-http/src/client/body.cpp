#include "orv/http/client/body.hpp"

#include <algorithm>
#include <system_error>

#include "text.hpp"

namespace orv_part_http::client {

namespace {
// The boundary as a Content-Type parameter value. A boundary may hold
// characters (space, "=", ":", "?", parentheses) that such a value carries
// only between quotes: written bare, a reader ends the boundary there and
// finds no part of the form. A valid boundary holds no quote or
// backslash (encoding refuses any other), so none needs escaping.
std::string boundary_parameter(const std::string& boundary) {
  if (std::ranges::all_of(boundary, text::is_token_char)) return boundary;
  return '"' + boundary + '"';
}
}  // namespace

RequestBody bytes_body(Bytes bytes) {
  return BytesBody{std::make_shared<const Bytes>(std::move(bytes))};
}

RequestBody stream_body(std::unique_ptr<Reader> reader, std::optional<std::uint64_t> length) {
  return StreamBody{length, std::make_shared<ReaderSlot>(std::move(reader))};
}

std::uint64_t declared_length(const BodySource& source) {
  struct Visitor {
    std::uint64_t operator()(const NoBodySource&) const { return 0; }
    std::uint64_t operator()(const BytesSource& s) const { return s.bytes ? s.bytes->size() : 0; }
    std::uint64_t operator()(const FileSource& s) const { return s.length; }
    std::uint64_t operator()(const StreamSource& s) const { return s.length.value_or(0); }
  };
  return std::visit(Visitor{}, source);
}

std::expected<BodySource, HttpError> prepare_body(const RequestBody& body, HeaderList& headers) {
  struct Visitor {
    HeaderList& headers;
    std::expected<BodySource, HttpError> operator()(const EmptyBody&) const { return NoBodySource{}; }
    std::expected<BodySource, HttpError> operator()(const BytesBody& b) const {
      return BytesSource{b.bytes ? b.bytes : std::make_shared<const Bytes>()};
    }
    std::expected<BodySource, HttpError> operator()(const FileBody& f) const {
      // Opening (not only stat-ing) the file also refuses directories and
      // files we may not read, before anything goes out.
      auto reader = FileReader::open(f.path);
      if (!reader) return std::unexpected(HttpError::transport(reader.error().message));
      return FileSource{f.path, (*reader)->length()};
    }
    std::expected<BodySource, HttpError> operator()(const StreamBody& s) const {
      return StreamSource{s.length, s.slot};
    }
    std::expected<BodySource, HttpError> operator()(const MultipartBody& m) const {
      auto stream = encode_multipart(m);
      if (!stream) return std::unexpected(stream.error());
      if (!has_header(headers, "content-type")) {
        headers.push_back({"Content-Type", "multipart/form-data; boundary=" + boundary_parameter(m.boundary)});
      }
      return StreamSource{stream->length,
                          std::make_shared<ReaderSlot>(std::move(stream->chain))};
    }
  };
  return std::visit(Visitor{headers}, body);
}

}  // namespace orv_part_http::client
