/*
 * Turns a presentation request into the one shim call that matches its type, with all texts
 * converted for the shim. The presentation id goes along with each call, and dismissing passes a
 * handle back to the shim.
 */
#include "orv/spec/presentation_text.hpp"
#include "orv/toolkit_winui/shim_text.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"

// Dialogs, prompts and pickers: one shim call each, owned by the main
// window; the answer comes back later through the present handler.

namespace orv_toolkit_winui {

void WinuiBackend::present(std::uint64_t presentation_id, const orv_core::PresentationRequest& request) {
  const auto* present = request.get_if<orv_spec::PresentRequest>();
  // A request of any other kind is ignored.
  if (present == nullptr) return;
  // Returns its text by value. The temporaries behind the c_str() pointers below live until the
  // shim call ends, and no longer.
  auto text = [](std::string_view value) { return to_shim_text(value); };
  // A missing message is sent as empty text, so the shim sees no difference between the two.
  auto optional_text = [&](const std::optional<std::string>& value) { return text(value.value_or("")); };
  OrvHostWindow* owner = main_window;
  std::visit(
      [&]<class Request>(const Request& r) {
        // The type is chosen at compile time, so each branch may use fields that only its own
        // request has.
        if constexpr (std::is_same_v<Request, orv_spec::DialogRequest>) {
          orv_xaml_present_dialog(presentation_id, text(r.title).c_str(), optional_text(r.message).c_str(),
                                  text(present->button_labels()).c_str(),
                                  text(orv_spec::dialog_button_roles(*present)).c_str(), owner);
        } else if constexpr (std::is_same_v<Request, orv_spec::PromptRequest>) {
          orv_xaml_present_prompt(presentation_id, text(r.title).c_str(), optional_text(r.message).c_str(),
                                  text(r.placeholder).c_str(), text(r.initial_text).c_str(),
                                  text(r.confirm_label).c_str(), text(r.cancel_label).c_str(), owner);
        } else if constexpr (std::is_same_v<Request, orv_spec::FileOpenRequest>) {
          orv_xaml_present_file_open(presentation_id, text(r.title).c_str(), text(present->filters_text()).c_str(),
                                     r.allow_multiple ? 1 : 0, owner);
        } else if constexpr (std::is_same_v<Request, orv_spec::FolderOpenRequest>) {
          orv_xaml_present_folder_open(presentation_id, text(r.title).c_str(), owner);
        } else {
          // Takes whatever type the branches above did not name, so a newly added request needs
          // its own branch before this one.
          orv_xaml_present_file_save(presentation_id, text(r.title).c_str(), text(r.suggested_name).c_str(),
                                     text(present->filters_text()).c_str(), owner);
        }
      },
      present->value);
}

void WinuiBackend::dismiss_presented(orv_core::PresentationHandle handle) { orv_xaml_dismiss_dialog(handle); }

}  // namespace orv_toolkit_winui
