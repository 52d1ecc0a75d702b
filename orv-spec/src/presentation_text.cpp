/*
 * Flattens the lists in a presentation request into delimited strings, and turns a numbered reply
 * back into a typed answer. Delimiter characters inside labels, filter names and extensions become
 * spaces first, so they cannot split a field in two. Requests of a kind without buttons or filters
 * give an empty string.
 */
#include "orv/spec/presentation_text.hpp"

#include <string_view>

#include "orv/spec/split_units.hpp"

namespace orv_spec {
namespace {

// Replaces each of `structural` inside `text` by a space.
std::string neutralised(std::string_view text, std::string_view structural) {
  std::string out(text);
  for (char& c : out)
    if (structural.find(c) != std::string_view::npos) c = ' ';
  return out;
}

constexpr std::string_view kSeparators = "\x1f\x1e";
constexpr std::string_view kFilterNameStructure = "\x1f\x1e|";
// Extensions lose commas as well, because a comma separates them: "a,b" becomes "a b" and stays
// one extension.
constexpr std::string_view kExtensionStructure = "\x1f\x1e|,";

std::string button_piece(std::string_view label) {
  // An empty label becomes one space, so a button's field is never empty.
  return label.empty() ? std::string(" ") : neutralised(label, kSeparators);
}

// Separators go only between items: three items get two, and an empty list gives an empty string.
template <class Item, class Piece>
std::string joined(const std::vector<Item>& items, std::string_view separator, Piece piece) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += piece(items[i]);
  }
  return out;
}

// A filter named "Images" with the extensions png and jpg becomes "Images|png,jpg".
std::string filters_of(const std::vector<FileFilter>& filters) {
  return joined(filters, kUnitSeparator, [](const FileFilter& filter) {
    return neutralised(filter.name, kFilterNameStructure) + "|" +
           joined(filter.extensions, ",", [](const std::string& ext) { return neutralised(ext, kExtensionStructure); });
  });
}

}  // namespace

std::string PresentRequest::button_labels() const {
  if (auto* dialog = std::get_if<DialogRequest>(&value))
    return joined(dialog->buttons, kUnitSeparator, [](const DialogButton& b) { return button_piece(b.label); });
  if (auto* prompt = std::get_if<PromptRequest>(&value))
    return button_piece(prompt->confirm_label) + std::string(kUnitSeparator) + button_piece(prompt->cancel_label);
  return {};
}

std::string PresentRequest::filters_text() const {
  if (auto* open = std::get_if<FileOpenRequest>(&value)) return filters_of(open->filters);
  if (auto* save = std::get_if<FileSaveRequest>(&value)) return filters_of(save->filters);
  return {};
}

// Roles come in the same order as button_labels() lists the buttons, so the two can be matched by
// position; for a prompt, 0 is confirm and 1 is cancel.
std::string dialog_button_roles(const PresentRequest& request) {
  if (auto* dialog = std::get_if<DialogRequest>(&request.value))
    return joined(dialog->buttons, ",", [](const DialogButton& b) { return std::to_string(b.role); });
  if (std::holds_alternative<PromptRequest>(request.value)) return "0,1";
  return {};
}

// Kind 1 uses only the number, kinds 2 and 3 only the text; any other kind counts as dismissed.
DialogAnswer decode_dialog_answer(std::uint32_t kind, std::size_t data, std::string text) {
  switch (kind) {
    case 1: return DialogAnswerButton{data};
    case 2: return DialogAnswerText{std::move(text)};
    case 3: return DialogAnswerPaths{split_units(text)};
    default: return DialogDismissed{};
  }
}

}  // namespace orv_spec
