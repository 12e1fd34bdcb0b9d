// The AVX-512 kernel's path for a chunk of UTF-8 syllables and ASCII: no
// lookup or store per character, and no branch on the text. Each input byte
// gets a slot of 4 bytes, in which the bytes it writes are marked:
//
//   a syllable's lead   "\hg{" where it opens a group;
//   its second byte     its initial letter and its medial's one to three;
//   its third byte      its final's none to two letters, and "}" where the
//                       group closes after it;
//   an ASCII byte       itself.
//
// A syllable's letter indices come from its number by arithmetic, its
// letters from tables held in registers (vpermb), and the slots of 16 input
// bytes fill one register, which one compress into a register packs for one
// plain store: Zen 4 runs the compress that stores to memory far slower.
//
// Included by avx512.cpp within its instruction-set region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <immintrin.h>
#include <string_view>

#include "isa/avx512.hpp"
#include "isa/chunk.hpp"
#include "isa/chunk_ops.hpp"
#include "kernels/walk_sizes.hpp"
#include "letters.hpp"
#include "slots.hpp"
#include "tarnel_syntax.hpp"
#include "tarnel_writer.hpp"

namespace hanfold {
namespace {

// What the UTF-8 syllable path did with a chunk.
struct Utf8SyllableChunk {
    std::size_t consumed = 0; // 0: left to the walks
    char* out = nullptr;
    TarnelWriter writer;
    bool takes_final = false; // the last character is a syllable without a final
};

// The marks of the path's slots, by `other` (below): the slot bytes that
// each input byte writes, bit k for byte k. The letters come from
// letter_slots (slots.hpp), indexed per input byte by one of two values:
// `first`, the initial i at a second byte and the final f at a third, for
// slot byte 0; `other`, the medial m at a second byte and f at a third, for
// slot bytes 1 to 3. A lead takes slot_lead_index in both, an ASCII byte
// slot_ascii_index in `other`.
struct Utf8SlotMarks {
    alignas(64) unsigned char marks[64];
};

constexpr Utf8SlotMarks make_utf8_slot_marks() {
    Utf8SlotMarks layout{};
    for (std::size_t m = 0; m < tables::medial_letters.size(); ++m) {
        // The initial in slot byte 0, the medial's letters after it.
        layout.marks[m] = static_cast<unsigned char>((2U << tables::medial_letters[m].size()) - 1);
    }
    for (std::size_t f = 0; f < tables::final_letters.size(); ++f)
        layout.marks[slot_final_index + f] =
            static_cast<unsigned char>((1U << tables::final_letters[f].size()) - 1);
    layout.marks[slot_lead_index] = 0x0F;
    layout.marks[slot_ascii_index] = 0x01;
    return layout;
}

inline constexpr Utf8SlotMarks utf8_slot_marks = make_utf8_slot_marks();

// A well-formed chunk of UTF-8 at `in` (which begins a character) of
// syllables and ASCII bytes, at least utf8_vector_chunk_syllables
// syllables, written; any other is left (consumed 0). A sequence that the
// chunk's byte 62 or 63 begins is left to the next chunk. The last syllable
// of the chunk leaves the group open: the writer closes it before what
// follows. Reads 3 bytes past the chunk and writes up to 64 past its output.
inline Utf8SyllableChunk utf8_syllable_chunk(const unsigned char* in, char* out,
                                             TarnelWriter writer, const Utf8Classes& classes) {
    const bool group_open = writer.group_open();
    const std::uint64_t leads = classes.lead3;
    // Leads are 3 apart: at most one of bytes 62 and 63 is one.
    const std::size_t end = chunk_size - ((leads >> 62) & 1U) * 2 - (leads >> 63);
    const std::uint64_t inside = ~std::uint64_t{0} >> (chunk_size - end);
    const std::uint64_t syllables = leads & inside;
    if (Avx512::count_bits(syllables) < utf8_vector_chunk_syllables)
        return {0, out, writer, false};
    // Word lane j holds the sequence at byte 2j or 2j + 1 (no two share a
    // lane): its first two bytes, and its third in the low byte of a second
    // word.
    const auto even = static_cast<__mmask32>(_pext_u64(syllables, even_bytes_mask));
    const auto odd = static_cast<__mmask32>(_pext_u64(syllables, odd_bytes_mask));
    const __m512i bytes = _mm512_loadu_si512(in);
    const __m512i first = _mm512_mask_blend_epi16(odd, bytes, _mm512_loadu_si512(in + 1));
    const __m512i third =
        _mm512_mask_blend_epi16(odd, _mm512_loadu_si512(in + 2), _mm512_loadu_si512(in + 3));
    // The lead's low 4 bits from bit 12 on, the second byte's 6 from bit 6 on
    // (a shift of the pair by 2), the third's 6 below them.
    const __m512i upper = _mm512_ternarylogic_epi32(
        _mm512_srli_epi16(first, 2), _mm512_set1_epi16(0x0FC0), _mm512_slli_epi16(first, 12), 0xEA);
    const __m512i scalars =
        _mm512_ternarylogic_epi32(third, _mm512_set1_epi16(0x3F), upper, 0xEA); // a & b | c
    const __m512i numbers =
        _mm512_sub_epi16(scalars, _mm512_set1_epi16(static_cast<short>(tables::first_syllable)));
    const __mmask32 lanes = even | odd;
    if (_mm512_mask_cmplt_epu16_mask(
            lanes, numbers, _mm512_set1_epi16(static_cast<short>(tables::syllable_count))) != lanes)
        return {0, out, writer, false};
    // s / 28 as (s / 4) / 7, exact below 11,172 with 16-bit multipliers; the
    // final, medial and initial by it.
    const __m512i tail_count = _mm512_set1_epi16(static_cast<short>(tables::final_letters.size()));
    const __m512i medial_count =
        _mm512_set1_epi16(static_cast<short>(tables::medial_letters.size()));
    const __m512i by_final =
        _mm512_mulhi_epu16(_mm512_srli_epi16(numbers, 2), _mm512_set1_epi16(9363));
    const __m512i finals = _mm512_sub_epi16(numbers, _mm512_mullo_epi16(by_final, tail_count));
    const __m512i initials = _mm512_mulhi_epu16(by_final, _mm512_set1_epi16(3121));
    const __m512i medials = _mm512_sub_epi16(by_final, _mm512_mullo_epi16(initials, medial_count));
    // The two indices of a syllable's second byte (low) and third (high).
    const __m512i final_indices = _mm512_slli_epi16(
        _mm512_add_epi16(finals, _mm512_set1_epi16(static_cast<short>(slot_final_index))), 8);
    const __m512i first_words = _mm512_or_si512(initials, final_indices);
    const __m512i other_words = _mm512_or_si512(medials, final_indices);
    // Back at the bytes after each lead: a lead at byte 2j writes bytes 2j + 1
    // and 2j + 2 of the lane's pair, one at 2j + 1 bytes 2j + 2 and 2j + 3.
    const LetterSlots& letters = letter_slots;
    const __m512i before = _mm512_load_si512(letters.byte_before);
    const __m512i two_before = _mm512_load_si512(letters.two_bytes_before);
    const auto after_leads = [&](__m512i words) {
        return _mm512_or_si512(permute_bytes(before, _mm512_maskz_mov_epi16(even, words)),
                               permute_bytes(two_before, _mm512_maskz_mov_epi16(odd, words)));
    };
    const __m512i lead_index = _mm512_set1_epi8(static_cast<char>(slot_lead_index));
    const __m512i first_index =
        _mm512_mask_mov_epi8(after_leads(first_words), syllables, lead_index);
    __m512i other_index = _mm512_mask_mov_epi8(after_leads(other_words), syllables, lead_index);
    const std::uint64_t ascii = ~classes.high & inside;
    other_index = _mm512_mask_mov_epi8(other_index, ascii,
                                       _mm512_set1_epi8(static_cast<char>(slot_ascii_index)));

    // The last character is a syllable where one ends at the chunk's end.
    const std::size_t last_place = end - 3;
    const bool ends_in_syllable = ((syllables >> last_place) & 1U) != 0;
    const std::uint64_t opens = syllables & ~(syllables << 3 | std::uint64_t{group_open});
    const std::uint64_t closes =
        syllables & ~(syllables >> 3) & ~(std::uint64_t{ends_in_syllable} << last_place);
    __m512i marks = look_up(other_index, utf8_slot_marks.marks);
    marks = _mm512_maskz_mov_epi8(inside & ~(syllables & ~opens), marks);
    marks =
        _mm512_mask_mov_epi8(marks, closes << 2, _mm512_or_si512(marks, _mm512_set1_epi8(0x04)));

    const __m512i slot0 =
        _mm512_mask_blend_epi8(ascii, look_up(first_index, letters.initial_or_final_first), bytes);
    const __m512i slot1 = look_up(other_index, letters.medial_first_or_final_second);
    const __m512i slot2 = look_up(other_index, letters.medial_second);
    const __m512i slot3 = look_up(other_index, letters.medial_third);

    // An open group closes before ASCII at the chunk's start.
    *out = tarnel::group_end;
    out += static_cast<std::size_t>(group_open) & ~syllables & 1U;
    out = put_marked_slots(out, marks, slot0, slot1, slot2, slot3);
    // Without a branch, which the catalogs would mispredict: whatever the
    // last character, its bytes are read, and the answer counts for a
    // syllable alone.
    const std::size_t number = three_byte_scalar<Avx512>(in + last_place) - tables::first_syllable;
    bool takes_final = tables::syllable_parts(number).final == 0;
    takes_final = takes_final & ends_in_syllable;
    writer.set_group_open(ends_in_syllable);
    return {end, out, writer, takes_final};
}

} // namespace
} // namespace hanfold
