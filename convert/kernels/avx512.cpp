// The AVX-512 kernel (F, BW, VBMI and VBMI2): the mask of a chunk in one
// compare, any ASCII run of a chunk in one 64-byte copy, the list of a
// chunk's codes for the segment walk packed in one compress per half chunk,
// and a chunk of 32 Hanja codes in a few vector steps: their markers are
// spelled out in the vector unit.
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
        layout.digits[n] = "0123456789abcdef"[n % 16];
    for (std::size_t code = 0; code < 8; ++code) {
        unsigned char* const marker = layout.template_bytes + 8 * code;
        marker[0] = '[';
        marker[1] = '0';
        marker[2] = 'x';
        marker[7] = ']';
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

constexpr std::uint64_t template_places = 0x8787878787878787U; // bytes 0, 1, 2 and 7 of eight

// The syllable path: a chunk of syllables and ASCII is written in the vector
// unit. Each input byte gets a slot of 8 bytes, in which the bytes it writes
// are marked: a syllable's lead writes "\hg{" (when it opens a group), its
// initial and its medial letters, its second byte the final letters and "}"
// (when it closes the group), an ASCII byte itself. The slots of 8 input
// bytes fill one register, which one compress of its marked bytes packs.
//
// Slot bytes 0..3 hold "\hg{", byte 4 one letter or byte picked per input
// byte (the initial, the first final letter or the ASCII byte), bytes 5..7
// come from a 128-byte table of letters indexed by a per-input-byte value
// plus an offset for the slot byte: the medial index m at a lead, 21 + the
// final index f at a second byte.
inline constexpr unsigned medial_count = 21;
inline constexpr unsigned final_base = medial_count;    // 21 + f: 21..48
inline constexpr unsigned second_letter_offset = 49;    // slot byte 6
inline constexpr unsigned third_letter_offset = 2 * 49; // slot byte 7
inline constexpr unsigned syllable_rows = 25;           // leads B0..C8
inline constexpr unsigned syllable_row_width = 128;     // by second byte - 0x80

struct SyllableLayout {
    // By (lead - B0) * 128 + (second - 0x80): byte 0 m, byte 1 21 + f, byte 2
    // the initial letter, byte 3 the first final letter or 0.
    alignas(64) std::uint32_t entries[syllable_rows * syllable_row_width];
    // Slot bytes 5, 6 and 7: at m the medial's letters, at 21 + f the final's
    // second letter and then the group's "}".
    alignas(64) char letters[128];
    // The slot bytes that an input byte writes besides bytes 0..4, by the
    // same index: a medial's letters, a final's letters (bit 4: the first,
    // which sits in byte 4 of the second byte's slot).
    alignas(64) unsigned char slot_bits[64];
    // For slot byte j of 8 input bytes' slots: from which of two tables, at
    // the input byte j / 8: bytes 4 and 6 from the first, 5 and 7 from the
    // second (64 + j / 8).
    alignas(64) unsigned char spread_picked[64];  // 4: the picked byte, 5: first letters
    alignas(64) unsigned char spread_letters[64]; // 6: second letters, 7: third letters
    alignas(64) char prefix[64];                  // "\hg{" in bytes 0..3 of every slot
    alignas(64) unsigned char previous_byte[64];  // byte j: j - 1
    alignas(64) std::uint16_t low_words[32];      // word j: 2 j
};

// The entry of syllable s (scalar - U+AC00) in SyllableLayout's entries.
constexpr std::uint32_t syllable_entry(std::size_t s) {
    const auto [initial, medial, final] = tables::syllable_parts(s);
    const std::string_view final_text = tables::final_letters[final];
    return static_cast<std::uint32_t>(medial) |
           static_cast<std::uint32_t>(final_base + final) << 8 |
           static_cast<std::uint32_t>(
               static_cast<unsigned char>(tables::initial_letters[initial][0]))
               << 16 |
           static_cast<std::uint32_t>(
               final_text.empty() ? 0 : static_cast<unsigned char>(final_text[0]))
               << 24;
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
        unsigned bits = 0;
        for (std::size_t n = 0; n < text.size(); ++n) {
            layout.letters[m + n * second_letter_offset] = text[n];
            bits |= 0x20U << n;
        }
        layout.slot_bits[m] = static_cast<unsigned char>(bits);
    }
    for (std::size_t f = 0; f < tables::final_letters.size(); ++f) {
        const std::string_view text = tables::final_letters[f];
        if (text.size() > 1)
            layout.letters[final_base + f] = text[1];
        layout.letters[final_base + f + second_letter_offset] = '}';
        layout.slot_bits[final_base + f] = static_cast<unsigned char>(text.size() > 1    ? 0x30
                                                                      : text.size() == 1 ? 0x10
                                                                                         : 0);
    }
    for (unsigned j = 0; j < 64; ++j) {
        const unsigned slot_byte = j % 8;
        layout.spread_picked[j] = static_cast<unsigned char>(j / 8 + (slot_byte == 5 ? 64 : 0));
        layout.spread_letters[j] = static_cast<unsigned char>(j / 8 + (slot_byte == 7 ? 64 : 0));
        layout.prefix[j] = slot_byte < 4 ? "\\hg{"[slot_byte] : '\0';
        layout.previous_byte[j] = static_cast<unsigned char>((j + 63) % 64);
    }
    for (unsigned j = 0; j < 32; ++j)
        layout.low_words[j] = static_cast<std::uint16_t>(2 * j);
    return layout;
}

constexpr SyllableLayout syllable_layout = make_syllable_layout();
static_assert(third_letter_offset + medial_count <= 128 && final_base + 28 <= 64);

// The syllable path takes chunks with at least this many high bytes.
inline constexpr int syllable_chunk_high_bytes = 32;

// What the syllable path did with a chunk.
struct SyllableChunk {
    std::size_t consumed; // 0: the chunk is not syllables and ASCII alone
    char* out;
    bool group_open;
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

    // A chunk at `in` (which begins a token) of syllables and ASCII bytes,
    // some of each, written with no lookup or store per code: the letter
    // indices of its codes come from two gathers, the letters from tables in
    // registers, and each 8 input bytes' slots are packed with one compress
    // into a register and one store. A code that the chunk's last byte begins
    // is left to the next chunk. Writes up to 64 bytes past its output.
    static SyllableChunk syllable_chunk(const unsigned char* in, char* out, bool group_open,
                                        std::uint64_t high) {
        // A chunk of codes alone has faster paths, and so has one of fewer
        // than 16 codes (measured on Zen 5: prose gains, mixed text is level).
        // Told first, so that a chunk of Hanja codes pays for no more.
        if (count_bits(high) < syllable_chunk_high_bytes || high == ~std::uint64_t{0})
            return {0, out, group_open};
        const std::uint64_t leads = lead_bytes(high);
        const std::uint64_t last_lead = leads >> 63;
        const std::size_t end = chunk_size - last_lead;
        const std::uint64_t inside = ~std::uint64_t{0} >> last_lead;
        const std::uint64_t syllables = syllable_leads<Avx512>(in, leads) & inside;
        if ((leads & inside) != syllables)
            return {0, out, group_open};
        const SyllableLayout& layout = syllable_layout;
        // Whether the token after the chunk is a syllable.
        const bool next_syllable = in[end] >= tables::first_syllable_lead &&
                                   in[end] <= tables::last_syllable_lead && in[end + 1] >= 0xA1 &&
                                   in[end + 1] <= 0xFE;
        // Word lane j holds the code at byte 2j or at 2j + 1: no two codes
        // share a lane.
        const auto even = static_cast<__mmask32>(_pext_u64(syllables, 0x5555555555555555U));
        const auto odd = static_cast<__mmask32>(_pext_u64(syllables, 0xAAAAAAAAAAAAAAAAU));
        const __m512i bytes = _mm512_loadu_si512(in);
        const __m512i codes = _mm512_mask_blend_epi16(odd, bytes, _mm512_loadu_si512(in + 1));
        const __m512i places = syllable_places(codes);
        const __mmask32 lanes = even | odd;
        const auto [low_entries, high_entries] = gather_entries(layout.entries, places, lanes);
        const std::uint64_t opens = syllables & ~(syllables << 2 | std::uint64_t{group_open});
        const std::uint64_t closes =
            syllables & ~(syllables >> 2 | std::uint64_t{next_syllable} << (end - 2));
        out = put_syllable_slots(out, bytes, {low_entries, high_entries, even, odd}, syllables,
                                 ~high & inside, opens, closes, inside, group_open);
        return {end, out, ((syllables >> (end - 2)) & 1U) != 0 && next_syllable};
    }

    // The entries of a chunk's syllables, gathered into 32-bit lanes: word
    // lane j of the chunk (the lanes `even`, a code at byte 2j, and `odd`, a
    // code at byte 2j + 1) is lane j of the first 16 or of the second.
    struct GatheredEntries {
        __m512i low;
        __m512i high;
        __mmask32 even;
        __mmask32 odd;
    };

    struct EntryHalves {
        __m512i low;
        __m512i high;
    };

    // The entries of `table` at the 32 16-bit `places`, in two vectors of
    // 16, for the `lanes` that hold a syllable; zero in the others.
    static EntryHalves gather_entries(const std::uint32_t* table, __m512i places, __mmask32 lanes) {
        // The zero-masking forms: gcc 12 takes the plain ones' undefined
        // upper lanes for uninitialised values.
        const auto gather = [table](__m256i half_places, __mmask16 half_lanes) {
            return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), half_lanes,
                                               _mm512_maskz_cvtepu16_epi32(0xFFFF, half_places),
                                               table, 4);
        };
        return {
            gather(_mm512_maskz_extracti64x4_epi64(0xFF, places, 0), static_cast<__mmask16>(lanes)),
            gather(_mm512_maskz_extracti64x4_epi64(0xFF, places, 1),
                   static_cast<__mmask16>(lanes >> 16))};
    }

    // The slots of a chunk's input bytes, written: each syllable's lead
    // writes "\hg{" where it `opens` a group, its initial and medial letters,
    // the byte after it the final letters and "}" where it `closes` it, each
    // `ascii` byte itself, and only the bytes of `writing` write anything.
    // An open group is closed first where the chunk begins with ASCII.
    // Writes up to 64 bytes past its output.
    static char* put_syllable_slots(char* out, __m512i bytes, const GatheredEntries& entries,
                                    std::uint64_t syllables, std::uint64_t ascii,
                                    std::uint64_t opens, std::uint64_t closes,
                                    std::uint64_t writing, bool group_open) {
        const SyllableLayout& layout = syllable_layout;
        const __m512i low_entries = entries.low;
        const __m512i high_entries = entries.high;
        const __mmask32 even = entries.even;
        const __mmask32 odd = entries.odd;
        const __m512i low_words = _mm512_load_si512(layout.low_words);
        const __m512i index_words = _mm512_permutex2var_epi16(low_entries, low_words, high_entries);
        const __m512i letter_words = _mm512_permutex2var_epi16(
            low_entries, _mm512_add_epi16(low_words, _mm512_set1_epi16(1)), high_entries);
        // Each code's two words back at its bytes: a code at an odd place a
        // byte later.
        const __m512i previous_byte = _mm512_load_si512(layout.previous_byte);
        const auto at_bytes = [&](__m512i words) {
            return _mm512_or_si512(
                _mm512_maskz_mov_epi16(even, words),
                _mm512_maskz_permutexvar_epi8(~std::uint64_t{1}, previous_byte,
                                              _mm512_maskz_mov_epi16(odd, words)));
        };
        const __m512i indices = at_bytes(index_words);
        const __m512i picked = _mm512_mask_blend_epi8(ascii, at_bytes(letter_words), bytes);
        // The marks of each input byte's slot.
        __m512i marks = _mm512_maskz_permutexvar_epi8(~std::uint64_t{0}, indices,
                                                      _mm512_load_si512(layout.slot_bits));
        marks =
            _mm512_mask_mov_epi8(marks, syllables, _mm512_or_si512(marks, _mm512_set1_epi8(0x10)));
        marks = _mm512_mask_mov_epi8(marks, opens, _mm512_or_si512(marks, _mm512_set1_epi8(0x0F)));
        marks = _mm512_mask_mov_epi8(marks, closes << 1,
                                     _mm512_or_si512(marks, _mm512_set1_epi8(0x40)));
        marks = _mm512_mask_mov_epi8(marks, ascii, _mm512_set1_epi8(0x10));
        marks = _mm512_maskz_mov_epi8(writing, marks);
        alignas(64) std::uint64_t slot_marks[8];
        _mm512_store_si512(slot_marks, marks);

        // An open group closes before ASCII at the chunk's start.
        *out = '}';
        out += group_open && (syllables & 1U) == 0;
        // Slot bytes 5, 6 and 7 of every input byte, looked up once.
        const __m512i letters_low = _mm512_load_si512(layout.letters);
        const __m512i letters_high = _mm512_load_si512(layout.letters + 64);
        const auto letters_at = [&](unsigned offset) {
            return _mm512_permutex2var_epi8(
                letters_low, _mm512_add_epi8(indices, _mm512_set1_epi8(static_cast<char>(offset))),
                letters_high);
        };
        const __m512i first_letters = letters_at(0);
        const __m512i second_letters = letters_at(second_letter_offset);
        const __m512i third_letters = letters_at(third_letter_offset);
        const __m512i prefix = _mm512_load_si512(layout.prefix);
        __m512i from_picked = _mm512_load_si512(layout.spread_picked);
        __m512i from_letters = _mm512_load_si512(layout.spread_letters);
        for (std::size_t group = 0; group < 8; ++group) {
            // Slot bytes 4 and 5, and 6 and 7, each pair from two tables.
            const __m512i low = _mm512_permutex2var_epi8(picked, from_picked, first_letters);
            const __m512i high =
                _mm512_permutex2var_epi8(second_letters, from_letters, third_letters);
            const __m512i slots = _mm512_mask_blend_epi8(
                0xC0C0C0C0C0C0C0C0U, _mm512_mask_blend_epi8(0x0F0F0F0F0F0F0F0FU, low, prefix),
                high);
            _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(slot_marks[group], slots));
            out += __builtin_popcountll(slot_marks[group]);
            from_picked = _mm512_add_epi8(from_picked, _mm512_set1_epi8(8));
            from_letters = _mm512_add_epi8(from_letters, _mm512_set1_epi8(8));
        }
        return out;
    }

    static Utf8SyllableChunk utf8_syllable_chunk(const unsigned char* in, char* out,
                                                 bool group_open, const Utf8Classes& classes) {
        return avx512_utf8_syllable_chunk(in, out, group_open, classes);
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
        const __m512i bytes = _mm512_loadu_si512(in);
        const Unmapped policy = writer.policy();
        out = writer.put_group_end(out);
        if (policy == Unmapped::hidden)
            return out;
        if (policy == Unmapped::geta) {
            std::uint16_t geta;
            std::memcpy(&geta, TarnelWriter::geta_mark, sizeof geta);
            _mm512_storeu_si512(out, _mm512_set1_epi16(static_cast<short>(geta)));
            return out + chunk_size;
        }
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
