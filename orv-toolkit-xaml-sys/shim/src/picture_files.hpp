#pragma once
// Pictures read from files, kept decoded for a while: a page shown again
// shows its photo without the file being read and decoded anew.

#include "image_views.hpp"

namespace orv_toolkit_xaml_sys::shim {

struct PictureFile {
  SharedBytes bytes;           // null for a file read_file_bytes refuses
  orv_ui::BitmapRef picture;   // null for bytes the decoder refuses
};

// Decoded bytes, or null for bytes the decoder refuses.
orv_ui::BitmapRef decoded_picture(const std::vector<uint8_t>& bytes);

// The file's bytes and their picture. A file replaced or rewritten since it
// was last read is read again.
PictureFile read_picture_file(const char* path);

}  // namespace orv_toolkit_xaml_sys::shim
