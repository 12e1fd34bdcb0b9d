// SPDX-License-Identifier: MIT
// hanunfold's paths from an instruction set's chunk primitives, written once:
// the skip over plain text, and the masks of a window of 64 bytes that the
// runs of groups (tarnel_groups.hpp) read. unfold_entries.cpp and
// avx2_unfold.cpp instantiate them as unfold_paths_of<Isa>; a kernel with
// wider tricks of its own gives its own masks to put_group_run.
//
// Included within a kernel's instruction-set region: what is defined here is
// built for that instruction set alone. Include unfold_tables.hpp before the
// region, as kernel_base.hpp is.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "isa/chunk.hpp"
#include "tarnel_groups.hpp"
#include "unfold_paths.hpp"

namespace hanfold {
namespace {

// A byte that may begin something: a pair's lead, "\\", "[" or "<".
constexpr bool may_begin_something(unsigned byte) {
    return byte >= 0x80 || byte == '\\' || byte == '[' || byte == '<';
}

// A lane at a time: most plain text between two constructs is short.
template <typename Isa>
const unsigned char* skip_plain(const unsigned char* p, const unsigned char* end) {
    while (end - p >= static_cast<std::ptrdiff_t>(Isa::lane_size)) {
        const typename Isa::Lane bytes = Isa::load_lane(p);
        const std::uint64_t found =
            Isa::marks_bits(Isa::high_marks(bytes) | Isa::equal_marks(bytes, '\\') |
                            Isa::equal_marks(bytes, '[') | Isa::equal_marks(bytes, '<'));
        if (found != 0)
            return p + std::countr_zero(found);
        p += Isa::lane_size;
    }
    while (p < end && !may_begin_something(*p))
        ++p;
    return p;
}

// The masks of the 64 bytes at `p`, of which 67 are readable, a lane at a
// time. Plain text with no group is left to the reader (no stops).
template <typename Isa>
struct IsaWindowMasks {
    static constexpr bool takes_plain = false;

    static WindowMasks of(const unsigned char* p) {
        WindowMasks masks{};
        for (std::size_t n = 0; n < chunk_size; n += Isa::lane_size) {
            const typename Isa::Lane bytes = Isa::load_lane(p + n);
            const auto is = [bytes](unsigned char byte) {
                return Isa::equal_marks(bytes, byte);
            };
            const auto next_is = [p, n](std::size_t from, unsigned char byte) {
                return Isa::equal_marks(Isa::load_lane(p + n + from), byte);
            };
            const auto backslashes = is('\\');
            const auto add = [n](std::uint64_t& mask, typename Isa::Marks marks) {
                mask |= Isa::marks_bits(marks) << n;
            };
            add(masks.letters,
                Isa::range_marks(bytes, 'a', 'z') | Isa::range_marks(bytes, 'A', 'Z') | is('\''));
            add(masks.vowels, is('a') | is('e') | is('i') | is('o') | is('u') | is('y'));
            add(masks.highs, Isa::high_marks(bytes));
            add(masks.backslashes, backslashes);
            add(masks.opens, is('[') | is('<'));
            add(masks.shuts, is(']') | is('>'));
            add(masks.groups, backslashes & next_is(1, 'h') & next_is(2, 'g') & next_is(3, '{'));
            add(masks.closes, is('}'));
        }
        return masks;
    }

    static bool put_taken(const unsigned char* p, const TakenGroups& taken, char*& out) {
        return put_taken_syllables(p, taken, out);
    }
};

// The paths of a kernel that adds none of its own.
template <typename Isa>
constexpr UnfoldPaths unfold_paths_of = {skip_plain<Isa>, put_group_run<IsaWindowMasks<Isa>>,
                                         nullptr};

} // namespace
} // namespace hanfold
