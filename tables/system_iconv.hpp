// SPDX-License-Identifier: MIT
// The system's iconv, for the generators of the tables taken from glibc and
// the tests that hold the tables and the programs against it: one converter,
// reset before each text.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hanfold::tables {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const {
        return cd_ != reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    }

    // The whole text converted, or nothing when iconv refuses any of it or
    // finds it cut short.
    std::optional<std::string> operator()(std::string text) {
        std::string result(4 * text.size() + 16, '\0');
        char* in = text.data();
        std::size_t in_left = text.size();
        char* out = result.data();
        std::size_t out_left = result.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1))
            return std::nullopt;
        result.resize(result.size() - out_left);
        return result;
    }

private:
    iconv_t cd_;
};

// The one Unicode scalar that both bytes make together through `decoder` (to
// UTF-32LE), or none.
inline std::optional<std::uint32_t> decode_pair(Iconv& decoder, unsigned lead, unsigned second) {
    const auto scalar = decoder(std::string{static_cast<char>(lead), static_cast<char>(second)});
    if (!scalar || scalar->size() != 4)
        return std::nullopt;
    const auto byte = [&](std::size_t n) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>((*scalar)[n])) << (8 * n);
    };
    return byte(0) | byte(1) | byte(2) | byte(3);
}

// A generated table's pairs as C++ initialisers, six to a line, in hex.
inline void put_hex_pairs(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs) {
    for (std::size_t n = 0; n < pairs.size(); ++n)
        std::printf("{0x%04X, 0x%04X},%s", static_cast<unsigned>(pairs[n].first),
                    static_cast<unsigned>(pairs[n].second),
                    n % 6 == 5 || n + 1 == pairs.size() ? "\n" : " ");
}

} // namespace hanfold::tables
