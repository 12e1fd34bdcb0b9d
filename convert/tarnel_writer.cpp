/*
 * Spells the markers for unmapped bytes and scalars, and holds the hex table that the header's
 * inline code marker reads too. Callers close any open group first.
 */
#include "tarnel_writer.hpp"

namespace hanfold {

namespace {

constexpr char upper_digits[] = "0123456789ABCDEF";

} // namespace

// The index's high digit comes first, with no terminating null: entry 0xA7 is 'a', '7'.
const char TarnelWriter::hex_pairs[256][2] = {
#define HANFOLD_HEX_ROW(h)                                                                         \
    {h, '0'}, {h, '1'}, {h, '2'}, {h, '3'}, {h, '4'}, {h, '5'}, {h, '6'}, {h, '7'}, {h, '8'},      \
        {h, '9'}, {h, 'a'}, {h, 'b'}, {h, 'c'}, {h, 'd'}, {h, 'e'}, {                              \
        h, 'f'                                                                                     \
    }
    HANFOLD_HEX_ROW('0'), HANFOLD_HEX_ROW('1'), HANFOLD_HEX_ROW('2'), HANFOLD_HEX_ROW('3'),
    HANFOLD_HEX_ROW('4'), HANFOLD_HEX_ROW('5'), HANFOLD_HEX_ROW('6'), HANFOLD_HEX_ROW('7'),
    HANFOLD_HEX_ROW('8'), HANFOLD_HEX_ROW('9'), HANFOLD_HEX_ROW('a'), HANFOLD_HEX_ROW('b'),
    HANFOLD_HEX_ROW('c'), HANFOLD_HEX_ROW('d'), HANFOLD_HEX_ROW('e'), HANFOLD_HEX_ROW('f'),
#undef HANFOLD_HEX_ROW
};

char* TarnelWriter::write_unmapped_byte(char* out, unsigned byte, Unmapped policy) {
    // Single chars, because a string literal's null would count in the length that write_marker
    // copies.
    char marker[6] = {'[', '0', 'x', 0, 0, ']'};
    std::memcpy(marker + 3, hex_pairs[byte], 2);
    return write_marker(out, policy, marker);
}

// Uppercase hex, at least four digits: [U+00E9], [U+1F600].
char* TarnelWriter::write_unmapped_char(char* out, char32_t scalar, Unmapped policy) {
    // The empty text is never copied: only the geta mark or nothing remains to write here.
    if (policy != Unmapped::marker)
        return write_marker(out, policy, "");
    // For 0x1F600, a shift by 16 leaves 1 and by 20 leaves 0, so five digits; 0xE9 stays at four.
    int digits = 4;
    while (digits < 6 && (scalar >> (4 * digits)) != 0)
        ++digits;
    *out++ = '[';
    *out++ = 'U';
    *out++ = '+';
    for (int d = digits - 1; d >= 0; --d)
        *out++ = upper_digits[(scalar >> (4 * d)) & 15];
    *out++ = ']';
    return out;
}

} // namespace hanfold
