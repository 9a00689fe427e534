/* Text fit for a message: on one line, cut when long. */
#ifndef VELMORA_IO_SHOWN_H
#define VELMORA_IO_SHOWN_H

#include <cstddef>
#include <string>
#include <string_view>

/* The text as a message shows it: control bytes, backslashes and bytes
 * that are not UTF-8 escaped as \xNN, so that it stays on one line; at
 * most `most` characters, "..." when cut. */
std::string shown(std::string_view text, std::size_t most = 60);

/* A file name as messages and titles show it: escaped as above, whole. */
std::string shownname(std::string_view name);

#endif
