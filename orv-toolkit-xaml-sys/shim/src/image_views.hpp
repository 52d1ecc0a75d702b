#pragma once
// Image elements: a canvas holding one picture (decoded bytes or a
// registered key), vector content or an application image, kept sized,
// centred and clipped to the canvas, and tinted with one colour on request.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orv/ui/element.hpp"
#include "orv_xaml.h"

namespace orv_toolkit_xaml_sys::shim {

using SharedBytes = std::shared_ptr<const std::vector<uint8_t>>;

struct ImageView {
  int32_t stretch = 0;  // 1 fill, 2 stretch, anything else fit
  int32_t mode = 0;     // 0 own colours, 1 tinted, 2 theme, 3 theme and tinted
  uint32_t color = 0;
  bool theme_default = false;
  std::string description;  // of vector content; empty for pictures
  SharedBytes bytes;
  uint64_t key = 0;
  uint64_t fetch = 0;  // the web address fetch the content waits for; 0 none
};

// Files larger than this are not read: no picture the decoder accepts is
// that large, and reading one would stall the UI thread.
inline constexpr std::int64_t kMaxImageFileBytes = 256ll << 20;

ImageView* image_view_of(const orv_ui::Element* element);
// Sizes, centres and clips an image element's content for a new size.
void refit_image_view(orv_ui::Element& image, double width, double height);
// Wraps `content` into a new image element and registers its view.
ElementHandle* image_view(orv_ui::Ref<orv_ui::Element> content, int32_t stretch, std::string description,
                          uint32_t color, int32_t mode);
// Replaces the element's content and fits it to the element's set size;
// a picture still being fetched for the old content will not show.
void image_view_apply(orv_ui::Element& image, orv_ui::Ref<orv_ui::Element> content);
// The bytes of a regular file below the size cap; null for anything else
// (devices, FIFOs and directories are refused before any read).
SharedBytes read_file_bytes(const char* path);
// An application image by name from the images folder beside the
// executable; null for names that are no plain file name.
orv_ui::BitmapRef load_application_image(std::string_view name);
// Every visible pixel in the tint's colour; alpha scaled by the tint's.
orv_ui::BitmapRef tinted_bitmap(const orv_ui::Bitmap& pixels, uint32_t color);
// The same for encoded bytes.
orv_ui::BitmapRef recolor_bitmap(const std::vector<uint8_t>& bytes, uint32_t color);

ElementHandle* image_new_cached(uint64_t key, int32_t stretch);
ElementHandle* image_new_data(const uint8_t* data, int32_t length, int32_t stretch);
ElementHandle* image_source_new(const char* source, int32_t stretch);
ElementHandle* imageicon_new(const char* name, int32_t stretch, uint32_t color, int32_t mode);
void image_view_set_cached(ElementHandle* image, uint64_t key);
void image_view_set_data(ElementHandle* image, const uint8_t* data, int32_t length);
void image_view_set_source(ElementHandle* image, const char* source);
void image_view_set_recolor(ElementHandle* image, uint32_t color, int32_t enable);
void image_view_recolor(ElementHandle* image, uint32_t color);

}  // namespace orv_toolkit_xaml_sys::shim
