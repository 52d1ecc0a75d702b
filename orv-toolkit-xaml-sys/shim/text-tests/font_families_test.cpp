// The font list: its text form, and agreement with what fontconfig's own
// lister reports under the project's font configuration, plus the fonts the
// program added itself.

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "font_families.hpp"
#include "text_fixture.hpp"

namespace orv_toolkit_xaml_sys::shim::testing {
namespace {

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part. The
// result therefore has at least one element, which lets callers read index 0 unchecked.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

TEST(FontListText, RecordsFacesAndWeights) {
  std::vector<orv_ui::FontFamily> families = {
      {"Arial", {{"Regular", 400, false}, {"Italic", 400, true}, {"Bold", 700, false}}},
      {"", {{"Regular", 400, false}}},  // no name: left out, no stray separator
      {"Only\x1Fsimulated", {}},
      {"Odd", {{"Light", 350, false}, {"Black", 950, false}, {"Hair", 1, false}}},
  };
  // Weights come out as hundreds from 100 to 900: 350 becomes 400, 950 becomes 900 and 1 becomes
  // 100. A separator inside a name turns into a space, and a family without faces still gets a
  // record. The literals are broken after \x1F wherever a hex digit follows, since "\x1F400" or
  // "\x1FBold" would be read as one longer escape.
  EXPECT_EQ(font_list_text(families),
            "Arial\x1FRegular\x1F" "400\x1F" "0\x1FItalic\x1F" "400\x1F" "1\x1F" "Bold\x1F" "700\x1F" "0"
            "\x1EOnly simulated"
            "\x1EOdd\x1FLight\x1F" "400\x1F" "0\x1F" "Black\x1F" "900\x1F" "0\x1FHair\x1F" "100\x1F" "0");
  EXPECT_EQ(font_list_text({}), "");
}

// One face as fontconfig's lister prints it: "Family,Other:style=A,B:weight=80".
struct ListedFace {
  // A face can carry several names and styles; matching any one of each is enough.
  std::set<std::string> families, styles;
  // Stays -1 when no weight is reported, and the comparison then accepts whatever weight the list
  // gives.
  int weight = -1;  // fontconfig's scale
  // Set once a list entry has claimed this face, so two equal entries need two equal faces.
  bool used = false;
};

// Drops each escaping backslash and keeps the character after it: "A\-B" becomes "A-B". A lone
// backslash at the very end is kept.
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// Returns no faces if the command cannot be started; the test asserts that the result is not empty
// before comparing.
std::vector<ListedFace> fc_list() {
  std::vector<ListedFace> faces;
  FILE* out = popen("fc-list : family style weight", "r");
  if (!out) return faces;
  char line[4096];
  while (fgets(line, sizeof line, out)) {
    std::string text(line);
    // fgets keeps the newline, which would otherwise become part of the last field.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    ListedFace face;
    // Fields are separated by unescaped colons.
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        // The backslash stays with its character, because unescape runs later on the single names.
        // Taking both at once keeps an escaped colon from ending the field.
        field += text.substr(i, 2);
        ++i;
      } else if (text[i] == ':') {
        fields.push_back(field);
        field.clear();
      } else {
        field += text[i];
      }
    }
    // No colon follows the last field, so it is added here. This also guarantees that fields[0]
    // exists.
    fields.push_back(field);
    for (const std::string& name : split(fields[0], ',')) face.families.insert(unescape(name));
    for (std::size_t i = 1; i < fields.size(); ++i) {
      if (fields[i].starts_with("style="))
        for (const std::string& s : split(fields[i].substr(6), ',')) face.styles.insert(unescape(s));
      if (fields[i].starts_with("weight=")) face.weight = std::stoi(fields[i].substr(7));
    }
    faces.push_back(std::move(face));
  }
  pclose(out);
  return faces;
}

// The faces of fonts this program added (a font source naming a file, as
// earlier tests in the same run do): fontconfig's lister, a process of its
// own, cannot see them.
std::vector<ListedFace> application_faces() {
  std::vector<ListedFace> faces;
  // A null configuration means the current one. The set belongs to fontconfig and is not freed
  // here; it may be null, which the loop condition checks.
  const FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; set && i < set->nfont; ++i) {
    ListedFace face;
    FcChar8* text = nullptr;
    // Values are numbered from 0, and the first index without a match ends the loop.
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &text) == FcResultMatch; ++n)
      face.families.insert(reinterpret_cast<const char*>(text));
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_STYLE, n, &text) == FcResultMatch; ++n)
      face.styles.insert(reinterpret_cast<const char*>(text));
    double weight = 0;
    if (FcPatternGetDouble(set->fonts[i], FC_WEIGHT, 0, &weight) == FcResultMatch)
      face.weight = static_cast<int>(weight);
    else
      FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &face.weight);
    faces.push_back(std::move(face));
  }
  return faces;
}

// fontconfig's named weights on the list's hundreds.
int list_weight_of(int fc_weight) {
  static const std::map<int, int> table = {{0, 100},   {40, 200},  {50, 300},  {55, 400},  {75, 400}, {80, 400},
                                           {100, 500}, {180, 600}, {200, 700}, {205, 800}, {210, 900}, {215, 900}};
  auto found = table.find(fc_weight);
  // An unnamed weight, say 90, gives -1, meaning that there is nothing to compare with.
  return found == table.end() ? -1 : found->second;
}

class FontFamilies : public TextWindowTest {};

// Checks both directions: every list entry must claim a face of its own, and the final count shows
// that no reported face was left over.
TEST_F(FontFamilies, ListEqualsWhatFontconfigsListerReports) {
  char* text = orv_xaml_font_families();
  ASSERT_NE(text, nullptr);
  std::string list(text);
  // The caller frees the returned string, so it is copied first.
  orv_xaml_c_string_free(text);
  std::vector<ListedFace> listed = fc_list();
  ASSERT_FALSE(listed.empty());
  for (ListedFace& face : application_faces()) listed.push_back(std::move(face));
  std::size_t faces = 0;
  for (const std::string& record : split(list, '\x1E')) {
    std::vector<std::string> fields = split(record, '\x1F');
    // A record is the family followed by three fields per face, so two faces make 7 fields and (7
    // - 1) % 3 is 0. A family without faces has 1 field and passes too.
    ASSERT_EQ((fields.size() - 1) % 3, 0u) << record;
    // The third field of each face, the italic flag, is stepped over and not compared.
    for (std::size_t i = 1; i + 2 < fields.size(); i += 3, ++faces) {
      const std::string &family = fields[0], &style = fields[i];
      int weight = std::stoi(fields[i + 1]);
      bool found = false;
      for (ListedFace& face : listed) {
        if (face.used || !face.families.contains(family) || !face.styles.contains(style)) continue;
        int expected = list_weight_of(face.weight);
        if (expected != -1 && expected != weight) continue;
        face.used = found = true;
        break;
      }
      EXPECT_TRUE(found) << family << " / " << style << " / " << weight;
    }
  }
  // Each face can be claimed once, so equal counts together with the checks above make the match
  // one to one.
  EXPECT_EQ(faces, listed.size());
}

}  // namespace
}  // namespace orv_toolkit_xaml_sys::shim::testing
