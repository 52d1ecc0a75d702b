# Writes the application's catalogues as C++ byte arrays, one per locale:
#   cmake -DDIR=<folder of <locale>.ftl> -DOUT=<file.inc> -DLOCALES=ar,de,... -P embed_catalogs.cmake
# The sources are kept with LF line ends; the program carries them with CR LF
# line ends and a bare LF closing each group of messages (a group starts at a
# "## " comment line), as its catalogues have always been shipped.

string(REPLACE "," ";" LOCALES "${LOCALES}")
set(text "// Generated from ${DIR} by embed_catalogs.cmake; do not edit.\n")
foreach(locale IN LISTS LOCALES)
  file(READ "${DIR}/${locale}.ftl" ftl)
  string(REPLACE "\r\n" "\n" ftl "${ftl}")
  string(REPLACE "\n" "\r\n" ftl "${ftl}")
  # Every group but the first is preceded by the bare LF that closes the one before.
  string(FIND "${ftl}" "\r\n## " first)
  if(first EQUAL -1)
    message(FATAL_ERROR "${locale}.ftl has no group of messages")
  endif()
  math(EXPR split "${first} + 2")
  string(SUBSTRING "${ftl}" 0 ${split} head)
  string(SUBSTRING "${ftl}" ${split} -1 tail)
  string(REPLACE "\r\n## " "\r\n\n## " tail "${tail}")
  set(ftl "${head}${tail}\n")
  string(HEX "${ftl}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(MAKE_C_IDENTIFIER "${locale}" name)
  string(APPEND text "inline constexpr char kFtl_${name}[] = {${bytes}'\\0'};\n")
endforeach()
file(WRITE "${OUT}.partial" "${text}")
file(RENAME "${OUT}.partial" "${OUT}")
