// Random colour texts in every CSS notation the reader knows, many of them
// broken on purpose, compared with a plain reader written from the notation
// rules: names, hex forms, rgb(a) and hsl(a) in the comma and the space
// form, clamping, hue wrap and percentages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "orv/piece_map/expression/color.hpp"
#include "orv/testing/model_seeds.hpp"

namespace {

using orv_piece_map::expression::Color;

// The white space the generator writes, as UTF-8.
const std::string kSpaces[] = {" ", "\t", "\n", "\u00A0", "\u3000", "\u2003"};

// Sets *length only when it returns true, so callers may read it only then. at must not exceed
// text.size(), or substr throws. No entry of kSpaces is the start of another, so their order does
// not matter.
bool starts_with_space(std::string_view text, std::size_t at, std::size_t* length) {
  for (const std::string& s : kSpaces)
    if (text.substr(at, s.size()) == s) return *length = s.size(), true;
  return false;
}

// Returns a copy that owns its bytes, so the view passed in may belong to a temporary.
std::string trim(std::string_view text) {
  std::size_t n = 0;
  while (!text.empty() && starts_with_space(text, 0, &n)) text.remove_prefix(n);
  // Passes repeat until one removes nothing, because taking off one kind of space can uncover
  // another. For "x \t" the first pass drops the tab, the second the blank, and the third ends the
  // loop.
  for (bool again = true; again;) {
    again = false;
    for (const std::string& s : kSpaces)
      if (text.size() >= s.size() && text.substr(text.size() - s.size()) == s) {
        text.remove_suffix(s.size());
        again = true;
      }
  }
  return std::string(text);
}

// Runs of spaces separate but never yield empty pieces: "1  2 " gives "1" and "2".
std::vector<std::string> split_spaces(std::string_view text) {
  std::vector<std::string> out;
  std::string piece;
  for (std::size_t i = 0, n = 0; i < text.size();) {
    if (starts_with_space(text, i, &n)) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
      i += n;
    } else {
      piece += text[i++];
    }
  }
  // The last piece has no space after it and would be lost without this step.
  if (!piece.empty()) out.push_back(piece);
  return out;
}

// The number as written, before any scaling: "50%" is {50, true}. The caller knows whether it is a
// share of 255, of 1 or of 100.
struct Entry {
  double value;
  bool percent;
};

// Optional sign, digits with an optional fraction, optional exponent.
std::optional<double> read_number(const std::string& t) {
  std::size_t i = 0;
  // Moves i past a run of digits and tells whether there was at least one. That makes ".5" fail at
  // the first call and "5." at the second.
  const auto digits = [&] {
    std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  if (!digits()) return std::nullopt;
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return std::nullopt;
  }
  // Only a small e is looked for, since model() lowercases the text before it gets here.
  if (i < t.size() && t[i] == 'e') {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  // The whole text has matched the grammar by now, so forms that strtod would also take, such as
  // "nan", "inf" or "0x10", never reach it. "1e-999" underflows to a finite value and is kept.
  const double v = std::strtod(t.c_str(), nullptr);
  // A component that overflows is no usable number.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Splits the arguments of rgb or hsl into three or four entries. A single comma anywhere selects
// the comma form; otherwise spaces separate the first three and a slash introduces alpha. Expects
// lowercase text without the closing parenthesis.
std::optional<std::vector<Entry>> read_list(std::string_view raw) {
  const std::string text = trim(raw);
  std::vector<std::string> pieces;
  if (text.find(',') != std::string::npos) {
    if (text.find('/') != std::string::npos) return std::nullopt;
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(',', start);
      // For the last piece comma is npos, and npos - start is still a count beyond the end, which
      // substr cuts to the rest of the text. A trailing comma leaves an empty piece, refused
      // below.
      pieces.push_back(trim(std::string_view(text).substr(start, comma - start)));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    if (pieces.size() != 3 && pieces.size() != 4) return std::nullopt;
    for (const auto& p : pieces)
      if (p.empty()) return std::nullopt;
  } else {
    const std::size_t slash = text.find('/');
    // Without a slash the count is npos and the whole text is split. Four values separated by
    // spaces alone, as in "1 2 3 4", therefore fail the count of three.
    pieces = split_spaces(std::string_view(text).substr(0, slash));
    if (pieces.size() != 3) return std::nullopt;
    // Nothing after the slash gives an empty piece, and a second slash stays inside the piece;
    // both fail the character check below.
    if (slash != std::string::npos) pieces.push_back(trim(std::string_view(text).substr(slash + 1)));
  }
  std::vector<Entry> out;
  // Taken by value because the percent sign is cut off the copy.
  for (std::string p : pieces) {
    Entry e{0, false};
    if (!p.empty() && p.back() == '%') e.percent = true, p.pop_back();
    // Catches a lone "%", which is empty by now, and "50 %" in the comma form, where the blank
    // before the sign remains.
    if (p.empty() || p.find_first_not_of("0123456789+-.e") != std::string::npos) return std::nullopt;
    const auto v = read_number(p);
    if (!v) return std::nullopt;
    e.value = *v;
    out.push_back(e);
  }
  return out;
}

double clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }
// Alpha is 1 when left out. "50%" and "0.5" both give 0.5, and values outside 0..1 are clamped.
double alpha(const std::vector<Entry>& a) {
  return a.size() == 4 ? clamp01(a[3].percent ? a[3].value / 100 : a[3].value) : 1;
}

// Reads a colour the plain way, as the expected result for Color::parse. The order matters:
// trimming and lowercasing come first, so the names, the hex digits, the function names and "deg"
// need just one spelling below.
std::optional<Color> model(std::string_view raw) {
  std::string text = trim(raw);
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  if (text.empty()) return std::nullopt;
  static const std::pair<const char*, unsigned> names[] = {{"red", 0xFF0000},      {"grey", 0x808080},
                                                           {"gray", 0x808080},     {"rebeccapurple", 0x663399},
                                                           {"aqua", 0x00FFFF},     {"cyan", 0x00FFFF},
                                                           {"tomato", 0xFF6347}};
  if (text == "transparent") return Color{0, 0, 0, 0};
  for (const auto& [name, rgb] : names)
    if (text == name) return Color{(rgb >> 16) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, 1};
  // Reading text[0] relies on the early return for empty text.
  if (text[0] == '#') {
    const std::string d = text.substr(1);
    if (d.find_first_not_of("0123456789abcdef") != std::string::npos) return std::nullopt;
    const auto hex = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    // The fourth entry starts at 1, so the forms with three or six digits come out opaque.
    double v[4] = {0, 0, 0, 1};
    if (d.size() == 3 || d.size() == 4) {
      // One digit stands for itself doubled: 8 * 17 = 136 = 0x88.
      for (std::size_t i = 0; i < d.size(); ++i) v[i] = hex(d[i]) * 17 / 255.0;
    } else if (d.size() == 6 || d.size() == 8) {
      for (std::size_t i = 0; i < d.size() / 2; ++i) v[i] = (hex(d[2 * i]) * 16 + hex(d[2 * i + 1])) / 255.0;
    } else {
      return std::nullopt;
    }
    return Color{v[0], v[1], v[2], v[3]};
  }
  // Gives what follows the prefix. The prefix includes the parenthesis, so "rgb (1, 2, 3)" matches
  // none.
  const auto body = [&](std::string_view name) -> std::optional<std::string> {
    if (text.rfind(name, 0) != 0) return std::nullopt;
    return text.substr(name.size());
  };
  std::optional<std::string> inner = body("rgba(");
  if (!inner) inner = body("rgb(");
  if (inner) {
    if (inner->empty() || inner->back() != ')') return std::nullopt;
    const auto a = read_list(inner->substr(0, inner->size() - 1));
    if (!a) return std::nullopt;
    const auto& e = *a;
    // The three channels must agree on percent or plain numbers; alpha is free to differ from
    // them.
    if (e[0].percent != e[1].percent || e[1].percent != e[2].percent) return std::nullopt;
    const double scale = e[0].percent ? 100 : 255;
    return Color{clamp01(e[0].value / scale), clamp01(e[1].value / scale), clamp01(e[2].value / scale), alpha(e)};
  }
  inner = body("hsla(");
  if (!inner) inner = body("hsl(");
  if (!inner) return std::nullopt;
  if (inner->empty() || inner->back() != ')') return std::nullopt;
  std::string args = inner->substr(0, inner->size() - 1);
  std::size_t n = 0;
  while (!args.empty() && starts_with_space(args, 0, &n)) args.erase(0, n);
  // Finds the end of the hue, so that "deg" is dropped only when it touches the number. For
  // "120deg" token is 6 and "120" remains; in "120 deg" the hue ends after three characters, "deg"
  // stays in the list and the read fails.
  std::size_t token = 0;
  while (token < args.size() && args[token] != ',' && !starts_with_space(args, token, &n)) ++token;
  // The size test comes first because token is unsigned and token - 3 would wrap for shorter hues.
  if (token >= 3 && args.substr(token - 3, 3) == "deg") args.erase(token - 3, 3);
  const auto a = read_list(args);
  if (!a) return std::nullopt;
  const auto& e = *a;
  if (e[0].percent || !e[1].percent || !e[2].percent) return std::nullopt;
  // fmod keeps the sign of the hue, so -240 stays -240 and the next line turns it into 120.
  double h = std::fmod(e[0].value, 360);
  if (h < 0) h += 360;
  const double s = std::min(std::max(e[1].value, 0.0), 100.0) / 100;
  const double l = std::min(std::max(e[2].value, 0.0), 100.0) / 100;
  const double ka = s * std::min(l, 1 - l);
  // For hue 120, full saturation and lightness 0.5, ka is 0.5. Offset 0 gives k = 4 and 0.5 - 0.5
  // = 0, offset 8 gives k = 0 and 0.5 + 0.5 = 1, offset 4 gives k = 8 and 0 again: pure green.
  const auto channel = [&](double m) {
    const double k = std::fmod(m + h / 30, 12);
    return l - ka * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
  };
  return Color{channel(0), channel(8), channel(4), alpha(e)};
}

// Builds random colour texts, mostly well formed, with small chances of breaking them at many
// points. All choices draw on the one engine, which the test seeds.
struct Gen {
  std::mt19937 rng;
  // Gives 0 to n - 1; n must be positive.
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  bool chance(int percent) { return pick(100) < percent; }
  // The 6 is the number of entries in kSpaces and has to change with it.
  std::string space() { return chance(70) ? " " : kSpaces[pick(6)]; }
  std::string spaces() {
    std::string s;
    for (int i = pick(3); i > 0; --i) s += space();
    return s;
  }
  std::string cased(std::string text) {
    for (char& c : text)
      if (c >= 'a' && c <= 'z' && chance(15)) c = static_cast<char>(c - 32);
    return text;
  }
  // Some of the odd texts are valid numbers, such as "0e0", so being odd does not mean being
  // refused. Values up to 399 go past 255 and 360, which brings in clamping and hue wrap.
  std::string number() {
    static const char* odd[] = {"nan", "inf", "1e999", "-1e999", "1e-999", "0x10", "", "1..2", "-", "+",
                                "e5",  "1e",  "--1",   "1.5.5",  "12a",    "+-3", "1e+",  "0e0"};
    if (chance(6)) return odd[pick(static_cast<int>(std::size(odd)))];
    std::string t;
    if (chance(15)) t += chance(50) ? "-" : "+";
    t += std::to_string(pick(chance(50) ? 400 : 10));
    if (chance(30)) t += "." + std::to_string(pick(1000));
    if (chance(8)) t += "e" + std::string(chance(50) ? "-" : "") + std::to_string(pick(4));
    return t;
  }
  std::string component(bool percent) {
    std::string t = number();
    if (percent) t += chance(5) ? " %" : "%";
    return t;
  }
  std::string function() {
    const bool hsl = chance(45);
    std::string name = hsl ? (chance(50) ? "hsl" : "hsla") : (chance(50) ? "rgb" : "rgba");
    const int count = chance(85) ? 3 + pick(2) : pick(6);
    const bool all_percent = chance(30);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      // Percent signs are first put where the notation wants them, then flipped now and then to
      // make mixed or misplaced ones.
      bool percent = hsl ? (i == 1 || i == 2) : (i < 3 ? all_percent : chance(40));
      if (chance(8)) percent = !percent;
      std::string arg = component(percent);
      if (hsl && i == 0 && chance(40)) arg += chance(90) ? "deg" : (chance(50) ? " deg" : "rad");
      args.push_back(arg);
    }
    std::string list;
    if (chance(50)) {
      for (std::size_t i = 0; i < args.size(); ++i) list += (i ? "," : "") + spaces() + args[i] + spaces();
      if (chance(4)) list += " / 1";
    } else {
      for (std::size_t i = 0; i < args.size(); ++i) {
        // Leaving out the slash one time in five gives four bare values, which the space form
        // refuses.
        if (i == 3 && chance(80)) list += spaces() + "/";
        list += (i ? space() : "") + spaces() + args[i];
      }
      if (args.size() == 3 && chance(5)) list += " /";
    }
    return cased(name) + (chance(3) ? " " : "") + "(" + list + spaces() + (chance(95) ? ")" : "");
  }
  // One length in five is drawn from 0 to 9, and a rare 'g' spoils otherwise good digits.
  std::string hex() {
    std::string t = "#";
    static const int lengths[] = {3, 4, 6, 8};
    const int length = chance(80) ? lengths[pick(4)] : pick(10);
    for (int i = 0; i < length; ++i) t += chance(2) ? 'g' : "0123456789abcdef"[pick(16)];
    return cased(t);
  }
  std::string text() {
    static const char* names[] = {"red",  "grey",         "gray", "rebeccapurple", "aqua", "cyan",
                                  "tomato", "transparent", "reds", "currentcolor",  "gre y", "none"};
    std::string body;
    // Three of the five outcomes are functions, the notation with the most ways to go wrong.
    switch (pick(5)) {
      case 0: body = cased(names[pick(static_cast<int>(std::size(names)))]); break;
      case 1: body = hex(); break;
      default: body = function(); break;
    }
    return (chance(20) ? spaces() : "") + body + (chance(20) ? spaces() : "");
  }
};

TEST(ColorModelTest, RandomColorTextsAgreeWithPlainReader) {
  int read = 0;
  const std::uint64_t seeds = orv::testing::for_each_model_seed(1, 30000, [&](std::uint64_t seed) {
    Gen g{std::mt19937(seed)};
    const std::string text = g.text();
    const std::optional<Color> want = model(text), got = Color::parse(text);
    ASSERT_EQ(got.has_value(), want.has_value()) << "seed " << seed << ": '" << text << "'";
    // Leaves the lambda for this seed alone. The assertion before it has shown that both readers
    // agree, so got holds a colour whenever want does.
    if (!want) return;
    ++read;
    const double wanted[] = {want->r, want->g, want->b, want->a}, gotten[] = {got->r, got->g, got->b, got->a};
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(gotten[i] >= 0 && gotten[i] <= 1) << "seed " << seed << ": '" << text << "' component " << i;
      ASSERT_NEAR(gotten[i], wanted[i], 1e-12) << "seed " << seed << ": '" << text << "' component " << i;
    }
  });
  // Enough of the texts must be colours for the comparison to mean much.
  if (orv::testing::seeds_tell_shares(seeds)) {
    // With all 30000 seeds run, more than 7500 texts have to be colours.
    EXPECT_GT(read, static_cast<int>(seeds / 4));
  }
}

}  // namespace
