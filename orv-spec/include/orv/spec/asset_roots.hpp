#pragma once
// Finding images, vector icons and fonts by short name: environment
// variables first, then folders beside the running executable. Lookups answer
// a path or nothing; they never report errors and never cache. A name stays
// inside its root: absolute names and names with a ".." step find nothing.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace orv_spec {

// Whether a name stays inside the folder it is looked up in: an absolute
// name, a ".." step or a NUL (which would end the path early) could reach
// any file on the system.
bool stays_inside_root(std::string_view name);

// The folder of the running executable, when the system says.
std::optional<std::filesystem::path> executable_dir();

// The folders searched for images, in order.
std::vector<std::filesystem::path> image_roots();
// "star" tries star, then star.png, star.jpg, ... in each root; "star__bold"
// falls back to "star" once every root has been tried with the full name.
std::optional<std::filesystem::path> find_image_asset(std::string_view name);

std::vector<std::filesystem::path> vector_roots();
// name + ".xamlgeom" in each root, then the same for the name without its
// weight suffix.
std::optional<std::filesystem::path> find_vector_xaml(std::string_view name);

// The name without a trailing "__light" or "__bold", when it is longer than
// the suffix.
std::optional<std::string_view> weight_stem(std::string_view name);

std::optional<std::filesystem::path> font_root();
// The .ttf, .otf and .ttc files directly inside the font root, sorted.
std::vector<std::filesystem::path> font_root_files();
// The first font file whose family or PostScript name matches, ASCII case
// folded. Reads every file until one matches: callers keep the answer.
std::optional<std::filesystem::path> find_font_by_family(std::string_view family);

// Where relative file paths of automation steps are resolved: the override
// when set, else the system's temporary directory (an absolute path, never
// one that depends on the current directory).
std::filesystem::path relative_path_base_dir();
void set_relative_path_base_dir(std::optional<std::filesystem::path> dir);

}  // namespace orv_spec
