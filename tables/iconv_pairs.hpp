// What the generators of the tables taken from glibc share: one two-byte code
// through the system's iconv decoder, and the table's lines of pairs.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace hanfold::tables {

// A decoder from `encoding` to Unicode scalars; `open()` is false where iconv
// has no such converter.
class PairDecoder {
public:
    explicit PairDecoder(const char* encoding) : decoder_(iconv_open("UTF-32LE", encoding)) {}
    ~PairDecoder() {
        if (open())
            iconv_close(decoder_);
    }
    PairDecoder(const PairDecoder&) = delete;
    PairDecoder& operator=(const PairDecoder&) = delete;

    bool open() const {
        return decoder_ != reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    }

    // The one character that both bytes make together, or none.
    std::optional<std::uint32_t> decode(unsigned lead, unsigned second) {
        char code[2] = {static_cast<char>(lead), static_cast<char>(second)};
        unsigned char scalar[8] = {};
        char* in = code;
        std::size_t in_left = sizeof code;
        char* out = reinterpret_cast<char*>(scalar);
        std::size_t out_left = sizeof scalar;
        iconv(decoder_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(decoder_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) ||
            in_left != 0 || out_left != sizeof scalar - 4)
            return std::nullopt;
        return scalar[0] | scalar[1] << 8 | scalar[2] << 16 |
               static_cast<std::uint32_t>(scalar[3]) << 24;
    }

private:
    iconv_t decoder_;
};

// The pairs as C++ initialisers, six to a line, each number in hex.
inline void put_hex_pairs(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
    for (std::size_t n = 0; n < pairs.size(); ++n)
        std::printf("{0x%04X, 0x%04X},%s", static_cast<unsigned>(pairs[n].first),
                    static_cast<unsigned>(pairs[n].second),
                    n % 6 == 5 || n + 1 == pairs.size() ? "\n" : " ");
}

} // namespace hanfold::tables
