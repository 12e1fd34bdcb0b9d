// The AVX-512 kernel (F, BW, VBMI and VBMI2): the mask of a chunk in one
// compare, any ASCII run of a chunk in one 64-byte copy, the list of a
// chunk's codes for the segment walk packed in one compress per half chunk,
// a chunk of 32 Hanja codes in a few vector steps: their markers are
// spelled out in the vector unit, and a chunk of syllables and ASCII in
// slots of 4 bytes an input byte, packed by four compresses.
#include "kernel_base.hpp"

#if defined(HANFOLD_ISA_X86_64)
#include <cstring>
#include <immintrin.h>

namespace hanfold {
namespace {

// The compiler's CPU test also asks whether the system saves the vector
// registers that the kernel uses.
bool has_avx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vbmi2");
}

} // namespace
} // namespace hanfold

HANFOLD_TARGET_BEGIN("avx512f,avx512bw,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")
#include "avx2_syllables.hpp"
#include "avx512_utf8.hpp"
#include "isa/avx512.hpp"
#include "walk_chunks.hpp"
#include "walk_utf8.hpp"

namespace hanfold {
namespace {

// Where each byte of four 64-byte pieces of markers, [0xhhhh] for eight codes
// each, comes from: 0..63 the high hex digit of an input byte, 64..127 its
// low one. The brackets and "0x" come from the template.
struct MarkerLayout {
    alignas(64) unsigned char from[4][64];
    alignas(64) unsigned char template_bytes[64];
    alignas(64) char digits[64]; // the hex digits in each 16-byte lane
};

constexpr MarkerLayout make_marker_layout() {
    MarkerLayout layout{};
    for (std::size_t piece = 0; piece < 4; ++piece) {
        for (std::size_t code = 0; code < 8; ++code) {
            const std::size_t lead = 16 * piece + 2 * code;
            unsigned char* const marker = layout.from[piece] + 8 * code;
            marker[3] = static_cast<unsigned char>(lead);
            marker[4] = static_cast<unsigned char>(64 + lead);
            marker[5] = static_cast<unsigned char>(lead + 1);
            marker[6] = static_cast<unsigned char>(64 + lead + 1);
        }
    }
    for (std::size_t n = 0; n < 64; ++n)
        layout.digits[n] = tarnel::lower_hex_digits[n % 16];
    static_assert(tarnel::code_marker_size == 8);
    for (std::size_t code = 0; code < 8; ++code) {
        unsigned char* const marker = layout.template_bytes + 8 * code;
        for (std::size_t n = 0; n < tarnel::code_marker_start.size(); ++n)
            marker[n] = static_cast<unsigned char>(tarnel::code_marker_start[n]);
        marker[7] = tarnel::marker_end;
    }
    return layout;
}

constexpr MarkerLayout marker_layout = make_marker_layout();
// The places 0..31 of a half chunk, as the entries of a code list hold them.
struct EntryPlaces {
    alignas(64) std::uint16_t places[32];
};
constexpr EntryPlaces make_entry_places() {
    EntryPlaces entry{};
    for (unsigned place = 0; place < 32; ++place)
        entry.places[place] = static_cast<std::uint16_t>(place << entry_place_shift);
    return entry;
}
constexpr EntryPlaces entry_places = make_entry_places();

// The numbers of the 16 32-bit lanes.
struct LaneNumbers {
    alignas(64) std::uint32_t lanes[16];
};
constexpr LaneNumbers lane_numbers = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};

constexpr std::uint64_t template_places = 0x8787878787878787U; // bytes 0, 1, 2 and 7 of eight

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
// 64-byte table by one of two indices of its input byte: A (the medial m at
// a second byte) for slot bytes 0 and 1, B (m at a lead, 21 + the final f at
// a second byte) for slot bytes 2 and 3; the initial and the ASCII byte are
// blended in.
inline constexpr unsigned medial_count = 21;
inline constexpr unsigned final_base = medial_count; // 21 + f: 21..48
inline constexpr unsigned slot_ascii_index = 62;
inline constexpr unsigned slot_lead_index = 63;
inline constexpr unsigned syllable_rows = 25;       // leads B0..C8
inline constexpr unsigned syllable_row_width = 128; // by second byte - 0x80

struct SyllableLayout {
    // By (lead - B0) * 128 + (second - 0x80): byte 0 m, byte 1 21 + f, byte 2
    // the initial letter.
    alignas(64) std::uint32_t entries[syllable_rows * syllable_row_width];
    alignas(64) char slot0[64];                  // by A
    alignas(64) char slot1[64];                  // by A
    alignas(64) char slot2[64];                  // by B
    alignas(64) char slot3[64];                  // by B
    alignas(64) unsigned char marks_a[64];       // slot bytes 0 and 1 written, bits 0 and 1, by A
    alignas(64) unsigned char marks_b[64];       // slot bytes 2 and 3 written, bits 2 and 3, by B
    alignas(64) unsigned char previous_byte[64]; // byte j: j - 1
    alignas(64) std::uint16_t low_words[32];     // word j: 2 j
};

// The entry of syllable s (scalar - U+AC00) in SyllableLayout's entries.
constexpr std::uint32_t syllable_entry(std::size_t s) {
    const auto [initial, medial, final] = tables::syllable_parts(s);
    return static_cast<std::uint32_t>(medial) |
           static_cast<std::uint32_t>(final_base + final) << 8 |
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
    for (std::size_t m = 0; m < medial_count; ++m) {
        const std::string_view text = tables::medial_letters[m];
        layout.slot3[m] = text[0];
        if (text.size() > 1)
            layout.slot0[m] = text[1];
        if (text.size() > 2)
            layout.slot1[m] = text[2];
        layout.marks_a[m] = static_cast<unsigned char>((1U << (text.size() - 1)) - 1);
        layout.marks_b[m] = 0x0C;
    }
    for (std::size_t f = 0; f < tables::final_letters.size(); ++f) {
        const std::string_view text = tables::final_letters[f];
        if (!text.empty())
            layout.slot2[final_base + f] = text[0];
        if (text.size() > 1)
            layout.slot3[final_base + f] = text[1];
        layout.marks_b[final_base + f] = static_cast<unsigned char>(((1U << text.size()) - 1) << 2);
    }
    layout.slot0[slot_ascii_index] = tarnel::group_end;
    layout.slot2[slot_ascii_index] = tarnel::group_start[0];
    layout.slot3[slot_ascii_index] = tarnel::group_start[1];
    layout.marks_a[slot_ascii_index] = 0x01;
    layout.marks_b[slot_ascii_index] = 0x0C;
    layout.slot0[slot_lead_index] = tarnel::group_start[2];
    layout.slot1[slot_lead_index] = tarnel::group_start[3];
    layout.marks_a[slot_lead_index] = 0x03;
    for (unsigned j = 0; j < 64; ++j)
        layout.previous_byte[j] = static_cast<unsigned char>((j + 63) % 64);
    for (unsigned j = 0; j < 32; ++j)
        layout.low_words[j] = static_cast<std::uint16_t>(2 * j);
    return layout;
}

constexpr SyllableLayout syllable_layout = make_syllable_layout();
static_assert(final_base + 28 <= slot_ascii_index);

// What the syllable path did with a chunk.
struct SyllableChunk {
    std::size_t consumed; // 0: the chunk is not syllables and ASCII alone
    char* out;
    TarnelWriter writer;
};

struct Avx512Kernel : Avx512, BaselinePaths {
    static constexpr bool code_range_tests = true;
    static constexpr bool syllable_run_texts = true;
    static constexpr bool hanja_spelling = true;
    static constexpr bool segment_walk = true;
    static constexpr bool syllable_path = true;
    static constexpr bool sparse_scalars = true;
    static constexpr bool utf8_syllable_path = true;

    // The entries of a chunk's codes, packed by the mask of their leads: the
    // place (base + the lead's place in the chunk) with the bits of `forms`,
    // `closing` and `syllables` at that place. Writes 64 bytes, returns the
    // count.
    static std::size_t put_code_entries(std::uint16_t* entries, std::uint64_t leads,
                                        std::uint64_t forms, std::uint64_t closing,
                                        std::uint64_t syllables, unsigned base) {
        const __m512i form_bit = _mm512_set1_epi16(entry_form_bit);
        const __m512i closes_bit = _mm512_set1_epi16(entry_closes_bit);
        const __m512i syllable_bit = _mm512_set1_epi16(entry_syllable_bit);
        std::size_t count = 0;
        for (unsigned half = 0; half < 2; ++half) {
            const auto bits = [half](std::uint64_t mask) {
                return static_cast<__mmask32>(mask >> (32 * half));
            };
            const auto first = static_cast<short>((base + 32 * half) << entry_place_shift);
            __m512i entry =
                _mm512_add_epi16(_mm512_load_si512(entry_places.places), _mm512_set1_epi16(first));
            entry = _mm512_mask_add_epi16(entry, bits(forms), entry, form_bit);
            entry = _mm512_mask_add_epi16(entry, bits(closing), entry, closes_bit);
            entry = _mm512_mask_add_epi16(entry, bits(syllables), entry, syllable_bit);
            _mm512_storeu_si512(entries + count, _mm512_maskz_compress_epi16(bits(leads), entry));
            count += static_cast<std::size_t>(__builtin_popcount(bits(leads)));
        }
        return count;
    }

    // The place in the syllable layout of each 16-bit code of a Hangul row,
    // its bytes in load order: (lead - first lead) * row width + second - 0x80.
    static __m512i syllable_places(__m512i codes) {
        return _mm512_sub_epi16(_mm512_add_epi16(_mm512_and_si512(_mm512_slli_epi16(codes, 7),
                                                                  _mm512_set1_epi16(0x7F80)),
                                                 _mm512_srli_epi16(codes, 8)),
                                _mm512_set1_epi16(static_cast<short>(
                                    tables::first_syllable_lead * syllable_row_width + 0x80)));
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

    static SlotMasks slot_masks(const unsigned char* in, std::uint64_t high, bool group_open) {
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
        masks.even = static_cast<__mmask32>(_pext_u64(syllables, 0x5555555555555555U));
        masks.odd = static_cast<__mmask32>(_pext_u64(syllables, 0xAAAAAAAAAAAAAAAAU));
        return masks;
    }

    // Whether the group is open after the chunk: its last token is a syllable.
    static bool ends_in_syllable(const SlotMasks& masks) {
        return ((masks.syllables >> (masks.end - 2)) & 1U) != 0;
    }

    struct EntryHalves {
        __m512i low;
        __m512i high;
    };

    // The entries of the chunk's syllables: word lane j of the chunk is lane
    // j of the first 16 or of the second; any value where it holds no
    // syllable. Each entry is a scalar load, its place read back from a
    // store of the places and the entries read back as vectors: on Zen 5 as
    // fast as 16-lane gathers (vpgatherdd), which are slower on Intel and Zen
    // 4 and stall the walk behind them. A chunk of fewer than 32 high bytes
    // has at most 16 codes, packed into one piece of 16 and spread back by
    // two expands.
    static EntryHalves slot_entries(const unsigned char* in, const SlotMasks& masks,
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
        if (count_bits(high) < 32) {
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

    // The bytes of a 64-byte table at `places`.
    static __m512i look_up(__m512i places, const void* table) {
        return permute_bytes(places, _mm512_load_si512(table));
    }

    // The chunk's slots, packed and written: four rounds of 16 input bytes,
    // each one compress into a register and one store. Writes up to 64
    // bytes past its output.
    static char* put_slots(const unsigned char* in, char* out, const SlotMasks& masks,
                           const EntryHalves& entries) {
        const SyllableLayout& layout = syllable_layout;
        const std::uint64_t syllables = masks.syllables;
        const std::uint64_t ascii = masks.ascii;
        const __m512i bytes = _mm512_loadu_si512(in);
        const __m512i low_words = _mm512_load_si512(layout.low_words);
        const __m512i index_words = _mm512_permutex2var_epi16(entries.low, low_words, entries.high);
        const __m512i letter_words = _mm512_permutex2var_epi16(
            entries.low, _mm512_add_epi16(low_words, _mm512_set1_epi16(1)), entries.high);
        // Each code's two words back at its bytes: a code at an odd place a
        // byte later.
        const __m512i previous_byte = _mm512_load_si512(layout.previous_byte);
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
        const __m512i slot0 = look_up(index_a, layout.slot0);
        const __m512i slot1 = _mm512_mask_blend_epi8(ascii, look_up(index_a, layout.slot1), bytes);
        const __m512i slot2 = _mm512_mask_blend_epi8(syllables, look_up(index_b, layout.slot2),
                                                     at_bytes(letter_words));
        const __m512i slot3 = look_up(index_b, layout.slot3);
        const std::uint64_t seconds = syllables << 1;
        const __m512i marks = _mm512_ternarylogic_epi32(
            _mm512_maskz_mov_epi8(seconds | masks.opens | masks.closes_before,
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
    static SyllableChunk syllable_chunk(const unsigned char* in, char* out, TarnelWriter writer,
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
            const std::uint64_t next_high = high_bit_mask(in + next_at);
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

    static Utf8SyllableChunk utf8_syllable_chunk(const unsigned char* in, char* out,
                                                 TarnelWriter writer, const Utf8Classes& classes) {
        return avx512_utf8_syllable_chunk(in, out, writer, classes);
    }

    // The codes at bytes 2..63 of a chunk of 32 syllables, each after a
    // syllable: each text one load from the texts table and one store, as
    // in the AVX2 kernel. On Zen 5 the syllables corpus ran as fast or
    // faster so (1.00x to 1.06x in paired runs) than with eight texts to a
    // gather (vpgatherqq) packed by one compress into a register and one
    // store, with one table less. Writes up to 8 bytes past its output.
    static char* put_syllables_after_syllable(const unsigned char* in, char* out) {
        return avx2_put_syllables_after_syllable(in, out);
    }

    // The markers of a chunk of 32 codes of the Hanja rows, every one
    // unmapped.
    static char* spell_hanja(const unsigned char* in, char* out, TarnelWriter& writer) {
        return writer.put_unmapped_codes(out, chunk_size / 2,
                                         [in](char* to) { return spell_code_markers(in, to); });
    }

    // The markers of the 32 codes at `in`.
    static char* spell_code_markers(const unsigned char* in, char* out) {
        const __m512i bytes = _mm512_loadu_si512(in);
        const __m512i digits = _mm512_load_si512(marker_layout.digits);
        const __m512i nibble = _mm512_set1_epi8(0x0F);
        const __m512i high_digits =
            _mm512_shuffle_epi8(digits, _mm512_and_si512(_mm512_srli_epi16(bytes, 4), nibble));
        const __m512i low_digits = _mm512_shuffle_epi8(digits, _mm512_and_si512(bytes, nibble));
        const __m512i frame = _mm512_load_si512(marker_layout.template_bytes);
        for (std::size_t piece = 0; piece < 4; ++piece) {
            const __m512i spelled = _mm512_permutex2var_epi8(
                high_digits, _mm512_load_si512(marker_layout.from[piece]), low_digits);
            _mm512_storeu_si512(out + 64 * piece,
                                _mm512_mask_blend_epi8(template_places, spelled, frame));
        }
        return out + 4 * chunk_size;
    }
};

} // namespace

extern const Kernel avx512_kernel = {"avx512", has_avx512, walk_chunks<Avx512Kernel>,
                                     walk_utf8<Avx512Kernel>, &chunk_probes<Avx512>};

} // namespace hanfold
HANFOLD_TARGET_END
#endif
