/*
 * Gives image and export errors their wording. Fixed messages come back as views of literals,
 * while export errors build a string because some carry a size or a detail.
 */
#include "orv/spec/image/image_error.hpp"

#include <fmt/format.h>

namespace orv_spec {

std::string_view message(ImageError error) {
  switch (error) {
    case ImageError::NotDecodable: return "the bytes are not a decodable image";
    case ImageError::CannotEncode: return "this backend cannot encode that format";
    case ImageError::Unsupported: return "image support is unavailable on this backend";
    case ImageError::Released: return "the image was released";
  }
  // Reached only by a value outside the listed enumerators; with no default label, compilers can
  // warn when a new one is left out.
  return "the bytes are not a decodable image";
}

std::string ExportError::message() const {
  switch (kind) {
    case Kind::Unavailable: return "this export is unavailable on this backend";
    case Kind::TooLarge:
      return fmt::format("a {} \u00D7 {} pixel bitmap is too large to render", width, height);
    case Kind::Empty: return "the drawing has no size or the PDF has no pages";
    case Kind::Failed: return "rendering failed: " + detail;
  }
  return "this export is unavailable on this backend";
}

}  // namespace orv_spec
