#include "orv/pieces/leaves/image.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "orv/core/shell/wrappers.hpp"
#include "orv/pieces/testing/piece_harness.hpp"
#include "orv/reactive/signal.hpp"
#include "orv/testing/temp_folder.hpp"

namespace orv_pieces::leaves {
namespace {

namespace shell = orv_core::shell;
namespace tree = orv_core::tree;
using orv_reactive::Signal;
using testing::on_fresh_thread;
using testing::PieceHarness;

std::string text_of(const ImageRef& ref) {
  const auto& bytes = std::get<tree::ImageUpdate::Bytes>(ref).bytes;
  return std::string(bytes->begin(), bytes->end());
}

// Whether xmllint accepts `document` as well-formed XML. The file is in a
// folder of its own, so that runs of this test side by side never share it.
bool well_formed(const std::string& document) {
  const orv::testing::TempFolder folder("orv-svg");
  const auto path = folder / "icon.svg";
  std::ofstream(path) << document;
  return std::system(("xmllint --noout " + path.string() + " 2>/dev/null").c_str()) == 0;
}

TEST(SvgIcon, PathDataBecomesOneEscapedPathInA24By24Document) {
  on_fresh_thread([] {
    PieceHarness h;
    const NodeId sized = svg_icon_from_path("M0 0").build(h.root_ctx());
    const NodeId image = h.children(sized).at(0);
    const auto& props = h.props_of<tree::ImageProps>(image);
    EXPECT_EQ(text_of(props.source),
              R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0"/></svg>)");
    EXPECT_EQ(props.flag_a, 1);
    EXPECT_EQ(props.template_image, 1);
    shell::tree_layout_now();
    EXPECT_EQ(h.frame(sized)->width, 20);
    EXPECT_EQ(h.frame(sized)->height, 20);
  });
  struct Case {
    const char* data;
    const char* escaped;
  };
  const Case cases[] = {
      {"", R"(d="")"},
      {R"(M0 0"/><script>alert(1)</script><path d=")",
       R"(d="M0 0&quot;/&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;path d=&quot;")"},
      {"M1 1 & L2 2", R"(d="M1 1 &amp; L2 2")"},
  };
  for (const Case& c : cases) {
    const std::string document = svg_icon_document(c.data);
    EXPECT_NE(document.find(c.escaped), std::string::npos) << document;
    EXPECT_EQ(document.find("<path"), document.rfind("<path")) << "one path element";
    EXPECT_TRUE(well_formed(document)) << document;
  }
}

TEST(ImagePiece, AnAspectRatioFitsTheImageInsideTheProposal) {
  struct Case {
    double width, height, ratio;
    double w, h;
  };
  for (const Case& c : {Case{300, 100, 2, 200, 100}, Case{100, 300, 2, 100, 50}}) {
    on_fresh_thread([&] {
      PieceHarness h;
      ImagePiece piece;
      piece.aspect_ratio = c.ratio;
      const NodeId node = h.build(std::move(piece));
      shell::tree_resize_root(c.width, c.height);
      shell::tree_layout_now();
      EXPECT_EQ(h.frame(node)->width, c.w);
      EXPECT_EQ(h.frame(node)->height, c.h);
    });
  }
}

TEST(ImagePiece, AComputedSourceSendsOnlyADifferentImage) {
  on_fresh_thread([] {
    PieceHarness h;
    auto name = Signal<std::string>::create("a");
    auto bytes = Signal<ImageBytes>::create(std::make_shared<const std::vector<std::uint8_t>>(3, 1));
    ImagePiece named;
    named.source = ImageSource::computed([name] { return ImageRef(tree::ImageUpdate::Path{name.get()}); });
    ImagePiece encoded;
    encoded.source = ImageSource::computed([bytes] { return ImageRef(tree::ImageUpdate::Bytes{bytes.get()}); });
    const NodeId by_name = h.build(std::move(named));
    const NodeId by_bytes = h.build(std::move(encoded));
    PieceHarness::write(name, "a");
    EXPECT_TRUE(h.updates_of<tree::ImageUpdate>(by_name).empty());
    PieceHarness::write(name, "b");
    EXPECT_EQ(h.updates_of<tree::ImageUpdate>(by_name).size(), 1u);
    PieceHarness::write(bytes, std::make_shared<const std::vector<std::uint8_t>>(3, 1));
    EXPECT_EQ(h.updates_of<tree::ImageUpdate>(by_bytes).size(), 1u)
        << "equal bytes in a new buffer are a new image";
  });
}

TEST(SymbolPiece, TheWeightPicksTheNameAndAComputedNameFollows) {
  on_fresh_thread([] {
    PieceHarness h;
    struct Case {
      SymbolWeight weight;
      const char* shown;
    };
    for (const Case& c : {Case{SymbolWeight::Light, "star__light"}, Case{SymbolWeight::Regular, "star"},
                          Case{SymbolWeight::Bold, "star__bold"}}) {
      const NodeId node = h.build(SymbolPiece{"star", std::nullopt, 0, 0, c.weight});
      EXPECT_EQ(std::get<tree::ImageUpdate::Path>(h.props_of<tree::ImageProps>(node).source).path,
                c.shown);
    }
    auto base = Signal<std::string>::create("a");
    const NodeId node = h.build(SymbolPiece{
        sources::NameSource::computed([base] { return sources::Name(base.get()); }), std::nullopt, 0,
        0, SymbolWeight::Bold});
    PieceHarness::write(base, "b");
    const auto sent = h.updates_of<tree::ImageUpdate>(node);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<tree::ImageUpdate::Path>(sent[0].change).path, "b__bold");
  });
}

}  // namespace
}  // namespace orv_pieces::leaves
