#include "dialogs.hpp"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "callbacks.hpp"
#include "control_names.hpp"
#include "elements.hpp"
#include "host.hpp"
#include "platform/os/pickers.hpp"
#include "pointer.hpp"
#include "records.hpp"
#include "utilities.hpp"

namespace orv_toolkit_xaml_sys::shim {
namespace {

using orv_ui::ContentDialog;
using orv_ui::DialogResult;

struct PendingPresent {
  uint64_t serial = 0;
  std::shared_ptr<ContentDialog> dialog;
  std::shared_ptr<platform_os::PickOperation> operation;
};

std::map<uint64_t, PendingPresent> pending_presents;
uint64_t next_serial = 1;

void answer(uint64_t ctx, int32_t kind, int32_t index, const std::string& text) {
  if (OrvXamlPresentCallback present = callbacks().present) present(ctx, kind, index, text.c_str());
}

// A new entry for ctx. An earlier request with the same word ends first,
// unanswered: its dialog closes, its pick is cancelled, and the serial its
// completion carries no longer matches. Closing it gives the focus back,
// and the program's focus callbacks may make a request on the word
// themselves: that later one stands, and this one ends there, unanswered
// (null).
PendingPresent* begin(uint64_t ctx) {
  const uint64_t serial = next_serial++;
  PendingPresent old = std::exchange(pending_presents[ctx], PendingPresent{serial, nullptr, nullptr});
  if (old.dialog) old.dialog->hide();
  if (old.operation) old.operation->cancel();
  auto found = pending_presents.find(ctx);
  return found != pending_presents.end() && found->second.serial == serial ? &found->second : nullptr;
}

// Removes the entry when it still belongs to this request.
bool finish(uint64_t ctx, uint64_t serial) {
  auto found = pending_presents.find(ctx);
  if (found == pending_presents.end() || found->second.serial != serial) return false;
  pending_presents.erase(found);
  return true;
}

void answer_paths(uint64_t ctx, uint64_t serial, const std::string& text) {
  if (!finish(ctx, serial)) return;
  if (text.empty()) answer(ctx, 0, 0, "");
  else answer(ctx, 3, 0, text);
}

// The active secondary window's root when it has one, else the main
// window's, as a dialog belongs to the window the user works in.
Element* owner_root(OrvHostWindow* window) {
  if (!window || !window->window) return nullptr;
  const WindowRegistry& windows = host().windows;
  if (auto found = windows.secondary.find(windows.active); found != windows.secondary.end() && found->second->root_canvas)
    return found->second->root_canvas.get();
  return window->root_canvas.get();
}

// A message wraps at the dialog's width.
Ref<Element> message_block(const std::string& text) {
  Ref<Element> t = create_element(Kind::text_block);
  t->set(Prop::text, text);
  t->set(Prop::text_wrapping, orv_ui::enum_value(orv_ui::TextWrapping::wrap));
  return t;
}

// Shows `dialog` for ctx; a dialog that cannot be shown answers kind 0 at
// once rather than leaving its request pending for ever.
void show(uint64_t ctx, Element& root, std::shared_ptr<ContentDialog> dialog,
          std::function<void(DialogResult)> on_done) {
  PendingPresent* entry = begin(ctx);
  if (!entry) return;
  entry->dialog = dialog;
  uint64_t serial = entry->serial;
  bool shown = false;
  try {
    shown = dialog->show(root, [ctx, serial, on_done = std::move(on_done)](DialogResult result) {
      if (finish(ctx, serial)) on_done(result);
    });
  } catch (...) {
    // Contained here, where the request gets its one answer (the entry's
    // guard would answer it again); a dialog that got as far as showing goes.
    if (finish(ctx, serial)) answer(ctx, 0, 0, "");
    dialog->hide();
    return;
  }
  if (!shown && finish(ctx, serial)) answer(ctx, 0, 0, "");
  if (shown) recheck_tooltips();
}

std::vector<std::pair<std::string, std::vector<std::string>>> filter_items(const char* filters) {
  std::vector<std::pair<std::string, std::vector<std::string>>> items;
  for (const std::string& item : split_nonempty(filters, '\x1f')) {
    std::size_t bar = item.find('|');
    std::vector<std::string> extensions;
    if (bar != std::string::npos)
      for (std::string& e : split_nonempty(item.substr(bar + 1).c_str(), ',')) extensions.push_back("." + e);
    items.emplace_back(item.substr(0, bar), std::move(extensions));
  }
  return items;
}

void start(uint64_t ctx, OrvHostWindow* window, platform_os::PickRequest request) {
  PendingPresent* entry = begin(ctx);
  if (!entry) return;
  uint64_t serial = entry->serial;
  if (!window || !window->window) return answer_paths(ctx, serial, "");
  try {
    entry->operation = platform_os::start_pick(std::move(request), [ctx, serial](std::vector<std::string> paths) {
      std::string text;
      for (const std::string& p : paths) {
        if (p.empty()) continue;
        if (!text.empty()) text += '\x1f';
        text += p;
      }
      // Picks answer on the loop, as the system's completions do.
      host().loop->post([ctx, serial, text = std::move(text)] { answer_paths(ctx, serial, text); });
    });
  } catch (...) {
    // Answered here once; the entry's guard would answer again.
    answer_paths(ctx, serial, "");
  }
}

}  // namespace

void present_dialog(uint64_t ctx, const char* title, const char* message, const char* buttons, const char*,
                    OrvHostWindow* window) {
  Element* root = owner_root(window);
  if (!root) return answer(ctx, 0, 0, "");
  std::vector<std::string> labels = split_nonempty(buttons, '\x1f');
  orv_ui::ContentDialogOptions options;
  options.title = title ? title : "";
  if (message && *message) options.content = message_block(message);
  if (labels.size() > 0) options.primary_text = labels[0];
  if (labels.size() > 1) options.secondary_text = labels[1];
  if (labels.size() > 2) options.close_text = labels[2];
  const std::size_t count = labels.size();
  show(ctx, *root, ContentDialog::make(std::move(options)), [ctx, count](DialogResult result) {
    // Escape and a dismiss read as the close button.
    std::size_t needed = result == DialogResult::primary ? 1 : result == DialogResult::secondary ? 2 : 3;
    if (count >= needed) answer(ctx, 1, int32_t(needed - 1), "");
    else answer(ctx, 0, 0, "");
  });
}

void present_prompt(uint64_t ctx, const char* title, const char* message, const char* placeholder, const char* text,
                    const char* ok_label, const char* cancel_label, OrvHostWindow* window) {
  Element* root = owner_root(window);
  if (!root) return answer(ctx, 0, 0, "");
  Ref<Element> panel = create_element(Kind::stack_panel);
  if (message && *message) {
    Ref<Element> m = message_block(message);
    m->set(Prop::margin, orv_ui::Thickness{0, 0, 0, 8});
    (void)panel->append_child(m);
  }
  Ref<Element> box = create_element(Kind::text_box);
  box->set(Prop::placeholder_text, std::string(placeholder ? placeholder : ""));
  box->set(Prop::text, std::string(text ? text : ""));
  (void)panel->append_child(box);
  orv_ui::ContentDialogOptions options;
  options.title = title ? title : "";
  options.content = panel;
  options.primary_text = ok_label && *ok_label ? ok_label : "OK";
  options.close_text = cancel_label && *cancel_label ? cancel_label : "Cancel";
  show(ctx, *root, ContentDialog::make(std::move(options)), [ctx, box](DialogResult result) {
    if (result == DialogResult::primary) answer(ctx, 2, 0, box->get_string(Prop::text));
    else answer(ctx, 0, 0, "");
  });
}

void present_file_open(uint64_t ctx, const char*, const char* filters, int32_t multiple, OrvHostWindow* window) {
  platform_os::PickRequest request;
  request.kind = multiple ? platform_os::PickRequest::Kind::open_files : platform_os::PickRequest::Kind::open_file;
  for (auto& [label, extensions] : filter_items(filters))
    for (std::string& e : extensions) request.file_types.push_back(std::move(e));
  if (request.file_types.empty()) request.file_types.push_back("*");
  start(ctx, window, std::move(request));
}

void present_file_save(uint64_t ctx, const char*, const char* suggested_name, const char* filters,
                       OrvHostWindow* window) {
  platform_os::PickRequest request;
  request.kind = platform_os::PickRequest::Kind::save_file;
  for (auto& item : filter_items(filters))
    if (!item.second.empty()) request.choices.push_back(std::move(item));
  if (request.choices.empty()) request.choices.push_back({"Any", {"."}});
  if (suggested_name) request.suggested_name = suggested_name;
  start(ctx, window, std::move(request));
}

void present_folder_open(uint64_t ctx, const char*, OrvHostWindow* window) {
  platform_os::PickRequest request;
  request.kind = platform_os::PickRequest::Kind::folder;
  request.file_types.push_back("*");
  start(ctx, window, std::move(request));
}

void dismiss_dialog(uint64_t ctx) {
  auto found = pending_presents.find(ctx);
  if (found == pending_presents.end()) return;
  // The entry stays: the completion still answers, once.
  std::shared_ptr<ContentDialog> dialog = found->second.dialog;
  std::shared_ptr<platform_os::PickOperation> operation = found->second.operation;
  if (dialog) dialog->hide();
  if (operation) operation->cancel();
}

void end_dialogs_in(const orv_ui::Window& window) {
  std::vector<std::shared_ptr<ContentDialog>> shown;
  for (auto& [ctx, entry] : pending_presents)
    if (entry.dialog && entry.dialog->overlay()->window() == &window) shown.push_back(entry.dialog);
  for (auto& dialog : shown) dialog->hide();
}

ContentDialog* pending_dialog(uint64_t ctx) {
  auto found = pending_presents.find(ctx);
  return found == pending_presents.end() ? nullptr : found->second.dialog.get();
}

void clear_presents() {
  pending_presents.clear();
  platform_os::testing::reset_pickers();
}

}  // namespace orv_toolkit_xaml_sys::shim
