// SPDX-License-Identifier: MIT
// hanunfold's paths of the portable kernel. Its window masks read each
// byte's kinds from the one table (byte_kinds), eight bytes to a word, and
// gather each kind's bits by one multiply: the compares of unfold_walk.hpp,
// byte by byte in a word, cost it more than the lookups. Its skip over plain
// text needs only the first byte found, which a cheaper compare gives.
#include "isa/portable.hpp"
#include "kernel_base.hpp"
#include "unfold_tables.hpp"
#include "unfold_walk.hpp"

namespace hanfold {
namespace {

struct PortableWindowMasks {
    static constexpr bool takes_plain = false;

    // The masks of the 64 bytes at `p`, of which 67 are readable. Plain text
    // with no group is left to the reader (no stops).
    static WindowMasks of(const unsigned char* p) {
        constexpr std::uint64_t low_bits = Portable::low_bits;
        // Bit n of byte n's `kind`, each byte's bit at bit 8n, as bit n.
        const auto gather = [](std::uint64_t word, unsigned kind) {
            const auto shift = static_cast<unsigned>(std::countr_zero(kind));
            return (((word >> shift) & low_bits) * 0x0102040810204080U) >> 56;
        };
        WindowMasks masks{};
        for (std::size_t n = 0; n < chunk_size; n += 8) {
            std::uint64_t kinds = 0;
            for (std::size_t i = 0; i < 8; ++i)
                kinds |= std::uint64_t{byte_kinds.of[p[n + i]]} << (8 * i);
            const auto add = [&](std::uint64_t& mask, unsigned kind) {
                mask |= gather(kinds, kind) << n;
            };
            add(masks.letters, letter_kind);
            add(masks.vowels, vowel_kind);
            add(masks.highs, high_kind);
            add(masks.backslashes, backslash_kind);
            add(masks.opens, open_kind);
            add(masks.shuts, shut_kind);
            add(masks.closes, close_kind);
            // A "\hg{" at each byte: a zero byte where all four match.
            const std::uint64_t differ =
                (load_8(p + n) ^ ('\\' * low_bits)) | (load_8(p + n + 1) ^ ('h' * low_bits)) |
                (load_8(p + n + 2) ^ ('g' * low_bits)) | (load_8(p + n + 3) ^ ('{' * low_bits));
            masks.groups |= gather(Portable::equal_marks(differ, 0), 0x80) << n;
        }
        return masks;
    }

    static bool put_taken(const unsigned char* p, const TakenGroups& taken, char*& out) {
        return put_taken_syllables(p, taken, out);
    }
};

// The first byte from `p` on that may begin something, as skip_plain finds
// it, sixteen bytes at a time: "[" and "\" (5B, 5C) by the carries of two
// adds, "<" by the borrow test for a zero byte. Either may mark bytes after
// the first it marks (a high byte's add carries into the next), but never
// one before it, and that first is all that is asked.
const unsigned char* skip_plain_portable(const unsigned char* p, const unsigned char* end) {
    constexpr std::uint64_t low_bits = Portable::low_bits;
    constexpr std::uint64_t top_bits = Portable::top_bits;
    const auto marks = [](std::uint64_t word) {
        // Bit 7 of a byte below 80 is set in this sum where the byte is
        // `byte` or more.
        const auto at_least = [word](unsigned byte) {
            return word + low_bits * (0x80U - byte);
        };
        const std::uint64_t differ = word ^ (low_bits * '<');
        const std::uint64_t angles = (differ - low_bits) & ~differ;
        return (word | (at_least('[') & ~at_least(']')) | angles) & top_bits;
    };
    // A cheaper first look: with bits 5 and 6 cleared, "<", "[" and "\" are
    // 1C, 1B and 1C, and so are only ";", "{", "|" and two controls, which
    // the exact marks then pass over.
    const auto may_mark = [](std::uint64_t word) {
        const std::uint64_t folded = word & (low_bits * 0x9FU);
        return word |
               ((folded + low_bits * (0x80U - 0x1BU)) & ~(folded + low_bits * (0x80U - 0x1DU)));
    };
    while (end - p >= 16) {
        const std::uint64_t low = load_8(p);
        const std::uint64_t high = load_8(p + 8);
        if (((may_mark(low) | may_mark(high)) & top_bits) != 0) {
            const std::uint64_t first = marks(low);
            const std::uint64_t second = marks(high);
            if ((first | second) != 0)
                return p + (first != 0 ? std::countr_zero(first) / 8
                                       : 8 + std::countr_zero(second) / 8);
        }
        p += 16;
    }
    while (p < end && !may_begin_something(*p))
        ++p;
    return p;
}

} // namespace

extern const UnfoldPaths portable_unfold_paths = {skip_plain_portable,
                                                  put_group_run<PortableWindowMasks>, nullptr};

} // namespace hanfold
