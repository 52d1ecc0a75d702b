#pragma once
// Images: `ImagePiece` shows an image source (a named asset, encoded bytes,
// an image the backend holds under a key, or any of these computed) with an
// optional aspect ratio and tint; `SymbolPiece` a named symbol in one of
// three weights. Both build one "orv.image" node; what a name resolves to
// is the backend's business.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/pieces/piece.hpp"
#include "orv/pieces/piece_builder.hpp"
#include "orv/pieces/sources/source.hpp"

namespace orv_pieces::leaves {

using orv_core::tree::ImageRef;
using ImageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Two evaluated sources show the same image: the same name, the same
// shared buffer (identity, never the bytes), or the same key.
bool same_image(const ImageRef& a, const ImageRef& b);

class ImageSource {
 public:
  using Function = std::function<ImageRef()>;  // never answers a computed source

  static ImageSource named(std::string name) { return ImageSource(ImageRef(Path{std::move(name)})); }
  static ImageSource bytes(ImageBytes data) { return ImageSource(ImageRef(Bytes{std::move(data)})); }
  static ImageSource cached(std::uint64_t key) { return ImageSource(ImageRef(Registered{key})); }
  static ImageSource computed(Function function) {
    return ImageSource(std::make_shared<const Function>(std::move(function)));
  }

  bool is_computed() const { return value_.index() == 1; }
  ImageRef get() const;  // a computed source's function runs tracked
  ImageRef get_untracked() const;

 private:
  using Path = orv_core::tree::ImageUpdate::Path;
  using Bytes = orv_core::tree::ImageUpdate::Bytes;
  using Registered = orv_core::tree::ImageUpdate::Registered;
  explicit ImageSource(ImageRef fixed) : value_(std::move(fixed)) {}
  explicit ImageSource(std::shared_ptr<const Function> f) : value_(std::move(f)) {}

  std::variant<ImageRef, std::shared_ptr<const Function>> value_;
};

struct ImagePiece {
  std::optional<double> aspect_ratio;  // width / height: the node keeps it
  ImageSource source = ImageSource::cached(0);
  std::optional<orv_spec::ColorRef> tint;
  bool fill = false;  // without an aspect ratio: take the whole proposed size
  std::uint8_t flag_a = 0;
  std::uint8_t template_image = 0;
  std::uint8_t content_mode = 0;

  NodeId build(BuildCtx ctx) &&;
};

enum class SymbolWeight : std::uint8_t { Light = 0, Regular = 1, Bold = 2 };

// The image name of a symbol: "__light" or "__bold" appended for those
// weights.
std::string symbol_name(std::string_view base, SymbolWeight weight);

struct SymbolPiece {
  sources::NameSource name;
  std::optional<sources::ColorSource> tint;
  std::uint8_t flag_a = 0;
  std::uint8_t template_image = 0;
  SymbolWeight weight = SymbolWeight::Regular;

  NodeId build(BuildCtx ctx) &&;
};

// The SVG document of a 24 by 24 icon drawn by one path. The path data is
// escaped for the attribute it sits in.
std::string svg_icon_document(std::string_view path_data);
// That document as a template image, sized 20 by 20.
PieceBuilder<ImagePiece> svg_icon_from_path(std::string_view path_data);
// An SVG text as a bytes source.
ImageSource svg_bytes(std::string_view document);

}  // namespace orv_pieces::leaves
