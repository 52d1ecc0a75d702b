/*
 * Requests pass through the backend to a fake shim that logs its calls as text. The fixture's
 * present() wraps a request in AnyValue, and the backend makes the shim call that fits the request
 * inside. An answer travels the other way: the registered callback turns it into an event for the
 * backend's sink. Handler and sink must therefore be set before the request whose answer is
 * awaited.
 */
#include <gtest/gtest.h>

#include "orv/core/present/presentation.hpp"
#include "orv/core/tree/event_kinds.hpp"
#include "orv/spec/presentation_text.hpp"
#include "orv/toolkit_winui/window_callbacks.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_spec::PresentRequest;

class Presentations : public ::testing::Test, public testing::WinuiFixture {
 protected:
  void present(std::uint64_t id, PresentRequest request) { backend.present(id, AnyValue::of(std::move(request))); }

  WinuiBackend backend{{}};
};

TEST_F(Presentations, EachRequestIsOneShimCallOwnedByTheMainWindow) {
  // No main window is set yet, so this dialog is logged with a null owner; the later requests get
  // w1.
  present(1, {orv_spec::DialogRequest{"Delete trip?", std::nullopt, {{"OK", 0}, {"Delete", 2}}}});
  backend.main_window = orv_xaml_window_new("Main", 800, 600, 0, 0, nullptr);
  present(2, {orv_spec::PromptRequest{"Rename", std::nullopt, "Name", "Lisbon", "", "Keep"}});
  present(3, {orv_spec::FileOpenRequest{"Open", {{"Images", {"*.png", "*.jpg"}}}, true}});
  present(4, {orv_spec::FolderOpenRequest{"Export to"}});
  present(5, {orv_spec::FileSaveRequest{"Save", "trip.json", {{"Trips", {"json"}}, {"All", {}}}}});
  // The explicit length 8 keeps the NUL inside the string. The shim gets "It goes": the NUL is
  // dropped and the text after it survives.
  present(6, {orv_spec::DialogRequest{"Sure?", std::string("It \0goes", 8), {{"Yes", 0}}}});
  present(7, {orv_spec::FileSaveRequest{"Save", "", {}}});
  // Lists are flattened: labels and filters are joined by \x1F, patterns by commas, and a bar ends
  // a filter's name, so All without patterns becomes "All|".
  EXPECT_EQ(shim.log(), (std::vector<std::string>{
      "orv_xaml_present_dialog(1, \"Delete trip?\", \"\", \"OK\\x1FDelete\", \"0,2\", null)",
      "orv_xaml_window_new(\"Main\", 800, 600, 0, 0, null) -> w1",
      "orv_xaml_present_prompt(2, \"Rename\", \"\", \"Name\", \"Lisbon\", \"\", \"Keep\", w1)",
      "orv_xaml_present_file_open(3, \"Open\", \"Images|*.png,*.jpg\", 1, w1)",
      "orv_xaml_present_folder_open(4, \"Export to\", w1)",
      "orv_xaml_present_file_save(5, \"Save\", \"trip.json\", \"Trips|json\\x1FAll|\", w1)",
      "orv_xaml_present_dialog(6, \"Sure?\", \"It goes\", \"Yes\", \"0\", w1)",
      "orv_xaml_present_file_save(7, \"Save\", \"\", \"\", w1)",
  }));
}

TEST_F(Presentations, AnotherPayloadShowsNothing) {
  backend.present(1, AnyValue::of(std::string("not a request")));
  EXPECT_TRUE(shim.log().empty());
}

TEST_F(Presentations, TheAnswerReachesTheShellAsAPresentationResponse) {
  std::vector<std::pair<std::uint64_t, orv_core::tree::NativeEvent>> heard;
  backend.set_event_sink([&](std::uint64_t node, orv_core::tree::NativeEvent event, std::uint64_t) {
    heard.emplace_back(node, std::move(event));
  });
  orv_xaml_set_present_handler(on_present_result);
  // The host answers the dialog when the user presses its second button.
  shim.on("orv_xaml_present_dialog", [&](orv::testing::FakeCall& call) {
    // The answer arrives while present() is still running. Handing back the call's own context is
    // what leads to request id 42 below.
    shim.callback<OrvXamlPresentCallback>("orv_xaml_set_present_handler")(*call.context, 1, 1, nullptr);
  });
  present(42, {orv_spec::DialogRequest{"Delete trip?", std::nullopt, {{"Keep", 1}, {"Delete", 2}}}});
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, kNoNode);
  EXPECT_EQ(heard[0].second.kind, orv_core::tree::event_kind::present_response);
  // Pins the number as well as the name, so renumbering the event kinds fails here.
  EXPECT_EQ(heard[0].second.kind, 38);
  const auto* response = heard[0].second.payload_as<orv_core::present::PresentResponse>();
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->request_id, 42u);
  // 1 is the zero-based position of Delete in the button list, not the 2 stored beside its label.
  EXPECT_EQ(response->answer, orv_spec::DialogAnswer(orv_spec::DialogAnswerButton{1}));
}

TEST_F(Presentations, DismissingClosesTheDialogOfThatRequest) {
  backend.dismiss_presented(9);
  EXPECT_EQ(shim.log(), std::vector<std::string>{"orv_xaml_dismiss_dialog(9)"});
}

}  // namespace
}  // namespace orv_toolkit_winui
