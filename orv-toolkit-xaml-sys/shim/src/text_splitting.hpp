#pragma once
// The text splitting menus, the toolbar, the jump list, the tray and dialogs
// share. Each keeps its pieces in order; they differ in the separator and in
// what happens to empty pieces (see also `split_lines` and `split_nonempty`
// in utilities.hpp).

#include <string>
#include <string_view>
#include <vector>

namespace orv_toolkit_xaml_sys::shim {

// Views into `text` of the pieces between separators, empty ones kept: a
// trailing separator gives a final empty piece and "" gives one empty piece.
std::vector<std::string_view> split_views(std::string_view text, char separator);
// Pieces between line feeds, empty ones kept: a trailing separator gives a
// final empty piece and "" gives one empty piece.
std::vector<std::string> split_string_lines(std::string_view text);
// Fields between tabs, the same way: the last field is always present.
std::vector<std::string> split_tabs(std::string_view text);
// Pieces between unit separators (0x1F), empty ones dropped; null gives none.
std::vector<std::string> split_units(const char* text);
// UTF-16 for native menu labels, every "&" doubled so that it shows instead
// of marking a mnemonic. Null gives "".
std::u16string escape_ampersands(const char* text);

}  // namespace orv_toolkit_xaml_sys::shim
