// Image elements given web addresses, against loopback servers: the picture
// shows on the UI thread when it arrives, only while the element still
// waits for it, and every failure leaves the picture empty.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "image_views.hpp"
#include "loopback.hpp"
#include "orv/testing/eventually.hpp"
#include "orv/testing/temp_folder.hpp"
#include "shim_fixture.hpp"
#include "solid_png.hpp"
#include "url_pictures.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Prop;
using orv_winhttp::testing::ServerProcess;
using orv_winhttp::testing::kPython;
using orv_winhttp::testing::server_scripts;

// Gives image elements web addresses, most of them served by local processes, and checks which
// picture, if any, they end up showing. picture_of() reads the bitmap from the element's first
// child and returns null when there is no child or it is not an image. Fetches run in the
// background, counted by pictures_in_flight(), and a result is applied when the UI loop runs. So
// the tests start a fetch, wait in settled(), and then look at the picture.
orv_ui::BitmapRef picture_of(ElementHandle* image) {
  auto children = element_of(image)->children();
  if (children.empty() || children[0]->kind() != orv_ui::Kind::image) return nullptr;
  return std::get<orv_ui::BitmapRef>(children[0]->get(Prop::source));
}

// The files are told apart by width: 4 for red, 6 for blue. The servers and the folder are
// members, so they live until after TearDown() has waited for the last fetch.
class UrlPictures : public ShimWindowTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "no " << kPython;
    ShimWindowTest::SetUp();
    write("red.png", png_of(4, 2));
    write("blue.png", png_of(6, 3, {255, 0, 0, 255}));
    write("notes.txt", std::vector<std::uint8_t>{'n', 'o', ' ', 'p', 'i', 'c'});
    ASSERT_TRUE(files_.start({kPython, (server_scripts() / "range_server.py").string(), "--root",
                              folder_.path().string(), "--ignore-range"}));
    ASSERT_TRUE(redirects_.start({kPython, (server_scripts() / "http_server.py").string()}));
  }
  void TearDown() override {
    settled();
    // The cap is set through a free function and would outlast this test, so it goes back to 0.
    set_picture_fetch_cap(0);
    ShimWindowTest::TearDown();
  }

  void write(const char* name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder_.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::string file(const char* name) const { return files_.origin() + "/" + name; }

  // Runs the UI loop until every fetch has settled, within a bound.
  bool settled(bool pump = true) {
    // With pump false the loop is not run, so the count has to reach zero without the UI thread's
    // help. The 30 seconds bound a fetch that does not end.
    return orv::testing::eventually([&] {
      if (pump) settle();
      return pictures_in_flight() == 0;
    }, std::chrono::seconds(30));
  }

  orv::testing::TempFolder folder_{"orv-url-pictures"};
  ServerProcess files_;
  ServerProcess redirects_;
};

TEST_F(UrlPictures, APictureShowsWhenItArrivesAlsoThroughARedirect) {
  ElementHandle* image = keep(orv_xaml_image_source_new(file("red.png").c_str(), 0));
  ASSERT_NE(image, nullptr);
  // The loop has not run since the call, so a picture here would have to have been set outside it.
  EXPECT_EQ(picture_of(image), nullptr) << "empty until it arrives";
  ASSERT_TRUE(settled());
  ASSERT_NE(picture_of(image), nullptr);
  EXPECT_EQ(picture_of(image)->width, 4);

  orv_xaml_image_view_set_source(image, (redirects_.origin() + "/redirect-to/" + file("blue.png")).c_str());
  EXPECT_EQ(picture_of(image), nullptr) << "the old picture goes at once";
  ASSERT_TRUE(settled());
  ASSERT_NE(picture_of(image), nullptr);
  EXPECT_EQ(picture_of(image)->width, 6);
}

TEST_F(UrlPictures, OnlyTheLatestSourceShows) {
  ElementHandle* image = keep(orv_xaml_image_source_new(file("red.png").c_str(), 0));
  orv_xaml_image_view_set_source(image, file("blue.png").c_str());
  ASSERT_TRUE(settled());
  ASSERT_NE(picture_of(image), nullptr);
  EXPECT_EQ(picture_of(image)->width, 6);

  // Bytes set while a fetch is under way stay.
  orv_xaml_image_view_set_source(image, file("red.png").c_str());
  // Width 9 matches neither file, so the check shows that the red fetch, started before the bytes
  // were set, did not overwrite them.
  std::vector<std::uint8_t> green = png_of(9, 9, {0, 255, 0, 255});
  orv_xaml_image_view_set_data(image, green.data(), int32_t(green.size()));
  ASSERT_TRUE(settled());
  EXPECT_EQ(picture_of(image)->width, 9);
}

TEST_F(UrlPictures, FailuresLeaveThePictureEmpty) {
  // A PNG signature and header chunk alone take 33 bytes, so blue.png is over the cap, while the 6
  // bytes of notes.txt pass it and fail as a picture instead.
  set_picture_fetch_cap(32);  // below any PNG of the folder, above the text
  const struct {
    const char* name;
    std::string address;
  } cases[] = {
      {"not found", file("absent.png")},
      {"no picture", file("notes.txt")},
      {"past the cap", file("blue.png")},
      {"a server error", redirects_.origin() + "/status/500"},
      {"nothing listening", "http://127.0.0.1:1/red.png"},
      {"no host", "http://"},
  };
  for (const auto& c : cases) {
    // Both ways in are tried: an address given at creation, and one set on an element that already
    // exists.
    ElementHandle* created = keep(orv_xaml_image_source_new(c.address.c_str(), 0));
    ElementHandle* changed = keep(orv_xaml_image_new_cached(0, 0));
    orv_xaml_image_view_set_source(changed, c.address.c_str());
    ASSERT_TRUE(settled()) << c.name;
    EXPECT_EQ(picture_of(created), nullptr) << c.name;
    EXPECT_EQ(picture_of(changed), nullptr) << c.name;
  }
}

TEST_F(UrlPictures, ALateAnswerTouchesNothingThatWentBeforeIt) {
  // The element destroyed before its picture arrives.
  ElementHandle* destroyed = orv_xaml_image_source_new(file("red.png").c_str(), 0);
  orv_xaml_destroy_element(destroyed);
  ASSERT_TRUE(settled());

  // Vector content replacing the picture before it arrives.
  ElementHandle* vector = keep(orv_xaml_image_source_new(file("red.png").c_str(), 0));
  orv_xaml_image_view_set_vector(vector, "V 10 10\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 Z");
  ASSERT_TRUE(settled());
  EXPECT_EQ(picture_of(vector), nullptr);

  // The main window gone, so the UI thread runs nothing more.
  ElementHandle* orphan = keep(orv_xaml_image_source_new(file("red.png").c_str(), 0));
  // root goes first, and its pointer is cleared so that no later step uses the dead handle. Once
  // the main window is gone, settled(false) waits without running the loop.
  orv_xaml_destroy_element(root);
  root = nullptr;
  orv_xaml_destroy_main_window();
  ASSERT_TRUE(settled(false));
  EXPECT_EQ(picture_of(orphan), nullptr);
}

TEST_F(UrlPictures, AnAnswerAfterItsHostEndedIsDropped) {
  ElementHandle* image = orv_xaml_image_source_new(file("red.png").c_str(), 0);
  orv_xaml_destroy_element(image);
  ElementHandle* kept = orv_xaml_image_source_new(file("blue.png").c_str(), 0);
  orv_xaml_destroy_element(root);
  root = nullptr;
  // reset() ends the host after two fetches were started, one for a destroyed element and one for
  // a live one. Both must still count down to zero, and the live element must stay empty.
  reset();
  ASSERT_TRUE(settled(false)) << "no host is made again to take it";
  EXPECT_EQ(picture_of(kept), nullptr);
  orv_xaml_destroy_element(kept);
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
