/*
 * Picks the application's identifier from the environment or the build and turns it into a usable
 * file name. Both sources pass through sanitize_app_id, which works on code points and in a fixed
 * order: replace, trim, then check what is left.
 */
#include "orv/process/identity.hpp"

#include <cstdlib>

#include "orv/base/utf8.hpp"

#ifndef ORV_BUILTIN_APP_ID
#error "ORV_BUILTIN_APP_ID must be set by the build"
#endif

namespace orv_process {
namespace {

bool replaced_in_file_names(char32_t c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  return std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

// Unicode White_Space outside the control ranges (those became "_" already).
bool is_white_space(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view builtin_app_id() { return ORV_BUILTIN_APP_ID; }

std::string app_identity() {
  const char* value = std::getenv("ORV_APP_ID");
  // A value of only spaces passes this test and ends as "orv-app", not as the built-in identifier.
  if (value && *value && orv::utf8::is_valid(value)) return sanitize_app_id(value);
  return sanitize_app_id(builtin_app_id());
}

std::string sanitize_app_id(std::string_view id) {
  std::u32string chars;
  // Replacing comes before trimming, so a leading tab stays as "_" while a leading space
  // disappears.
  for (char32_t c : orv::utf8::CodePoints(id)) chars.push_back(replaced_in_file_names(c) ? U'_' : c);

  std::size_t begin = 0, end = chars.size();
  while (begin < end && is_white_space(chars[begin])) ++begin;
  while (end > begin && is_white_space(chars[end - 1])) --end;

  std::string out;
  for (std::size_t i = begin; i < end; ++i) orv::utf8::append(out, chars[i]);
  if (out.empty() || out == "." || out == "..") return "orv-app";
  return out;
}

}  // namespace orv_process
