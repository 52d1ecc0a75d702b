#pragma once
// Breaks a label into lines no wider than a limit, at spaces only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_piece_map::symbol {

using TextWidth = std::function<double(std::string_view)>;

// A word wider than the limit stands alone on its line; a limit of at most
// 0, or a single word, gives the trimmed text as one line. Lines of several
// words stay within 1 KiB whatever the limit.
std::vector<std::string> wrap_text(std::string_view text, double max_width, const TextWidth& measure);

}  // namespace orv_piece_map::symbol
