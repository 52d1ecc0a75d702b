/*
 * Image failures are either a bare code or an export error whose kind says which other fields
 * carry meaning; the factories zero the rest.
 */
#pragma once
// What decoding, encoding and exporting images report, with display texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv_spec {

enum class ImageError : std::uint8_t { NotDecodable, CannotEncode, Unsupported, Released };

std::string_view message(ImageError error);

struct ExportError {
  enum class Kind : std::uint8_t { Unavailable, TooLarge, Empty, Failed };
  // The factories initialise by position, so swapping width and height here would still compile
  // but exchange them.
  Kind kind = Kind::Unavailable;
  std::uint32_t width = 0;   // TooLarge
  std::uint32_t height = 0;  // TooLarge
  std::string detail;        // Failed

  static ExportError unavailable() { return {Kind::Unavailable, 0, 0, {}}; }
  static ExportError too_large(std::uint32_t width, std::uint32_t height) {
    return {Kind::TooLarge, width, height, {}};
  }
  static ExportError empty() { return {Kind::Empty, 0, 0, {}}; }
  static ExportError failed(std::string detail) { return {Kind::Failed, 0, 0, std::move(detail)}; }

  std::string message() const;
  // Compares every field: TooLarge 10×20 differs from TooLarge 20×10.
  friend bool operator==(const ExportError&, const ExportError&) = default;
};

}  // namespace orv_spec
