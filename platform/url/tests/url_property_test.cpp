#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "orv/url/url.hpp"

namespace {

// Texts drawn from the characters that steer the parser.
rc::Gen<std::string> url_like_text() {
  static const std::string alphabet = "ab1:/\\?#@[].%2eE\t x\xC3\xA9";
  return rc::gen::container<std::string>(rc::gen::elementOf(alphabet));
}

RC_GTEST_PROP(Url, CanonicalFormReadsBackToItself, ()) {
  const auto scheme = *rc::gen::element<std::string>("http://", "https://", "file://", "foo:", "x://");
  const auto rest = *url_like_text();
  auto url = orv_url::Url::parse(scheme + rest);
  if (!url) return;
  auto again = orv_url::Url::parse(url->href());
  RC_ASSERT(again.has_value());
  RC_ASSERT(again->href() == url->href());
}

RC_GTEST_PROP(Url, JoiningNeverCrashesAndStaysAbsolute, ()) {
  auto base = orv_url::Url::parse("https://example.com/a/b?c#d");
  auto joined = base->join(*url_like_text());
  if (joined) RC_ASSERT(!joined->scheme().empty());
}

}  // namespace
