/*
 * Spells the markers for unmapped bytes and characters out of line; the callers close any open
 * group first, so only the output position passes through here.
 */
#include "tarnel_writer.hpp"

namespace hanfold {

const tarnel::HexPairs TarnelWriter::hex_pairs = tarnel::lower_hex_pairs;

char* TarnelWriter::write_unmapped_byte(char* out, unsigned byte, Unmapped policy) {
    static constexpr std::array<char, tarnel::byte_marker_size> frame =
        marker_frame<tarnel::byte_marker_size>(tarnel::code_marker_start);
    char marker[tarnel::byte_marker_size];
    std::memcpy(marker, frame.data(), sizeof marker);
    // `byte` indexes the pair table directly, so it must be a single byte's value.
    std::memcpy(marker + tarnel::code_marker_start.size(), hex_pairs.of[byte], 2);
    return write_marker(out, policy, marker);
}

// Uppercase hex, at least four digits: [U+00E9], [U+1F600].
char* TarnelWriter::write_unmapped_char(char* out, char32_t scalar, Unmapped policy) {
    // The marker argument is never copied here: write_marker returns before using it for geta and
    // hidden.
    if (policy != Unmapped::marker)
        return write_marker(out, policy, "");
    int digits = tarnel::least_scalar_digits;
    // U+1F600 leaves 1 after a shift of 16 and 0 after 20, so it takes five digits.
    while (digits < tarnel::most_scalar_digits && (scalar >> (4 * digits)) != 0)
        ++digits;
    std::memcpy(out, tarnel::scalar_marker_start.data(), tarnel::scalar_marker_start.size());
    out += tarnel::scalar_marker_start.size();
    for (int d = digits - 1; d >= 0; --d)
        *out++ = tarnel::upper_hex_digits[(scalar >> (4 * d)) & 15];
    *out++ = tarnel::marker_end;
    return out;
}

} // namespace hanfold
