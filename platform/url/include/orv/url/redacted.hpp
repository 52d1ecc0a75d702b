#pragma once
// URLs as they may be shown and logged: addresses often carry credentials in
// their user info, an API key in the query or a token in the fragment. Works
// on any text, also on one that does not parse as a URL, since refused
// addresses are reported too.

#include <string>
#include <string_view>

namespace orv_url {

// The text without the user info of its authority, each query value and a
// non-empty fragment replaced by "***": "https://u:p@host/a?key=K&n#t=T"
// reads "https://host/a?key=***&n#***". The user info is found where the
// parser finds it ("http:\\u:p@host", "http:u:p@host" too); tabs and
// newlines are dropped, as the parser drops them.
std::string redacted(std::string_view url);

}  // namespace orv_url
