#pragma once
// Presentation requests (dialogs, prompts, file and folder pickers) and the
// texts in which they reach the native side, which splits lists at U+001F and
// drops empty pieces; plus the decoding of the native side's answer.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orv_spec {

struct DialogButton {
  std::string label;
  std::uint8_t role = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct DialogRequest {
  std::string title;
  std::optional<std::string> message;
  std::vector<DialogButton> buttons;
};
struct PromptRequest {
  std::string title;
  std::optional<std::string> message;
  std::string placeholder;
  std::string initial_text;
  std::string confirm_label;  // role 0
  std::string cancel_label;   // role 1
};
struct FileOpenRequest {
  std::string title;
  std::vector<FileFilter> filters;
  bool allow_multiple = false;
};
struct FolderOpenRequest {
  std::string title;
};
struct FileSaveRequest {
  std::string title;
  std::string suggested_name;
  std::vector<FileFilter> filters;
};

struct PresentRequest {
  // Variant order is the request's number.
  std::variant<DialogRequest, PromptRequest, FileOpenRequest, FolderOpenRequest, FileSaveRequest> value;

  // The button labels joined by U+001F, one piece per button: a label's own
  // separators become spaces and an empty label a single space, so the native
  // side's split can never shift the buttons against their roles.
  std::string button_labels() const;
  // Filters as "name|ext,ext" joined by U+001F; the characters that
  // structure the text become spaces inside names and extensions.
  std::string filters_text() const;
};

// The buttons' roles in decimal joined by ","; "0,1" for a prompt; empty for pickers.
std::string dialog_button_roles(const PresentRequest& request);

struct DialogAnswerButton {
  std::size_t index = 0;
  friend bool operator==(const DialogAnswerButton&, const DialogAnswerButton&) = default;
};
struct DialogAnswerText {
  std::string text;
  friend bool operator==(const DialogAnswerText&, const DialogAnswerText&) = default;
};
struct DialogAnswerPaths {
  std::vector<std::string> paths;
  friend bool operator==(const DialogAnswerPaths&, const DialogAnswerPaths&) = default;
};
struct DialogDismissed {
  friend bool operator==(const DialogDismissed&, const DialogDismissed&) = default;
};
using DialogAnswer = std::variant<DialogAnswerButton, DialogAnswerText, DialogAnswerPaths, DialogDismissed>;

// Kind 1 a pressed button (the data word is its index), 2 an entered text,
// 3 paths separated by U+001F; anything else a dismissal.
DialogAnswer decode_dialog_answer(std::uint32_t kind, std::size_t data, std::string text);

}  // namespace orv_spec
