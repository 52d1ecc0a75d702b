#pragma once
// Font sources: a family name, or a font file and the family in it as
// "<location>#<family>", the location a "file:" URI, "ms-appx:///fonts/"
// and a file name in the font folders, or "ms-appx:///" and a path beside
// the executable.

#include <string>
#include <string_view>

namespace orv_toolkit_xaml_sys::shim {

// The family a font source names. The fonts of the file it names are added
// for the text engine first, so the family draws in the application's own
// font rather than a fallback; a file that holds no font leaves the family
// to the installed fonts.
std::string load_font_source(std::string_view source);

}  // namespace orv_toolkit_xaml_sys::shim
