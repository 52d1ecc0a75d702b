// Image bytes that are the framework's own icon documents reach the shim as
// vector content; any other bytes still go to the picture decoder.

#include "orv/toolkit_winui/icon_documents.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orv/core/tree/builtin_props.hpp"
#include "orv/spec/icons.hpp"
#include "orv/toolkit_winui/winui_backend.hpp"
#include "winui_fixture.hpp"

namespace orv_toolkit_winui {
namespace {

using orv_core::AnyValue;
using orv_core::tree::ImageProps;
using orv_core::tree::ImageUpdate;

// The document's head up to the opening quote of the path data, with the even-odd fill rule.
// kFromPath is the same head without a fill rule, and kEnd closes the quote, the path and the
// document.
constexpr std::string_view kBuiltIn =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d=")";
constexpr std::string_view kFromPath = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d=")";
constexpr std::string_view kEnd = R"("/></svg>)";

// A document as `svg_icon_from_path` writes it around `data`.
std::string from_path(std::string_view data) { return fmt::format("{}{}{}", kFromPath, data, kEnd); }

// Copies the text byte for byte, so "\x89" becomes the byte 0x89 whether or not char is signed.
std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

// The dereference needs icon_svg to have a document for icon 43.
std::string check_mark_svg() { return *orv_spec::icon_svg(static_cast<orv_spec::Icon>(43)); }

// A description has a V line with the viewport size and a P line with the paint, a tab and the
// path in absolute coordinates. The digit after the colour's opacity is the fill rule, 1 for
// even-odd and 0 for the default.
TEST(IconDocuments, OwnDocumentsBecomeOnePathInA24UnitViewport) {
  // Traced for "M0 0h10v10z m2 2 h1": h10 goes to 10 0 and v10 to 10 10. The close returns to the
  // start, 0 0, so the relative move lands on 2 2 and h1 ends at 3 2.
  struct Case {
    std::string document;
    // Empty means the bytes are not taken as an icon document. The match covers the whole
    // document: a trailing space, a second path, another viewBox or an extra attribute is enough
    // to refuse it.
    std::optional<std::string> description;
  } cases[] = {
      // Relative moves, implicit lines and the close made absolute.
      {check_mark_svg(), "V 24 24\nP #FF000000 1 none 0\tM 9 16.2 L 4.8 12 L 3.4 13.4 L 9 19 L 21 7 L 19.6 5.6 Z"},
      // From path data: the SVG default fill rule, the writer's escapes undone.
      {from_path("M0 0h10v10z m2 2 h1"),
       "V 24 24\nP #FF000000 0 none 0\tM 0 0 L 10 0 L 10 10 Z M 2 2 L 3 2"},
      {from_path("M0 0L1 1&quot;L5 5"), "V 24 24\nP #FF000000 0 none 0\tM 0 0 L 1 1"},
      {from_path("M0 0C1 2 3 4 5 6"), "V 24 24\nP #FF000000 0 none 0\tM 0 0 C 1 2 3 4 5 6"},
      // Anything else is left to the picture decoder.
      {from_path("M0 0L1 1&#34;"), std::nullopt},
      {from_path(""), std::nullopt},         // draws nothing
      {from_path("L1 1"), std::nullopt},  // no move first
      {from_path(R"(M0 0L1 1"/><path d="M2 2L3 3)"), std::nullopt},
      {from_path("M3e38 0l3e38 0"), std::nullopt},  // beyond the description's numbers
      {fmt::format("{}M0 0L1 1", kFromPath), std::nullopt},
      {from_path("M0 0L1 1") + " ", std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48"><path d="M0 0L1 1"/></svg>)", std::nullopt},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill="red" d="M0 0L1 1"/></svg>)",
       std::nullopt},
      {std::string(kBuiltIn.substr(0, 20)), std::nullopt},
      {"\x89PNG\r\n\x1a\n", std::nullopt},
      {"", std::nullopt},
  };
  // An escaped &quot; is undone to a quote, where the path data stops being readable, so the part
  // before it is kept: M 0 0 L 1 1. &#34; is not an escape the writer uses and refuses the
  // document.
  for (const Case& c : cases) EXPECT_EQ(icon_document_description(bytes_of(c.document)), c.description) << c.document;
}

// Creates image views from document bytes, so the tests can see from the shim's log whether a view
// was made as vector content or as a picture.
class IconImages : public ::testing::Test, public testing::WinuiFixture {
 protected:
  orv_core::NativeHandle create(const std::string& document, std::optional<orv_spec::ColorRef> tint,
                                std::uint8_t template_image) {
    ImageProps props;
    props.source = ImageUpdate::Bytes{std::make_shared<const std::vector<std::uint8_t>>(bytes_of(document))};
    props.tint = tint;
    props.flag_a = 1;
    props.template_image = template_image;
    // Reaches the shim as the stretch argument when the view is made as a vector icon.
    props.content_mode = 2;
    return backend.create_view("orv.image", AnyValue::of(props), 1);
  }
  WinuiBackend backend{{}};
};

// A checked row's mark: the check mark's document, template, untinted.
TEST_F(IconImages, ACheckMarkBecomesVectorContentInTheThemeColour) {
  const orv_core::NativeHandle view = create(check_mark_svg(), std::nullopt, 1);
  EXPECT_EQ(shim.count("orv_xaml_image_new_data"), 0u);
  ASSERT_EQ(shim.count("orv_xaml_vector_icon_new"), 1u);
  const auto made = shim.last("orv_xaml_vector_icon_new");
  // The shim is handed the same text that icon_document_description gives for these bytes, so the
  // two must stay in step.
  EXPECT_EQ(made.text(0), icon_document_description(bytes_of(check_mark_svg())));
  EXPECT_EQ(made.integer(1), 2);  // the stretch asked for
  EXPECT_EQ(made.integer(3), 2);  // the theme's text colour
  // A vector icon gets its colour mode when it is created, so no separate recolour call is made.
  EXPECT_EQ(shim.count("orv_xaml_image_view_set_recolor"), 0u);
  backend.dispose_view(view);
}

TEST_F(IconImages, TintAndTemplatePickTheModeAndOtherBytesStayPictures) {
  const orv_spec::ColorRef red(orv_geometry::Rgba{1, 0, 0, 1});
  struct Case {
    std::optional<orv_spec::ColorRef> tint;
    std::uint8_t template_image;
    // The tint adds 1 and the template flag adds 2, so a tinted template is 3.
    std::int64_t mode;
  } cases[] = {{std::nullopt, 0, 0}, {red, 0, 1}, {std::nullopt, 1, 2}, {red, 1, 3}};
  for (const Case& c : cases) {
    // Clears the calls of the case before, so last() cannot find an older icon.
    shim.clear_log();
    const orv_core::NativeHandle view = create(check_mark_svg(), c.tint, c.template_image);
    const auto made = shim.last("orv_xaml_vector_icon_new");
    EXPECT_EQ(made.integer(3), c.mode);
    // The tint is packed with alpha first: opaque red is FF, FF, 00, 00. Without a tint the
    // argument is 0.
    EXPECT_EQ(made.integer(2), c.tint ? 0xFFFF0000 : 0);
    backend.dispose_view(view);
  }
  shim.clear_log();
  // These bytes are the PNG signature, not an icon document, so a picture is made from them, and
  // its tint needs a recolour call of its own.
  const orv_core::NativeHandle photo = create("\x89PNG\r\n\x1a\n", red, 1);
  EXPECT_EQ(shim.count("orv_xaml_vector_icon_new"), 0u);
  EXPECT_EQ(shim.count("orv_xaml_image_new_data"), 1u);
  EXPECT_EQ(shim.count("orv_xaml_image_view_set_recolor"), 1u);
  // New bytes: an icon's document as vector content, a picture's as data.
  const auto replace = [&](const std::string& document) {
    backend.update_view(photo, "orv.image",
                        AnyValue::of(ImageUpdate{ImageUpdate::Bytes{
                            std::make_shared<const std::vector<std::uint8_t>>(bytes_of(document))}}),
                        std::nullopt);
  };
  // The view was made as a picture and now takes vector content, then picture data again, all
  // through updates to the same view.
  replace(check_mark_svg());
  EXPECT_EQ(shim.last("orv_xaml_image_view_set_vector").text(1), icon_document_description(bytes_of(check_mark_svg())));
  EXPECT_EQ(shim.count("orv_xaml_image_view_set_data"), 0u);
  // The count was 0 after the icon update, so the one call counted below belongs to these bytes.
  replace("GIF89a");
  EXPECT_EQ(shim.count("orv_xaml_image_view_set_data"), 1u);
  backend.dispose_view(photo);
}

}  // namespace
}  // namespace orv_toolkit_winui
