// Image elements from keys, bytes and files: fitting, tinting, and the
// file reader's refusals.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <webp/encode.h>

#include "image_registry.hpp"
#include "image_views.hpp"
#include "orv/spec/image/image_format.hpp"
#include "orv/testing/temp_folder.hpp"
#include "orv/ui/png.hpp"
#include "shim_fixture.hpp"
#include "solid_png.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

using orv_ui::Element;
using orv_ui::Kind;
using orv_ui::Prop;
using Bytes = std::vector<std::uint8_t>;

// The picture sits on the image element's first child, so that child must exist and its source
// must hold a bitmap reference; std::get throws for any other type. A null result means the view
// shows nothing yet. Vector content has no bitmap here, which is why the vector tests look at
// their children directly.
orv_ui::BitmapRef picture_of(ElementHandle* image) {
  Element& content = *element_of(image)->children()[0];
  return std::get<orv_ui::BitmapRef>(content.get(Prop::source));
}

// Keys registered by one test would still answer in the next, so the registry is emptied after
// each one. Tests may therefore reuse small key numbers freely.
class ImageViews : public ShimWindowTest {
 protected:
  void TearDown() override {
    clear_image_registry();
    ShimWindowTest::TearDown();
  }
};

TEST_F(ImageViews, KeysFillAnEmptyViewAndKeepTheirPictureUntilAskedAgain) {
  ElementHandle* image = orv_xaml_image_new_cached(7, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(picture_of(image), nullptr);
  // The colour bytes run blue, green, red, alpha, so {0, 0, 255, 255} is opaque red. The two
  // pictures differ in width, 4 against 6, and the width alone tells below which one a view shows.
  Bytes red = png_of(4, 2, {0, 0, 255, 255}), blue = png_of(6, 3, {255, 0, 0, 255});
  orv_xaml_image_view_set_cached(image, 8);  // absent key: nothing
  EXPECT_EQ(picture_of(image), nullptr);
  orv_xaml_image_register(7, red.data(), int32_t(red.size()));
  orv_xaml_image_view_set_cached(image, 7);
  EXPECT_EQ(picture_of(image)->width, 4);
  // Registering a key again replaces its bytes but does not reach into views that already show it.
  // The width stays 4 until the view is given the key once more, and then becomes 6.
  orv_xaml_image_register(7, blue.data(), int32_t(blue.size()));
  EXPECT_EQ(picture_of(image)->width, 4);
  orv_xaml_image_view_set_cached(image, 7);
  EXPECT_EQ(picture_of(image)->width, 6);
  orv_xaml_destroy_element(image);
}

TEST_F(ImageViews, ARenderedKeyShowsItsPixelsTintsAndReencodesFitted) {
  orv_ui::Bitmap drawn = orv_ui::Bitmap::blank(8, 4);
  // Each pixel takes four bytes, with red at offset 2 and alpha at offset 3. Setting both to 255
  // over a blank bitmap gives opaque red, for which premultiplied and plain values are the same.
  for (std::size_t i = 0; i < drawn.pixels.size(); i += 4) drawn.pixels[i + 2] = drawn.pixels[i + 3] = 255;
  register_rendered_image(5, drawn);
  ElementHandle* image = orv_xaml_image_new_cached(5, 0);
  ASSERT_NE(picture_of(image), nullptr);
  EXPECT_EQ(picture_of(image), orv_xaml_image_registry().at(5).rendered) << "shown as rendered, not decoded again";
  // The tint replaces the colour and does not mix with it: the red pixel comes out with green 255
  // and red 0.
  orv_xaml_image_view_set_recolor(image, 0xFF00FF00, 1);
  EXPECT_EQ(picture_of(image)->pixel(0, 0)[1], 255);
  EXPECT_EQ(picture_of(image)->pixel(0, 0)[2], 0);
  orv_xaml_destroy_element(image);

  std::int32_t length = 0;
  // The size asked for is a box to fit into, not the result: 8 by 4 into 4 by 4 scales by one
  // half, giving 4 by 2. The key still encodes after the element showing it is destroyed. The
  // returned buffer belongs to the caller, who releases it with std::free.
  std::uint8_t* png = orv_xaml_encode_image(5, 4, 4, &length);
  ASSERT_NE(png, nullptr);
  orv_ui::Bitmap fitted = *orv_ui::decode_png(Bytes(png, png + length));
  std::free(png);
  EXPECT_EQ(fitted.width, 4);
  EXPECT_EQ(fitted.height, 2);
  EXPECT_EQ(fitted.pixel(1, 1)[2], 255);
}

TEST_F(ImageViews, AWebPKeyIsReportedDecodedAndDrawn) {
  // Lossy with an alpha channel (the extended form): the left half opaque
  // red, the right half clear.
  constexpr int kWidth = 40, kHeight = 20;
  Bytes rgba(kWidth * kHeight * 4, 0);
  // The encoder takes red, green, blue, alpha, so red is offset 0 here although it is offset 2 in
  // the bitmaps checked later. Pixels from column 20 on stay all zero, which makes them fully
  // clear.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth / 2; ++x) rgba[(y * kWidth + x) * 4] = rgba[(y * kWidth + x) * 4 + 3] = 255;
  std::uint8_t* encoded = nullptr;
  // The stride is 40 * 4 = 160 bytes and the quality 90. The library allocates the output, so it
  // is copied into a vector and handed back through WebPFree, not std::free.
  const std::size_t size = WebPEncodeRGBA(rgba.data(), kWidth, kHeight, kWidth * 4, 90, &encoded);
  const Bytes webp(encoded, encoded + size);
  WebPFree(encoded);
  // A WebP file opens with a 12 byte RIFF header, and the name of its first chunk follows at bytes
  // 12 to 15. VP8X there confirms that the encoder chose the extended form; otherwise the test
  // would exercise a different header layout.
  ASSERT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8X");

  // What the backend reports from the header is what the shim draws.
  const auto reported = orv_spec::checked_image_size(webp);
  ASSERT_TRUE(reported);
  EXPECT_EQ(*reported, (orv_spec::PixelSize{kWidth, kHeight}));
  ASSERT_EQ(orv_xaml_image_register(9, webp.data(), int32_t(webp.size())), 1);
  ElementHandle* image = orv_xaml_image_new_cached(9, 0);
  ASSERT_NE(picture_of(image), nullptr);
  EXPECT_EQ(picture_of(image)->width, kWidth);
  EXPECT_EQ(picture_of(image)->height, kHeight);

  Element* e = element_of(image);
  // Placed at 100, 50 with its own size, the picture covers x from 100 to 140 and y from 50 to 70.
  // The red half ends at x 120, so the sample at x 105 is red, the one at 135 is clear and the one
  // at 160 lies beside the picture.
  e->set(Prop::canvas_left, 100.0);
  e->set(Prop::canvas_top, 50.0);
  e->set(Prop::width, double(kWidth));
  e->set(Prop::height, double(kHeight));
  orv_xaml_add_child(root, image);
  settle();
  const orv::testing::TempFolder folder("orv-webp-drawn");
  const std::string snapshot = (folder.path() / "window.png").string();
  ASSERT_EQ(orv_xaml_snapshot_window(main, snapshot.c_str()), 0);
  auto drawn = orv_ui::read_png_file(snapshot);
  ASSERT_TRUE(drawn);
  const std::uint8_t* red = drawn->pixel(105, 60);
  // Lossy encoding may shift the colours a little, hence the tolerance of 8. The clear half is
  // compared exactly, since a fully transparent pixel must leave the background as it is.
  EXPECT_NEAR(red[2], 255, 8);
  EXPECT_NEAR(red[1], 0, 8);
  EXPECT_NEAR(red[0], 0, 8);
  const std::uint8_t* clear = drawn->pixel(135, 60);
  const std::uint8_t* beside = drawn->pixel(160, 60);  // the window's own background
  for (int c = 0; c < 4; ++c) EXPECT_EQ(clear[c], beside[c]) << c;

  // Re-encoded fitted, as the backend asks for a smaller copy.
  std::int32_t length = 0;
  std::uint8_t* png = orv_xaml_encode_image(9, 10, 10, &length);
  ASSERT_NE(png, nullptr);
  orv_ui::Bitmap fitted = *orv_ui::decode_png(Bytes(png, png + length));
  std::free(png);
  // 40 by 20 into a box of 10 by 10 scales by a quarter, to 10 by 5. The border between red and
  // clear then falls at x 5, so x 1 and x 8 sample the two halves well away from the blended edge.
  EXPECT_EQ(fitted.width, 10);
  EXPECT_EQ(fitted.height, 5);
  EXPECT_NEAR(fitted.pixel(1, 2)[2], 255, 8);
  EXPECT_EQ(fitted.pixel(8, 2)[3], 0);
  orv_xaml_destroy_element(image);
}

TEST_F(ImageViews, ContentIsFittedCentredAndClipped) {
  ElementHandle* image = orv_xaml_vector_icon_new("V 40 10\nP #FF000000 0 none 0\tM0 0 L40 0 L40 10 Z", 1, 0, 0);
  Element* e = element_of(image);
  e->set(Prop::width, 20.0);
  e->set(Prop::height, 20.0);
  orv_xaml_add_child(root, image);
  settle();
  // The drawing is 40 by 10 and the element 20 by 20. Covering takes the larger of the scales
  // 20/40 and 20/10, which is 2, so the content becomes 80 by 20. Centring puts its left edge at
  // (20 - 80) / 2 = -30, and the 30 units beyond either side are why a clip must be set.
  Element& viewbox = *e->children()[0];
  // Stretch 1 covers: the height fills, the width overflows equally.
  EXPECT_EQ(viewbox.get_double(Prop::width), 80);
  EXPECT_EQ(viewbox.get_double(Prop::height), 20);
  EXPECT_EQ(viewbox.get_double(Prop::canvas_left), -30);
  EXPECT_NE(std::get<orv_ui::GeometryRef>(e->get(Prop::clip_geometry)), nullptr);
  // A size that is no size changes nothing.
  e->set(Prop::width, -5.0);
  settle();
  EXPECT_EQ(viewbox.get_double(Prop::width), 80);
  orv_xaml_destroy_element(image);
}

TEST_F(ImageViews, TintRecoloursVisiblePixelsAndFollowsTheMode) {
  Bytes mixed = png_of(2, 1, {0, 0, 255, 255});
  ElementHandle* image = orv_xaml_image_new_data(mixed.data(), int32_t(mixed.size()), 0);
  orv_xaml_image_view_recolor(image, 0xFF00FF00);  // mode 0: nothing, not stored
  EXPECT_EQ(image_view_of(element_of(image))->color, 0u);
  // The tint's alpha multiplies the pixel's own: 0x80 is 128, and over an opaque pixel the result
  // is 128. Colours are stored premultiplied, so full green is also stored as 128.
  orv_xaml_image_view_set_recolor(image, 0x8000FF00, 1);
  orv_ui::BitmapRef tinted = picture_of(image);
  const std::uint8_t* p = tinted->pixel(0, 0);
  EXPECT_EQ(p[3], 128);  // half the alpha
  EXPECT_EQ(p[1], 128);  // green, premultiplied
  EXPECT_EQ(p[2], 0);
  // This call changes the colour and keeps mode 1. Blue reaches 255, which shows that the tint
  // starts from the untinted picture; starting from the half transparent one it could not exceed
  // 128.
  orv_xaml_image_view_recolor(image, 0xFF0000FF);
  EXPECT_EQ(picture_of(image)->pixel(0, 0)[0], 255);
  orv_xaml_image_view_set_recolor(image, 0, 0);
  EXPECT_EQ(picture_of(image)->pixel(0, 0)[2], 255);  // own colours again
  orv_xaml_destroy_element(image);
}

TEST_F(ImageViews, VectorTintReturnsToTheCreationMode) {
  const char* square = "V 4 4\nP #FF102030 0 none 0\tM0 0 L4 0 L4 4 Z";
  // The two icons differ in the last argument alone, 1 against 3. After the same reset the first
  // has the fill from its description, while the second carries a style on its path.
  ElementHandle* own = orv_xaml_vector_icon_new(square, 0, 0, 1);
  ElementHandle* themed = orv_xaml_vector_icon_new(square, 0, 0, 3);
  orv_xaml_image_view_set_recolor(own, 0, 0);
  orv_xaml_image_view_set_recolor(themed, 0, 0);
  // The drawn path lies three levels down: the view's first child, that one's single child, and
  // the first child of that.
  auto path = [](ElementHandle* h) -> Element& { return *element_of(h)->children()[0]->child()->children()[0]; };
  EXPECT_EQ(path(own).get_color(Prop::fill), orv_ui::Color::argb(0xFF102030));
  EXPECT_NE(path(themed).style(), nullptr);
  // An application image is refused with a null handle when its last argument is 0 or its name is
  // empty, so there is nothing to destroy for these two.
  EXPECT_EQ(orv_xaml_imageicon_new("pin", 0, 0xFF0000FF, 0), nullptr);
  EXPECT_EQ(orv_xaml_imageicon_new("", 0, 0xFF0000FF, 1), nullptr);
  orv_xaml_destroy_element(own);
  orv_xaml_destroy_element(themed);
}

TEST_F(ImageViews, FilesAreReadOnlyWhenRegularAndBelowTheCap) {
  const orv::testing::TempFolder folder("orv-image-files");
  const char* dir = folder.path().c_str();
  std::string png = std::string(dir) + "/a.png", fifo = std::string(dir) + "/fifo";
  Bytes bytes = png_of(3, 3, {0, 255, 0, 255});
  // The stream is a temporary, closed at the end of the statement. The bytes are therefore flushed
  // before the file is read back.
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // reader that opened it plainly would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  EXPECT_NE(read_file_bytes(png.c_str()), nullptr);
  // Devices, FIFOs without a writer and folders fail at once.
  for (const char* refused : std::initializer_list<const char*>{"/dev/zero", fifo.c_str(), dir, "", "/no/such/file"})
    EXPECT_EQ(read_file_bytes(refused), nullptr) << refused;
  EXPECT_EQ(read_file_bytes(nullptr), nullptr);

  ElementHandle* image = orv_xaml_image_source_new(png.c_str(), 2);
  EXPECT_EQ(picture_of(image)->width, 3);
  // A refused source does not blank the view: it keeps the picture of width 3 it had.
  orv_xaml_image_view_set_source(image, "/dev/zero");
  EXPECT_EQ(picture_of(image)->width, 3);
  orv_xaml_destroy_element(image);
}

// Truncating writes into the file already at the path, which remains the same file with new
// content. The test below uses rename for the other case, where a different file takes over the
// path.
void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(ImageViews, AFileShownAgainIsDecodedOnceUntilItChangesOrGoes) {
  const orv::testing::TempFolder folder("orv-image-again");
  const std::string dir = folder.path().string();
  const std::string png = dir + "/photo.png";
  write_file(png, png_of(3, 3, {0, 255, 0, 255}));
  ElementHandle* first = orv_xaml_image_source_new(png.c_str(), 0);
  ElementHandle* again = orv_xaml_image_source_new(png.c_str(), 0);
  ASSERT_NE(picture_of(first), nullptr);
  // Equal references mean both views share one bitmap, which is how the test sees that no second
  // decoding took place.
  EXPECT_EQ(picture_of(again), picture_of(first)) << "the unchanged file was decoded again";

  // Rewritten at the same size, with a different time: read again.
  write_file(png, png_of(3, 3, {255, 0, 0, 255}));
  // The first entry leaves the access time alone and the second moves the modification time 60
  // seconds ahead. Two quick writes could otherwise carry the same time, and with equal sizes
  // nothing would tell the contents apart.
  const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, png.c_str(), later, 0), 0);
  ElementHandle* rewritten = orv_xaml_image_source_new(png.c_str(), 0);
  EXPECT_EQ(picture_of(rewritten)->pixel(0, 0)[0], 255);
  // Replaced by another file: read again, also where a view loads it.
  const std::string other = dir + "/other.png";
  write_file(other, png_of(5, 2, {255, 0, 0, 255}));
  ASSERT_EQ(std::rename(other.c_str(), png.c_str()), 0);
  orv_xaml_image_view_set_source(first, png.c_str());
  EXPECT_EQ(picture_of(first)->width, 5);
  // Gone: nothing is shown from before.
  ASSERT_EQ(unlink(png.c_str()), 0);
  // Creating a view for a missing file still yields a usable handle, only without a picture, so it
  // is destroyed with the others.
  ElementHandle* gone = orv_xaml_image_source_new(png.c_str(), 0);
  EXPECT_EQ(picture_of(gone), nullptr);
  for (ElementHandle* image : {first, again, rewritten, gone}) orv_xaml_destroy_element(image);
}

// Application images are recoloured through their foreground: tinting off
// gives the icon its own colours back, or the theme's in mode 2, which a
// colour change does not touch.
TEST_F(ImageViews, ApplicationImagesTintThroughTheirForeground) {
  ElementHandle* tinted = orv_xaml_imageicon_new("pin", 0, 0xFF0000FF, 1);
  ElementHandle* themed = orv_xaml_imageicon_new("pin", 0, 0xFF0000FF, 2);
  ASSERT_NE(tinted, nullptr);
  ASSERT_NE(themed, nullptr);
  // The reference is held across all the recolouring below, so the checks also require that
  // tinting sets properties on this same icon and does not put a new one in its place.
  Element& icon = *element_of(tinted)->children()[0];
  EXPECT_EQ(icon.get_string(Prop::uri_source), "ms-appx:///images/pin");
  EXPECT_TRUE(icon.get_bool(Prop::show_as_monochrome));
  EXPECT_EQ(icon.get_color(Prop::foreground), orv_ui::Color::argb(0xFF0000FF));
  // Mode 0 ignores the colour passed with it. The local foreground is removed, not merely
  // overwritten, so no earlier tint lingers on the element.
  orv_xaml_image_view_set_recolor(tinted, 0xFF00FF00, 0);
  EXPECT_FALSE(icon.get_bool(Prop::show_as_monochrome));
  EXPECT_FALSE(icon.has_local(Prop::foreground));
  orv_xaml_image_view_set_recolor(tinted, 0xFF00FF00, 1);
  EXPECT_TRUE(icon.get_bool(Prop::show_as_monochrome));
  EXPECT_EQ(icon.get_color(Prop::foreground), orv_ui::Color::argb(0xFF00FF00));
  orv_xaml_image_view_recolor(tinted, 0xFFFF0000);
  EXPECT_EQ(icon.get_color(Prop::foreground), orv_ui::Color::argb(0xFFFF0000));

  Element& theme_icon = *element_of(themed)->children()[0];
  EXPECT_TRUE(theme_icon.get_bool(Prop::show_as_monochrome));
  EXPECT_FALSE(theme_icon.has_local(Prop::foreground));
  orv_xaml_image_view_recolor(themed, 0xFF00FF00);  // mode 2: nothing
  EXPECT_FALSE(theme_icon.has_local(Prop::foreground));
  orv_xaml_image_view_set_recolor(themed, 0xFF00FF00, 1);
  orv_xaml_image_view_set_recolor(themed, 0xFF00FF00, 0);  // back to the theme's
  // Asking for mode 0 stores the mode the icon was created with, here 2, and not the 0 that was
  // passed.
  EXPECT_EQ(image_view_of(element_of(themed))->mode, 2);
  EXPECT_TRUE(theme_icon.get_bool(Prop::show_as_monochrome));
  EXPECT_FALSE(theme_icon.has_local(Prop::foreground));
  orv_xaml_destroy_element(tinted);
  orv_xaml_destroy_element(themed);
}

// A picture that cannot be shown changes nothing: a vector element keeps
// its content and the description it rebuilds from.
TEST_F(ImageViews, PicturesThatCannotBeShownLeaveAVectorElementAsItIs) {
  ElementHandle* icon = orv_xaml_vector_icon_new("V 4 4\nP #FF102030 0 none 0\tM0 0 L4 0 L4 4 Z", 0, 0, 0);
  // The address is kept to compare identity: a refused picture must not even rebuild equal
  // content.
  const Element* content = element_of(icon)->children()[0].get();
  const Bytes no_picture = {1, 2, 3, 4};
  orv_xaml_image_view_set_cached(icon, 404);  // not registered
  orv_xaml_image_view_set_data(icon, no_picture.data(), int32_t(no_picture.size()));
  orv_xaml_image_view_set_data(icon, no_picture.data(), 0);
  orv_xaml_image_view_set_data(icon, nullptr, 4);
  // Registration accepts any bytes and returns 1; that they are no picture shows only when a view
  // tries to use them.
  ASSERT_EQ(orv_xaml_image_register(405, no_picture.data(), int32_t(no_picture.size())), 1);
  orv_xaml_image_view_set_cached(icon, 405);  // registered, but no picture
  orv_xaml_image_view_set_source(icon, "/nonexistent/picture.png");
  EXPECT_EQ(element_of(icon)->children()[0].get(), content);
  EXPECT_FALSE(image_view_of(element_of(icon))->description.empty());
  orv_xaml_destroy_element(icon);
}

TEST_F(ImageViews, ApplicationImageNamesStayInsideTheImagesFolder) {
  // The names climb out of the folder, step into a subfolder, or name a folder itself. A nested
  // name such as a/b.png must fail too, although it would stay below the images folder.
  for (const char* bad : {"../secret.png", "a/b.png", "..", ".", ""})
    EXPECT_EQ(load_application_image(bad), nullptr) << bad;
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
