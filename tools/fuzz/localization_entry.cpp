// Fuzz entry for the localisation's readers of outside text: language tags
// from the environment and the system's preferred languages, locale
// negotiation, and the values and options that NUMBER and DATETIME read from
// catalogues and arguments. The input is a language tag, then candidate tags
// and values one a line up to an empty line, then FTL for a bundle in that
// language. Properties:
//   - negotiation picks one of the candidates as given (with "_" read as "-"),
//     or none;
//   - dates and times read only in range, and read back from their ISO text;
//   - formatting numbers and dates of any value, option and locale ends with
//     text of bounded size;
//   - the pseudo-locale's accents and the removal of isolation marks keep
//     text UTF-8, and the removal leaves no mark.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "entry_support.hpp"
#include "orv/base/utf8.hpp"
#include "orv/fluent/parser.hpp"
#include "orv/localization/catalog.hpp"
#include "orv/localization/fluent_functions.hpp"
#include "orv/localization/lookup.hpp"
#include "orv/localization/negotiation.hpp"

namespace {

using orv_fuzz::bytes_of;
using orv_fuzz::fail;

using namespace orv_localization;
using orv::fluent::Bundle;
using orv::fluent::FluentError;
using orv::fluent::FluentNumber;
using orv::fluent::Resource;

// Every value is shown through these, in the bundle's language.
constexpr std::string_view kFormats = R"(
number = { NUMBER($v) } { $v }
percent = { NUMBER($v, style: "percent", maximumFractionDigits: 1) }
digits = { NUMBER($v, minimumFractionDigits: 25, minimumIntegerDigits: 30, useGrouping: "false") }
significant = { NUMBER($v, minimumSignificantDigits: 3, maximumSignificantDigits: 5) }
plural = { NUMBER($v, type: "ordinal") ->
    [one] one
    [few] few
   *[other] other
}
date = { DATETIME($v) }
styles = { DATETIME($v, dateStyle: "full", timeStyle: "short") }
time = { DATETIME($v, dateStyle: "none", timeStyle: "medium") }
)";

void check_date_and_time(std::string_view text) {
  if (const auto date = parse_iso_date(text)) {
    if (date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) fail("a date out of range", text);
    if (fmt::format("{:04}-{:02}-{:02}", date->year, date->month, date->day) != text) fail("a date reads as another", text);
  }
  if (const auto time = parse_iso_time(text)) {
    if (time->hour > 23 || time->minute > 59 || time->second > 59) fail("a time out of range", text);
    const std::string hm = fmt::format("{:02}:{:02}", time->hour, time->minute);
    if (text != hm && text != fmt::format("{}:{:02}", hm, time->second)) fail("a time reads as another", text);
  }
}

void format_all(const Bundle& bundle, const Resource& resource, const orv::fluent::FluentArgs& args,
                std::size_t bound, std::string_view input) {
  for (const auto& entry : resource.body) {
    const auto* message = std::get_if<orv::fluent::Message>(&entry);
    if (!message || !message->value) continue;
    std::vector<FluentError> errors;
    if (bundle.format_pattern(*message->value, &args, errors).size() > bound) fail("formatting wrote too much", input);
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> orv_fuzz_seeds() {
  return {
      bytes_of("fr-FR\nde_DE\nzh-Hans-CN\nen-US-u-ca-buddhist\n1234567.891\n2024-05-01\n14:30\n\n"
            "m = { NUMBER($v, style: \"percent\") } le { DATETIME($v, dateStyle: \"long\") }\n"),
      bytes_of("ar-EG\nar\nfr-XA\nja_JP.UTF-8\n-0.005\n2024-02-30T23:59:59\n1e308\n\n"
            "m = { $v ->\n    [zero] none\n    [one] one\n   *[other] { NUMBER($v, minimumFractionDigits: 2) }\n}\n"),
      bytes_of("zh-TW\nzh-Hant\nzh-SG\nx-private\n9999-12-31 00:00\n-62135596800\n\n"
            "m = { DATETIME($v, timeStyle: \"short\") } { NUMBER(\"+1.5e3\", currency: \"EUR\", style: \"currency\") }\n"),
      bytes_of("tr\neu-ES\nde-CH\ninf\nnan\n0\n\n"),
  };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view rest = input;
  auto next_line = [&rest] {
    const std::size_t lf = rest.find('\n');
    const std::string_view line = rest.substr(0, lf);
    rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);
    return line;
  };
  const std::string_view tag = next_line();
  std::vector<std::string> candidates{std::string(tag)};
  while (!rest.empty()) {
    const std::string_view line = next_line();
    if (line.empty()) break;
    candidates.emplace_back(line);
  }

  const std::string accented = pseudo_accent(input);
  const std::string stripped = strip_bidi_isolates(input);
  if (stripped.size() > input.size()) fail("removing isolation marks made text longer", input);
  if (orv::utf8::is_valid(input)) {
    if (!orv::utf8::is_valid(accented) || !orv::utf8::is_valid(stripped)) fail("text is no longer UTF-8", input);
    if (stripped.find("\u2068") != std::string::npos || stripped.find("\u2069") != std::string::npos)
      fail("isolation marks were left in", input);
  }

  static const BundleMap core = build_bundles(core_catalogs());
  const BundleMap no_app;
  if (const auto chosen = negotiate_locale(candidates, no_app, core)) {
    bool listed = false;
    for (std::string candidate : candidates) {
      std::replace(candidate.begin(), candidate.end(), '_', '-');
      listed = listed || candidate == *chosen;
    }
    if (!listed) fail("negotiation chose a locale nobody asked for", *chosen);
  }
  if (strip_unicode_extension(tag).size() > tag.size()) fail("stripping an extension made a tag longer", tag);
  const orv::fluent::FluentArgs none;
  (void)format_from_bundles(core, tag, "orv_ok", none);

  Bundle bundle(tag);
  configure_bundle(bundle);
  bundle.set_use_isolating(false);
  static const auto formats = std::make_shared<const Resource>(orv::fluent::parse_resource(kFormats));
  bundle.add_resource(formats);
  const auto own = std::make_shared<const Resource>(orv::fluent::parse_resource(rest));
  bundle.add_resource(own);

  // A number is shown in at most a few hundred characters, a date in far
  // fewer, whatever its options; a placeable may add the source's text.
  const std::size_t bound = 4096 + 128 * size;
  // Each value formats every message: a few values are enough, and the
  // entry's own cost stays linear in the input.
  if (candidates.size() > 8) candidates.resize(8);
  for (const std::string& candidate : candidates) {
    check_date_and_time(candidate);
    (void)percent_pattern(tag, candidate);
    orv::fluent::FluentArgs as_text;
    as_text.set("v", candidate);
    format_all(bundle, *formats, as_text, bound, input);
    format_all(bundle, *own, as_text, bound, input);
    if (const auto number = FluentNumber::from_literal(candidate)) {
      orv::fluent::FluentArgs as_number;
      as_number.set("v", *number);
      format_all(bundle, *formats, as_number, bound, input);
      format_all(bundle, *own, as_number, bound, input);
    }
  }
  return 0;
}
