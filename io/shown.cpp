/* Text fit for a message: printable UTF-8 kept, every other byte escaped. */
#include "shown.h"

#include <cstdio>

/* The length of the UTF-8 sequence of a printable character at s[i], or 0. */
static size_t utf8(std::string_view s, size_t i)
{
    // Past the end this gives 0, which is no continuation byte, so a sequence that the end of the
    // text cuts short is refused.
    auto at = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned c = at(i), c1 = at(i + 1);
    size_t len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // The second byte settles what the lead byte leaves open: C1 controls (C2 80 to C2 9F),
    // overlong forms, surrogates (ED A0 and up) and code points above U+10FFFF give 0.
    if (len == 0 || (c == 0xC2 && c1 < 0xA0) || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) ||
        (c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 >= 0x90))
        return 0;
    for (size_t k = 1; k < len; k++)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    return len;
}

std::string shown(std::string_view text, std::size_t most)
{
    std::string out;
    size_t i = 0;
    // A whole UTF-8 sequence or one escape counts as one character, so 60 characters may take 240
    // bytes.
    for (size_t chars = 0; i < text.size() && chars < most; chars++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = c >= 0x80 ? utf8(text, i) : 1;
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += text[i++];
        } else if (len > 1) {
            out.append(text, i, len);
            i += len;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            i++;
        }
    }
    if (i < text.size())
        out += "...";
    return out;
}

std::string shownname(std::string_view name)
{
    // A name has no more characters than bytes, so this limit cuts nothing.
    return shown(name, name.size());
}
