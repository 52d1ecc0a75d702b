#pragma once
// What another program drops on a window, as SDL hands it over: between a
// begin and a complete, one event per file and one per text. Under X11 SDL
// splits a dropped text at its line breaks and hands over each line as a
// text of its own, so the texts of one drop are its lines and are joined
// again (the empty lines SDL skips stay lost). The pieces are collected in
// place, so a drop of many files or lines costs what it holds.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/ui/drag_drop.hpp"

namespace orv_ui {

class SdlDrop {
 public:
  void add_file(std::string path) { files_.push_back(std::move(path)); }
  void add_text(std::string_view line) {
    if (text_) *text_ += '\n';
    else text_.emplace();
    *text_ += line;
  }
  // The package of what the drop held: files only when there were any.
  std::shared_ptr<DataPackage> package() && {
    auto package = std::make_shared<DataPackage>();
    if (!files_.empty()) package->set_storage_items(std::move(files_));
    if (text_) package->set_text(std::move(*text_));
    return package;
  }

 private:
  std::vector<std::string> files_;
  std::optional<std::string> text_;
};

}  // namespace orv_ui
