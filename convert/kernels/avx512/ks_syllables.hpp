// The AVX-512 kernel's syllable path for KS text: a chunk of syllables and
// ASCII written in the vector unit, with no lookup or store per code.
//
// Included by avx512.cpp within its instruction-set region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <string_view>

#include "isa/avx512.hpp"
#include "isa/chunk.hpp"
#include "kernels/kernel.hpp"
#include "kernels/walk_chunks.hpp"
#include "letters.hpp"
#include "slots.hpp"
#include "tarnel_syntax.hpp"
#include "tarnel_writer.hpp"

namespace hanfold {
namespace {

// The numbers of the 16 32-bit lanes.
struct LaneNumbers {
    alignas(64) std::uint32_t lanes[16];
};
inline constexpr LaneNumbers lane_numbers = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};

// The syllable path: a chunk of syllables and ASCII is written in the vector
// unit. Each input byte gets a slot of 4 bytes, in which the bytes it writes
// are marked, so that 16 input bytes' slots fill one register, which one
// compress of its marked bytes packs:
// - an ASCII byte: "}" where it closes the group, the byte, and "\h" where
//   a syllable that opens a group follows;
// - a syllable's lead: "g{" where it opens the group, its initial and its
//   first medial letter;
// - its second byte: the medial's other letters and the final's letters.
// A group's "}" is written by what follows it. Each slot byte comes from a
// table of letter_slots (slots.hpp) by one of two indices of its input byte:
// A (the medial m at a second byte) for slot bytes 0 and 1, B (m at a lead,
// the final f at a second byte) for slot bytes 2 and 3; the initial and the
// ASCII byte are blended in.
inline constexpr unsigned syllable_rows = 25;       // leads B0..C8
inline constexpr unsigned syllable_row_width = 128; // by second byte - 0x80

struct SyllableLayout {
    // By (lead - B0) * 128 + (second - 0x80): byte 0 m, byte 1 the final's
    // index, byte 2 the initial letter.
    alignas(64) std::uint32_t entries[syllable_rows * syllable_row_width];
    alignas(64) unsigned char marks_a[64];   // slot bytes 0 and 1 written, bits 0 and 1, by A
    alignas(64) unsigned char marks_b[64];   // slot bytes 2 and 3 written, bits 2 and 3, by B
    alignas(64) std::uint16_t low_words[32]; // word j: 2 j
};

// The entry of syllable s (scalar - U+AC00) in SyllableLayout's entries.
constexpr std::uint32_t syllable_entry(std::size_t s) {
    const auto [initial, medial, final] = tables::syllable_parts(s);
    return static_cast<std::uint32_t>(medial) |
           static_cast<std::uint32_t>(slot_final_index + final) << 8 |
           static_cast<std::uint32_t>(
               static_cast<unsigned char>(tables::initial_letters[initial][0]))
               << 16;
}

constexpr SyllableLayout make_syllable_layout() {
    SyllableLayout layout{};
    for (unsigned n = 0; n < tables::ks_syllable_count; ++n) {
        const std::size_t s = tables::ks_syllable_scalar(n) - tables::first_syllable;
        const unsigned row = n / tables::ks_byte_count;
        const unsigned second = tables::ks_byte_first + n % tables::ks_byte_count;
        layout.entries[row * syllable_row_width + second - 0x80] = syllable_entry(s);
    }
    for (std::size_t m = 0; m < tables::medial_letters.size(); ++m) {
        const std::string_view text = tables::medial_letters[m];
        layout.marks_a[m] = static_cast<unsigned char>((1U << (text.size() - 1)) - 1);
        layout.marks_b[m] = 0x0C;
    }
    for (std::size_t f = 0; f < tables::final_letters.size(); ++f) {
        const std::string_view text = tables::final_letters[f];
        layout.marks_b[slot_final_index + f] =
            static_cast<unsigned char>(((1U << text.size()) - 1) << 2);
    }
    layout.marks_a[slot_ascii_index] = 0x01;
    layout.marks_b[slot_ascii_index] = 0x0C;
    layout.marks_a[slot_lead_index] = 0x03;
    for (unsigned j = 0; j < 32; ++j)
        layout.low_words[j] = static_cast<std::uint16_t>(2 * j);
    return layout;
}

inline constexpr SyllableLayout syllable_layout = make_syllable_layout();

// What the syllable path did with a chunk.
struct SyllableChunk {
    std::size_t consumed = 0; // 0: the chunk is not syllables and ASCII alone
    char* out = nullptr;
    TarnelWriter writer;
};

// The place in the syllable layout of each 16-bit code of a Hangul row,
// its bytes in load order: (lead - first lead) * row width + second - 0x80.
inline __m512i syllable_places(__m512i codes) {
    return _mm512_sub_epi16(
        _mm512_add_epi16(_mm512_and_si512(_mm512_slli_epi16(codes, 7), _mm512_set1_epi16(0x7F80)),
                         _mm512_srli_epi16(codes, 8)),
        _mm512_set1_epi16(
            static_cast<short>(tables::first_syllable_lead * syllable_row_width + 0x80)));
}

// The masks of a chunk at `in` (which begins a token) for the syllable
// path; `taken` is false where it holds a code that is no syllable. A
// code that the chunk's last byte begins is left to the next chunk.
struct SlotMasks {
    std::uint64_t syllables; // their leads
    std::uint64_t ascii;
    std::uint64_t opens;         // leads that open a group
    std::uint64_t closes_before; // ASCII bytes that close one
    std::uint64_t opens_after;   // ASCII bytes before a lead that opens one
    __mmask32 even;              // word lane j: a lead at byte 2j
    __mmask32 odd;               // or at 2j + 1
    std::size_t end;
    bool taken;
};

inline SlotMasks slot_masks(const unsigned char* in, std::uint64_t high, bool group_open) {
    SlotMasks masks{};
    const std::uint64_t leads = lead_bytes(high);
    const std::uint64_t last_lead = leads >> 63;
    masks.end = chunk_size - last_lead;
    const std::uint64_t inside = ~std::uint64_t{0} >> last_lead;
    const std::uint64_t syllables = syllable_leads<Avx512>(in, leads) & inside;
    masks.taken = (leads & inside) == syllables;
    masks.syllables = syllables;
    masks.ascii = ~high & inside;
    const std::uint64_t before = syllables << 2 | std::uint64_t{group_open};
    masks.opens = syllables & ~before;
    masks.closes_before = masks.ascii & before;
    masks.opens_after = masks.ascii & (syllables >> 1);
    masks.even = static_cast<__mmask32>(_pext_u64(syllables, even_bytes_mask));
    masks.odd = static_cast<__mmask32>(_pext_u64(syllables, odd_bytes_mask));
    return masks;
}

// Whether the group is open after the chunk: its last token is a syllable.
inline bool ends_in_syllable(const SlotMasks& masks) {
    return ((masks.syllables >> (masks.end - 2)) & 1U) != 0;
}

struct EntryHalves {
    __m512i low;
    __m512i high;
};

// The entries of the chunk's syllables: word lane j of the chunk is lane
// j of the first 16 or of the second; any value where it holds no
// syllable. Each entry is a scalar load, its place read back from a
// store of the places and the entries read back as vectors: gathers
// (vpgatherdd) are slow on some CPUs and stall the walk behind them. A
// chunk of fewer than 32 high bytes
// has at most 16 codes, packed into one piece of 16 and spread back by
// two expands.
inline EntryHalves slot_entries(const unsigned char* in, const SlotMasks& masks,
                                std::uint64_t high) {
    const std::uint32_t* const table = syllable_layout.entries;
    const __m512i bytes = _mm512_loadu_si512(in);
    const __m512i codes = _mm512_mask_blend_epi16(masks.odd, bytes, _mm512_loadu_si512(in + 1));
    const __mmask32 lanes = masks.even | masks.odd;
    // The places where no syllable is are 0, inside the table.
    alignas(64) std::uint16_t places[32];
    alignas(64) std::uint32_t entries[32];
    const auto look_up_entries = [&](std::size_t count) {
#pragma GCC unroll 32
        for (std::size_t n = 0; n < count; ++n) {
            std::uint32_t entry;
            std::memcpy(&entry, table + places[n], sizeof entry);
            // Kept scalar: the compiler would make the loop a gather.
            asm("" : "+r"(entry));
            entries[n] = entry;
        }
    };
    if (Avx512::count_bits(high) < 32) {
        _mm512_store_si512(places, _mm512_maskz_compress_epi16(lanes, syllable_places(codes)));
        look_up_entries(16);
        const __m512i packed = _mm512_load_si512(entries);
        const auto low_lanes = static_cast<__mmask16>(lanes);
        const __m512i rest = _mm512_maskz_permutexvar_epi32(
            0xFFFF,
            _mm512_add_epi32(_mm512_load_si512(lane_numbers.lanes),
                             _mm512_set1_epi32(__builtin_popcount(low_lanes))),
            packed);
        return {_mm512_maskz_expand_epi32(low_lanes, packed),
                _mm512_maskz_expand_epi32(static_cast<__mmask16>(lanes >> 16), rest)};
    }
    _mm512_store_si512(places, _mm512_maskz_mov_epi16(lanes, syllable_places(codes)));
    look_up_entries(32);
    return {_mm512_load_si512(entries), _mm512_load_si512(entries + 16)};
}

// The chunk's slots, packed and written: four rounds of 16 input bytes,
// each one compress into a register and one store. Writes up to 64
// bytes past its output.
inline char* put_slots(const unsigned char* in, char* out, const SlotMasks& masks,
                       const EntryHalves& entries) {
    const SyllableLayout& layout = syllable_layout;
    const LetterSlots& letters = letter_slots;
    const std::uint64_t syllables = masks.syllables;
    const std::uint64_t ascii = masks.ascii;
    const __m512i bytes = _mm512_loadu_si512(in);
    const __m512i low_words = _mm512_load_si512(layout.low_words);
    const __m512i index_words = _mm512_permutex2var_epi16(entries.low, low_words, entries.high);
    const __m512i letter_words = _mm512_permutex2var_epi16(
        entries.low, _mm512_add_epi16(low_words, _mm512_set1_epi16(1)), entries.high);
    // Each code's two words back at its bytes: a code at an odd place a
    // byte later.
    const __m512i previous_byte = _mm512_load_si512(letters.byte_before);
    const auto at_bytes = [&](__m512i words) {
        return _mm512_or_si512(
            _mm512_maskz_mov_epi16(masks.even, words),
            _mm512_maskz_permutexvar_epi8(~std::uint64_t{1}, previous_byte,
                                          _mm512_maskz_mov_epi16(masks.odd, words)));
    };
    const __m512i indices = at_bytes(index_words);
    const __m512i ascii_index = _mm512_set1_epi8(static_cast<char>(slot_ascii_index));
    const __m512i index_b = _mm512_mask_mov_epi8(indices, ascii, ascii_index);
    __m512i index_a = _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, previous_byte, indices);
    index_a = _mm512_mask_mov_epi8(index_a, ascii, ascii_index);
    index_a = _mm512_mask_mov_epi8(index_a, syllables,
                                   _mm512_set1_epi8(static_cast<char>(slot_lead_index)));
    const __m512i slot0 = look_up(index_a, letters.medial_second);
    const __m512i slot1 =
        _mm512_mask_blend_epi8(ascii, look_up(index_a, letters.medial_third), bytes);
    const __m512i slot2 = _mm512_mask_blend_epi8(
        syllables, look_up(index_b, letters.initial_or_final_first), at_bytes(letter_words));
    const __m512i slot3 = look_up(index_b, letters.medial_first_or_final_second);
    const std::uint64_t seconds = syllables << 1;
    const __m512i marks =
        _mm512_ternarylogic_epi32(_mm512_maskz_mov_epi8(seconds | masks.opens | masks.closes_before,
                                                        look_up(index_a, layout.marks_a)),
                                  _mm512_maskz_mov_epi8(seconds | syllables | masks.opens_after,
                                                        look_up(index_b, layout.marks_b)),
                                  _mm512_maskz_set1_epi8(ascii, 2), 0xFE);
    // A group that the chunk's first syllable opens begins before it.
    std::memcpy(out, tarnel::group_start.data(), 2);
    out += 2 * (masks.opens & 1U);
    return put_marked_slots(out, marks, slot0, slot1, slot2, slot3);
}

// A chunk at `in` (which begins a token) of syllables and ASCII bytes,
// written with no lookup or store per code, and the chunks of that kind
// after it while `room`, the bytes from `in`, leaves the walk's margin
// after them: each chunk's entries are read before the chunk before it
// is stored, so that their loads wait for no store. Writes up to 64
// bytes past its output.
inline SyllableChunk syllable_chunk(const unsigned char* in, char* out, TarnelWriter writer,
                                    std::uint64_t high, std::size_t room) {
    // A chunk of ASCII alone is one copy, which closes an open group.
    if (high == 0) {
        out = writer.put_group_end(out);
        _mm512_storeu_si512(out, _mm512_loadu_si512(in));
        return {chunk_size, out + chunk_size, writer};
    }
    // A chunk of codes alone has faster paths.
    if (high == ~std::uint64_t{0})
        return {0, out, writer};
    SlotMasks masks = slot_masks(in, high, writer.group_open());
    if (!masks.taken)
        return {0, out, writer};
    EntryHalves entries = slot_entries(in, masks, high);
    std::size_t at = 0;
    for (;;) {
        const std::size_t next_at = at + masks.end;
        if (room - next_at < ks_kernel_margin)
            break;
        const std::uint64_t next_high = Avx512::high_bit_mask(in + next_at);
        if (next_high == ~std::uint64_t{0})
            break;
        const SlotMasks next = slot_masks(in + next_at, next_high, ends_in_syllable(masks));
        if (!next.taken)
            break;
        const EntryHalves next_entries = slot_entries(in + next_at, next, next_high);
        out = put_slots(in + at, out, masks, entries);
        at = next_at;
        masks = next;
        entries = next_entries;
    }
    out = put_slots(in + at, out, masks, entries);
    writer.set_group_open(ends_in_syllable(masks));
    return {at + masks.end, out, writer};
}

} // namespace
} // namespace hanfold
