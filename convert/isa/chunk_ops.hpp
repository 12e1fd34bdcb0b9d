// The chunk primitives that an instruction set gives the walks, as a concept
// (InstructionSet), and what the walks build from them, written once: the
// run copies and the UTF-8 byte classes and scalars of a chunk. The structs
// of portable.hpp, sse2.hpp, avx2.hpp, avx512.hpp and neon.hpp are its
// instruction sets.
//
// Included, like the walks, within a kernel's instruction-set region: what is
// defined here is built for that instruction set alone.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "chunk.hpp"

namespace hanfold {

// An instruction set's chunk primitives:
//   copy_width, least_copy, copy_piece(out, from): a run copy is made of
//       stores of copy_width bytes, least_copy of them whatever its count (a
//       loop's exit would be mispredicted between runs of 0, 1 and more);
//   high_bit_mask(p): bit n set where byte n of the 64 at p is 0x80 or more;
//   bytes_in_range(p, lowest, highest): where it is from lowest to highest;
//   all_pairs_in_range(p, first, second): whether each pair of the 64 bytes
//       has its first byte in `first` and its second in `second`;
//   count_bits(mask): the bits set;
//   bit_extract, and where it is true extract_bits(word, mask): the bits of
//       `word` under `mask`, packed from bit 0.
template <typename T>
concept InstructionSet = requires(char* out, const unsigned char* p, unsigned byte, ByteRange range,
                                  std::uint64_t mask) {
    { T::copy_width } -> std::convertible_to<std::size_t>;
    { T::least_copy } -> std::convertible_to<std::size_t>;
    T::copy_piece(out, p);
    { T::high_bit_mask(p) } -> std::same_as<std::uint64_t>;
    { T::bytes_in_range(p, byte, byte) } -> std::same_as<std::uint64_t>;
    { T::all_pairs_in_range(p, range, range) } -> std::same_as<bool>;
    { T::count_bits(mask) } -> std::same_as<int>;
    { T::bit_extract } -> std::convertible_to<bool>;
}
&&(!T::bit_extract ||
   requires(std::uint32_t word) {
       { T::extract_bits(word, word) } -> std::same_as<std::uint32_t>;
   }) &&
    T::least_copy % T::copy_width == 0;

namespace {

// An ASCII run of up to a chunk: `from` must have the count rounded up to
// copy_width, and at least least_copy, bytes readable, and `out` room for as
// many.
template <InstructionSet Isa>
void copy_ascii(char* out, const unsigned char* from, std::size_t count) {
    if constexpr (Isa::copy_width >= chunk_size) {
        Isa::copy_piece(out, from);
    } else {
        for (std::size_t done = 0; done < Isa::least_copy; done += Isa::copy_width)
            Isa::copy_piece(out + done, from + done);
        for (std::size_t done = Isa::least_copy; done < count; done += Isa::copy_width)
            Isa::copy_piece(out + done, from + done);
    }
}

// An ASCII run of any length: a chunk whatever the count, then more.
template <InstructionSet Isa>
char* copy_run(char* out, const unsigned char* from, std::size_t count) {
    copy_ascii<Isa>(out, from, chunk_size);
    for (std::size_t done = chunk_size; done < count; done += chunk_size)
        copy_ascii<Isa>(out + done, from + done, chunk_size);
    return out + count;
}

// UTF-8's byte classes of the 64 bytes at p.
// Inlined whatever the compiler's count: a call would return the masks
// through memory, once a chunk.
template <InstructionSet Isa>
[[gnu::always_inline]] inline Utf8Classes utf8_classes(const unsigned char* p) {
    return {Isa::high_bit_mask(p), Isa::bytes_in_range(p, 0x80, 0xBF),
            Isa::bytes_in_range(p, 0xE1, 0xEF)};
}

// The scalar of the three-byte sequence at q, whose next byte is readable
// too: with a bit extract, its bits gathered from the sequence as one
// big-endian word (the lead's 4 and each continuation byte's 6).
template <InstructionSet Isa>
[[gnu::always_inline]] inline char32_t three_byte_scalar(const unsigned char* q) {
    if constexpr (Isa::bit_extract) {
        std::uint32_t word;
        std::memcpy(&word, q, sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap32(word);
        return Isa::extract_bits(word, 0x0F3F3F00U);
    } else {
        return (q[0] & 0x0FU) << 12 | (q[1] & 0x3FU) << 6 | (q[2] & 0x3FU);
    }
}

// For each of the 64 bytes at p, the scalar of a three-byte sequence that
// would begin there, or the byte itself when it is ASCII: the bytes at p + 64
// and p + 65 are read too. A plain loop, which the compiler widens to the
// vectors of the region's instruction set.
inline void utf8_scalars(const unsigned char* p, std::uint16_t (&scalars)[chunk_size]) {
    for (std::size_t n = 0; n < chunk_size; ++n) {
        // In 16 bits throughout, as the vectors hold them: the ASCII byte is
        // kept where its top bit, spread over the word, is clear.
        const std::uint16_t b0 = p[n];
        const auto decoded = static_cast<std::uint16_t>(
            (b0 & 0x0FU) << 12 | (p[n + 1] & 0x3FU) << 6 | (p[n + 2] & 0x3FU));
        const auto wide = static_cast<std::uint16_t>(-static_cast<std::uint16_t>(b0 >> 7));
        scalars[n] = static_cast<std::uint16_t>((decoded & wide) | (b0 & ~wide));
    }
}

// The primitives and what is built from them, for the tests.
template <InstructionSet Isa>
constexpr ChunkProbes chunk_probes = {
    Isa::high_bit_mask, Isa::bytes_in_range, Isa::all_pairs_in_range,
    Isa::count_bits,    copy_ascii<Isa>,     utf8_classes<Isa>,
    utf8_scalars};

} // namespace
} // namespace hanfold
