// The sizes that the kernels' walks are built around: where they switch
// between walks, and the AVX-512 kernel's segment. Plain constants, for the
// walks and for the tests and fuzzing that follow them when they change.
#pragma once

#include <cstddef>

#include "isa/chunk.hpp"
#include "kernel.hpp"

namespace hanfold {

// From this many high bytes in a KS chunk on (20 codes and 24 ASCII bytes),
// the token walk is the faster.
inline constexpr int dense_chunk_high_bytes = 40;

// From this many high bytes in a UTF-8 chunk on (about 15 three-byte
// characters and 20 ASCII bytes), the character walk is faster than the walk
// lead by lead. It counts the bytes of UTF-8 sequences, not the KS walk's
// two-byte codes, so it is a threshold of its own.
inline constexpr int dense_character_chunk_high_bytes = 44;

// A segment of the AVX-512 kernel's KS walk: 16 chunks walked over one list
// of their codes.
inline constexpr std::size_t segment_chunks = 16;
inline constexpr std::size_t segment_size = segment_chunks * chunk_size;

// From this many syllables in a UTF-8 chunk on, the AVX-512 kernel's
// syllable path takes it.
inline constexpr int utf8_vector_chunk_syllables = 2;

} // namespace hanfold
