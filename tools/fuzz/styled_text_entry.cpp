// Fuzz entry for the two readers of styled text: the markup reader, which
// reads the attribution markup map sources send, and inline markdown. Both
// never fail; what they return must keep the invariants every consumer of a
// styled text relies on (runs and paragraphs inside the text, on character
// boundaries, runs in order and apart), and stay linear in size.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "orv/base/utf8.hpp"
#include "orv/spec/markdown.hpp"
#include "orv/spec/styled_text.hpp"

namespace {

std::string_view g_input;  // for the failure report

[[noreturn]] void fail(const char* reader, const char* what) {
  std::fprintf(stderr, "%s: %s\n  input:", reader, what);
  for (unsigned char c : g_input.substr(0, 400)) std::fprintf(stderr, c >= 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
  std::fputc('\n', stderr);
  std::abort();
}

bool on_boundary(std::string_view text, std::uint64_t offset) {
  return offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// Character boundaries are those of valid text: markdown passes bytes that
// are no character through, and markup removed between two of them can join
// them into one, so its ranges are checked only for valid input.
template <class Range>
void check_range(const char* reader, std::string_view text, const Range& range, bool valid_input) {
  if (range.start >= range.end || range.end > text.size()) fail(reader, "a range outside the text");
  if (valid_input && (!on_boundary(text, range.start) || !on_boundary(text, range.end))) fail(reader, "a range inside a character");
}

// Returns the bytes of link targets over all runs.
std::size_t check_styled(const char* reader, const orv_spec::StyledText& styled, std::string_view input,
                         std::size_t max_text) {
  const bool valid_input = orv::utf8::is_valid(input);
  if (valid_input && !orv::utf8::is_valid(styled.text)) fail(reader, "valid input gave invalid text");
  if (styled.text.size() > max_text) fail(reader, "text out of proportion to the input");
  std::size_t link_bytes = 0;
  for (std::size_t i = 0; i < styled.runs.size(); ++i) {
    check_range(reader, styled.text, styled.runs[i], valid_input);
    if (i > 0 && styled.runs[i - 1].end > styled.runs[i].start) fail(reader, "runs out of order or overlapping");
    if (styled.runs[i].style.link) link_bytes += styled.runs[i].style.link->size();
  }
  for (const orv_spec::ParagraphFormat& paragraph : styled.paragraphs) check_range(reader, styled.text, paragraph, valid_input);
  return link_bytes;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  const std::string_view inputs[] = {
      R"(<a href="https://example.org/copyright">&copy; Example</a> contributors)",
      R"(Hello   <b>big</b>  world<br><br><i>x<img>y</i>z &amp;lt; &#x1F600; &#xD800; &nbsp;)",
      R"(<ul><li>a</li><li style="text-align: center; margin-left: 12px">b<ol><li>c</ol></ul>)",
      R"(<span style="color: rgb(255, 0, 0); font-size: 12pt; font-weight: 700">r</span><h2>T</h2>)",
      R"(<p>one</p><blockquote>q<style>p{}</style></blockquote><script>x</SCRIPT>tail <b)",
      R"(**bold** _it_ `code \` x` ~~gone~~ [link](https://a.example/b) \*not\*)",
      R"([**[x](a)**](b) *a **b _c ~~d)",
      "caf\xC3\xA9 \xE2\x80\xA8<u>\xF0\x9F\x98\x80</u>\xFF<tt>&#10;</tt>",
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (std::string_view input : inputs) seeds.emplace_back(input.begin(), input.end());
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  g_input = input;
  const orv_spec::FontSpec base = orv_spec::FontSpec::named(6);

  const auto markup = orv_spec::StyledText::from_markup(input, base);
  // A byte that is no character becomes U+FFFD, three bytes; nothing grows more.
  const std::size_t markup_links = check_styled("markup", markup, input, 3 * size + 1);
  if (markup_links > 64 * size + 256 * 1024) fail("markup", "link targets out of proportion to the input");
  const orv_spec::RunStyle plain = orv_spec::RunStyle::plain(base);
  for (const orv_spec::StyledRun& run : markup.runs)
    if (run.style == plain) fail("markup", "a run in the default style");

  const auto markdown = orv_spec::markdown::parse_markdown(input, base);
  const std::size_t markdown_links = check_styled("markdown", markdown, input, 4 * size + 4096);
  if (!markdown.paragraphs.empty()) fail("markdown", "paragraph formats from inline markdown");
  if (markdown.runs.size() > size + 1024 || markdown_links > 16 * size + 64 * 1024)
    fail("markdown", "runs out of proportion to the input");
  return 0;
}
