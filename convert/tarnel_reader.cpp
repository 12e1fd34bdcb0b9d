#include "tarnel_reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if !defined(HANFOLD_PORTABLE) && defined(__SSE2__)
#include <emmintrin.h>
#define HANFOLD_UNFOLD_SSE2 1
#endif

#include "kernels/kernel.hpp"
#include "tarnel_groups.hpp"
#include "tarnel_groups_avx512.hpp"
#include "unfold_tables.hpp"

namespace hanfold {

namespace {

using Context = TarnelReader::Context;

// ---- Finding the next byte that may begin something -------------------------------

constexpr bool is_special(unsigned byte) {
    return byte >= 0x80 || byte == '\\' || byte == '[' || byte == '<';
}

constexpr std::uint64_t ones = 0x0101010101010101U;
constexpr std::uint64_t tops = 0x8080808080808080U;

// The top bit of each byte of `word` that equals `byte`: exact, with no carry
// from one byte into the next.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned byte) {
    const std::uint64_t x = word ^ (ones * byte);
    return ~(((x & ~tops) + ~tops) | x) & tops;
}

// The first byte from `p` on that may begin a pair, a control sequence, a
// marker or a transliteration, or `end`; sixteen bytes at a time where SSE2
// is there (a high byte's own top bit is its mark), else eight.
const unsigned char* skip_plain(const unsigned char* p, const unsigned char* end) {
#if defined(HANFOLD_UNFOLD_SSE2)
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('[')),
                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(marks));
        if (found != 0)
            return p + std::countr_zero(found);
        p += 16;
    }
#endif
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t found = (word & tops) | bytes_equal(word, '\\') |
                                    bytes_equal(word, '[') | bytes_equal(word, '<');
        if (found != 0)
            return p + (std::endian::native == std::endian::little ? std::countr_zero(found)
                                                                   : std::countl_zero(found)) /
                           8;
        p += 8;
    }
    while (p < end && !is_special(*p))
        ++p;
    return p;
}

constexpr bool is_ascii_letter(unsigned byte) {
    return (byte | 0x20U) >= 'a' && (byte | 0x20U) <= 'z';
}

constexpr bool is_ascii_letter_or_digit(unsigned byte) {
    return is_ascii_letter(byte) || (byte >= '0' && byte <= '9');
}

// ---- Writing characters -------------------------------------------------------------

char* put_scalar(char* out, char32_t scalar) {
    if (scalar < 0x80) {
        *out++ = static_cast<char>(scalar);
    } else if (scalar < 0x800) {
        *out++ = static_cast<char>(0xC0 | scalar >> 6);
        *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
    } else if (scalar < 0x10000) {
        *out++ = static_cast<char>(0xE0 | scalar >> 12);
        *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | scalar >> 18);
        *out++ = static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (scalar & 0x3F));
    }
    return out;
}

// A syllable's three bytes of UTF-8 in one 4-byte store, built in a
// register: bytes put together in memory would be read back slowly.
char* put_syllable(char* out, std::uint32_t scalar) {
    std::uint32_t text = (0xE0U | scalar >> 12) | (0x80U | ((scalar >> 6) & 0x3FU)) << 8 |
                         (0x80U | (scalar & 0x3FU)) << 16;
    if constexpr (std::endian::native == std::endian::big)
        text = __builtin_bswap32(text);
    std::memcpy(out, &text, sizeof text);
    return out + 3;
}

// Eight bytes from `p` as a little-endian number, zeros for those at `end`
// and past it.
std::uint64_t load_window(const unsigned char* p, const unsigned char* end) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, end - p >= 8 ? 8 : static_cast<std::size_t>(end - p));
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word;
}

// The vowel letters among bytes below 0x80 (a high byte is never one): a
// byte differs from all six where each difference, plus 0x7F, sets its top
// bit; with the top bits cleared first, nothing carries between bytes.
constexpr std::uint64_t vowel_tops(std::uint64_t word) {
    const std::uint64_t x = word & ~tops;
    const std::uint64_t k = ones * 0x7F;
    const std::uint64_t other = ((x ^ (ones * 'a')) + k) & ((x ^ (ones * 'e')) + k) &
                                ((x ^ (ones * 'i')) + k) & ((x ^ (ones * 'o')) + k) &
                                ((x ^ (ones * 'u')) + k) & ((x ^ (ones * 'y')) + k);
    return ~other & ~word & tops;
}

// Bit n set where byte n of a little-endian word has its top bit.
constexpr std::uint64_t gather_tops(std::uint64_t word) {
    return (((word >> 7) & ones) * 0x0102040810204080U) >> 56;
}

// ASCII letters and the apostrophe: with bit 0x20 set, a letter lies in
// a..z; nothing carries out of a byte below 0x80.
constexpr std::uint64_t letter_tops(std::uint64_t word) {
    const std::uint64_t x = (word & ~tops) | (ones * 0x20);
    return ((x + ones * 0x1F) & ~(x + ones * 0x05) & ~word & tops) | bytes_equal(word, '\'');
}

constexpr bool is_code_letter(unsigned byte) {
    return is_ascii_letter(byte) || byte == '\'';
}

// The syllables of a group whose letters and the byte after them lie within
// the 56 bytes from `letters`, 64 of which are readable: the letters' kinds
// are found eight bytes at a time, and each syllable is read from where its
// run of vowels begins, without a branch between its letters. Returns the
// end of the letters, or null where they reach past the 56 bytes; `sound`
// tells whether they were syllable codes, whose syllables are then at `out`.
// The bytes of a medial of each size up to 63, none past three.
constexpr std::array<std::uint32_t, 64> medial_masks = {0, 0xFF, 0xFFFF, 0xFFFFFF};
// The bytes of a final of each size up to 63; one of more than two is bad.
constexpr std::array<std::uint32_t, 64> final_masks = {0, 0xFF, 0xFFFF};

// Out of line: inside the scan loop it would have too few registers.
[[gnu::noinline]] const unsigned char* put_short_group(const unsigned char* letters, bool& sound,
                                                       char*& out_ref) {
    using namespace tables;
    std::uint64_t vowels = 0;
    std::uint64_t no_letters = 0;
    for (std::size_t w = 0; w < 7 && no_letters == 0; ++w) {
        const std::uint64_t word = load_8(letters + 8 * w);
        vowels |= gather_tops(vowel_tops(word)) << (8 * w);
        no_letters |= gather_tops(~letter_tops(word) & tops) << (8 * w);
    }
    if (no_letters == 0)
        return nullptr;
    const auto size = static_cast<unsigned>(std::countr_zero(no_letters));
    const std::uint64_t end_bit = std::uint64_t{1} << size;
    vowels &= end_bit - 1;
    // Every syllable begins one byte before a run of vowels; the first at 0.
    const std::uint64_t run_starts = vowels & ~(vowels << 1);
    unsigned bad = static_cast<unsigned>((run_starts & 3U) != 2U);
    std::uint64_t later = (run_starts >> 1) & ((run_starts >> 1) - 1);
    char* out = out_ref;
    unsigned at = 0;
    for (;;) {
        const auto next = static_cast<unsigned>(std::countr_zero(later | end_bit));
        const auto consonants_at =
            static_cast<unsigned>(std::countr_zero(~vowels & ~((std::uint64_t{2} << at) - 1)));
        const unsigned medial_size = consonants_at - at - 1;
        const unsigned final_size = next - consonants_at;
        const std::uint64_t word = load_8(letters + at);
        // Past byte 7 only for a bad syllable, which its medial tells.
        const auto byte_at = [word](unsigned n) {
            return static_cast<unsigned>(word >> (8 * (n & 7U))) & 0xFFU;
        };
        // The vowel numbers of bytes 1..3 at once, as many as the medial has
        // (none past three: key 0 is no medial).
        const std::uint32_t numbers =
            ((static_cast<std::uint32_t>(word >> 10) & 0x070707U) + 0x010101U) &
            medial_masks[medial_size];
        const unsigned medial_key_bits =
            (numbers & 7U) | ((numbers >> 5) & 0x38U) | ((numbers >> 10) & 0x1C0U);
        unsigned f1 = final_letter_numbers[byte_at(medial_size + 1)] &
                      (0U - static_cast<unsigned>(final_size >= 1));
        const unsigned f2 = final_letter_numbers[byte_at(medial_size + 2)] &
                            (0U - static_cast<unsigned>(final_size >= 2));
        f1 = final_size > 2 ? not_final_letter : f1;
        const int initial = initial_indices[word & 0xFFU];
        const int medial = medial_indices[medial_key_bits];
        const int final = final_indices[final_key(f1, f2)];
        const int number = initial + medial + final;
        bad |= static_cast<unsigned>(number) >> 31;
        const auto scalar = static_cast<std::uint32_t>(0xAC00 + number);
        out = put_syllable(out, scalar);
        if (later == 0)
            break;
        at = next;
        later &= later - 1;
    }
    sound = bad == 0;
    if (sound)
        out_ref = out;
    return letters + size;
}

// Bit n of `vowels` set where byte n of the 16 at `p` is a vowel letter, of
// `others` where it is no code letter.
struct LetterMasks {
    std::uint32_t vowels;
    std::uint32_t others;
};

LetterMasks letter_masks_16(const unsigned char* p) {
#if defined(HANFOLD_UNFOLD_SSE2)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto equal = [bytes](char c) {
        return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
    };
    const __m128i vowels = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(equal('a'), equal('e')), _mm_or_si128(equal('i'), equal('o'))),
        _mm_or_si128(equal('u'), equal('y')));
    // With bit 0x20 set, a letter lies in a..z, which the addition moves to
    // the 26 lowest signed bytes; no other byte lands there.
    const __m128i moved = _mm_add_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)),
                                       _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
    const __m128i letters =
        _mm_or_si128(_mm_cmplt_epi8(moved, _mm_set1_epi8(-128 + 26)), equal('\''));
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(vowels)),
            ~static_cast<std::uint32_t>(_mm_movemask_epi8(letters)) & 0xFFFFU};
#else
    const std::uint64_t low = load_8(p);
    const std::uint64_t high = load_8(p + 8);
    return {static_cast<std::uint32_t>(gather_tops(vowel_tops(low)) | gather_tops(vowel_tops(high))
                                                                          << 8),
            static_cast<std::uint32_t>(gather_tops(~letter_tops(low) & tops) |
                                       gather_tops(~letter_tops(high) & tops) << 8)};
#endif
}

// The same for the 32 at `p`; the second half only where the first is all
// letters, as in most groups it is not.
LetterMasks letter_masks_32(const unsigned char* p) {
    LetterMasks masks = letter_masks_16(p);
    if (masks.others == 0) {
        const LetterMasks high = letter_masks_16(p + 16);
        masks.vowels |= high.vowels << 16;
        masks.others = high.others << 16;
    }
    return masks;
}

// The same for a group whose letters end within the 32 bytes from `letters`
// (64 readable), the common case: the letters' kinds come from one pass over
// the 32 bytes, and each syllable from its place and the last vowel of its
// medial, both taken from masks; its medial and its final are each one
// lookup by their bytes.
// Returns null where the letters reach past the 32 bytes. Out of line, like
// put_short_group. Every count of trailing zeros has a bit to find: without
// an instruction for it in the build, a count of none would be a branch.
[[gnu::noinline]] const unsigned char* put_group_32(const unsigned char* letters, bool& sound,
                                                    char*& out_ref) {
    using namespace tables;
    const LetterMasks masks = letter_masks_32(letters);
    if (masks.others == 0)
        return nullptr;
    const auto size = static_cast<unsigned>(std::countr_zero(masks.others));
    const std::uint32_t end_bit = std::uint32_t{1} << size; // size is 31 at most
    const std::uint32_t vowels = masks.vowels & (end_bit - 1);
    // A syllable begins one byte before a run of vowels, the first at 0.
    std::uint32_t starts = (vowels & ~(vowels << 1)) >> 1;
    std::uint32_t lasts = vowels & ~(vowels >> 1);
    unsigned bad = static_cast<unsigned>((vowels & 3U) != 2U);
    char* out = out_ref;
    constexpr std::uint32_t past = std::uint32_t{1} << 31;
    // Each syllable ends where the next begins: `at` is the last one's `next`.
    starts &= starts - 1;
    unsigned at = 0;
    while (at != size) {
        const auto last = static_cast<unsigned>(std::countr_zero(lasts | past));
        const auto next = static_cast<unsigned>(std::countr_zero(starts | end_bit));
        starts &= starts - 1;
        lasts &= lasts - 1;
        const unsigned medial_size = last - at;
        const unsigned final_size = next - last - 1;
        const std::uint64_t word = load_8(letters + at);
        const std::uint64_t finals = load_8(letters + last + 1);
        const std::uint32_t medial_bytes =
            static_cast<std::uint32_t>(word >> 8) & medial_masks[medial_size & 63U];
        const auto final_bytes = static_cast<unsigned>(finals) & final_masks[final_size & 63U];
        const int number = initial_indices[word & 0xFFU] +
                           medial_indices_by_hash[medial_hash(medial_bytes)] +
                           final_indices_by_bytes[final_bytes];
        bad |= (static_cast<unsigned>(number) >> 31) | static_cast<unsigned>(final_size > 2);
        std::memcpy(out, &syllable_texts[static_cast<unsigned>(number) & (syllable_text_slots - 1)],
                    sizeof(Utf8Text));
        out += 3;
        at = next;
    }
    sound = bad == 0;
    if (sound)
        out_ref = out;
    return letters + size;
}

// ---- Runs of groups, 64 bytes at a time -------------------------------------------

// The masks of the 64 bytes at `p`, of which 67 are readable, eight at a
// time in plain C++ (the portable kernel's), or sixteen with SSE2 (the
// baseline where the build has it).
struct PlainMasks {
    static constexpr bool takes_plain = false;
    static WindowMasks of(const unsigned char* p);
    static bool put_taken(const unsigned char* p, const TakenGroups& taken, char*& out) {
        return put_taken_syllables(p, taken, out);
    }
};

WindowMasks PlainMasks::of(const unsigned char* p) {
    WindowMasks masks{};
    for (unsigned n = 0; n < 64; n += 8) {
        const std::uint64_t word = load_8(p + n);
        const std::uint64_t backslashes = bytes_equal(word, '\\');
        const std::uint64_t groups = backslashes & bytes_equal(load_8(p + n + 1), 'h') &
                                     bytes_equal(load_8(p + n + 2), 'g') &
                                     bytes_equal(load_8(p + n + 3), '{');
        masks.letters |= gather_tops(letter_tops(word)) << n;
        masks.vowels |= gather_tops(vowel_tops(word)) << n;
        masks.highs |= gather_tops(word & tops) << n;
        masks.backslashes |= gather_tops(backslashes) << n;
        masks.opens |= gather_tops(bytes_equal(word, '[') | bytes_equal(word, '<')) << n;
        masks.shuts |= gather_tops(bytes_equal(word, ']') | bytes_equal(word, '>')) << n;
        masks.groups |= gather_tops(groups) << n;
        masks.closes |= gather_tops(bytes_equal(word, '}')) << n;
    }
    return masks;
}

#if defined(HANFOLD_UNFOLD_SSE2)
struct Sse2Masks : PlainMasks {
    static WindowMasks of(const unsigned char* p);
};

WindowMasks Sse2Masks::of(const unsigned char* p) {
    WindowMasks masks{};
    const auto load = [](const unsigned char* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    const auto is = [](__m128i bytes, char c) {
        return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
    };
    for (unsigned n = 0; n < 64; n += 16) {
        const __m128i bytes = load(p + n);
        const __m128i vowels =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(is(bytes, 'a'), is(bytes, 'e')),
                                      _mm_or_si128(is(bytes, 'i'), is(bytes, 'o'))),
                         _mm_or_si128(is(bytes, 'u'), is(bytes, 'y')));
        // With bit 0x20 set, a letter lies in a..z, which the addition moves
        // to the 26 lowest signed bytes; no other byte lands there.
        const __m128i moved = _mm_add_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)),
                                           _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
        const __m128i letters =
            _mm_or_si128(_mm_cmplt_epi8(moved, _mm_set1_epi8(-128 + 26)), is(bytes, '\''));
        const __m128i backslashes = is(bytes, '\\');
        const __m128i groups =
            _mm_and_si128(_mm_and_si128(backslashes, is(load(p + n + 1), 'h')),
                          _mm_and_si128(is(load(p + n + 2), 'g'), is(load(p + n + 3), '{')));
        const auto mask = [](__m128i marks) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(marks)));
        };
        masks.letters |= mask(letters) << n;
        masks.vowels |= mask(vowels) << n;
        masks.highs |= mask(bytes) << n;
        masks.backslashes |= mask(backslashes) << n;
        masks.opens |= mask(_mm_or_si128(is(bytes, '['), is(bytes, '<'))) << n;
        masks.shuts |= mask(_mm_or_si128(is(bytes, ']'), is(bytes, '>'))) << n;
        masks.groups |= mask(groups) << n;
        masks.closes |= mask(is(bytes, '}')) << n;
    }
    return masks;
}
using BaselineMasks = Sse2Masks;
#else
using BaselineMasks = PlainMasks;
#endif

struct GroupEnd {
    const unsigned char* end; // the first byte after the codes
    bool sound;               // every code is a syllable code
};

// The syllables of the codes written back to back from `p` up to the first
// byte that is no letter, or `stop`. Each run of vowel letters is a medial;
// the letters between two runs are the earlier syllable's final letters and
// one initial letter. A syllable is read from eight bytes at a time, without
// a branch between its letters; the syllables are written at `out_ref` only
// for a sound group.
GroupEnd put_syllables(const unsigned char* p, const unsigned char* stop, char*& out_ref) {
    using namespace tables;
    constexpr std::uint64_t last_byte = std::uint64_t{1} << 63;
    char* out = out_ref;
    for (;;) {
        const std::uint64_t word = load_window(p, stop);
        const std::uint64_t vowels = vowel_tops(word);
        const std::uint64_t no_letters = ~letter_tops(word) & tops;
        // Byte 0 is the initial; the medial runs to the first other byte, the
        // consonants after it to the next vowel or the group's end.
        const auto consonants_at =
            static_cast<unsigned>(std::countr_zero((~vowels & tops & ~0xFFULL) | last_byte)) / 8;
        const std::uint64_t ends = (vowels | no_letters) & (~0ULL << (8 * consonants_at));
        const auto next_at = static_cast<unsigned>(std::countr_zero(ends | last_byte)) / 8;
        const bool group_ends = ((no_letters >> (8 * next_at)) & 0x80U) != 0;
        const unsigned medial_size = consonants_at - 1;
        const unsigned final_size = next_at - consonants_at - (group_ends ? 0 : 1);

        const auto byte_at = [word](unsigned at) {
            return static_cast<unsigned>(word >> (8 * at)) & 0xFFU;
        };
        const unsigned v1 = vowel_number(byte_at(1));
        const unsigned v2 = medial_size >= 2 ? vowel_number(byte_at(2)) : 0;
        const unsigned v3 = medial_size >= 3 ? vowel_number(byte_at(3)) : 0;
        unsigned f1 =
            final_size >= 1 ? final_letter_numbers[byte_at(std::min(consonants_at, 7U))] : 0;
        const unsigned f2 =
            final_size >= 2 ? final_letter_numbers[byte_at(std::min(consonants_at + 1, 7U))] : 0;
        f1 = final_size > 2 ? tables::not_final_letter : f1;
        const int initial = initial_indices[word & 0xFFU];
        const int medial = medial_indices[medial_key(v1, v2, v3)];
        const int final = final_indices[final_key(f1, f2)];
        const int number = initial + medial + final;
        const bool bad = ends == 0 || medial_size - 1 > 2 || number < 0;
        if (bad)
            return {p, false};
        out = put_syllable(out, static_cast<std::uint32_t>(0xAC00 + number));
        if (group_ends) {
            out_ref = out;
            return {p + next_at, true};
        }
        p += next_at - 1;
    }
}

int hex_value(unsigned byte, bool upper) {
    if (byte >= '0' && byte <= '9')
        return static_cast<int>(byte - '0');
    const unsigned a = upper ? 0x41U : 0x61U; // A or a
    return byte >= a && byte <= a + 5 ? static_cast<int>(byte - a + 10) : -1;
}

// The value of the hex digits in [p, end), -1 where one is none.
long hex_number(const unsigned char* p, const unsigned char* end, bool upper) {
    long value = 0;
    for (; p < end; ++p) {
        const int digit = hex_value(*p, upper);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// A marker in [p, close]: -1 when the text is none, else its character, or
// 0x110000 for a marker that names none (it stays as it is).
constexpr long no_character = 0x110000;
long marker_character(const unsigned char* p, const unsigned char* close) {
    const auto size = close - p + 1;
    if (size == 8 && p[1] == '0' && p[2] == 'x') { // [0xhhhh], a KS code
        const long code = hex_number(p + 3, close, false);
        if (code < 0)
            return -1;
        const auto lead = static_cast<unsigned>(code >> 8);
        const auto second = static_cast<unsigned>(code & 0xFF);
        if (lead < 0xA1 || lead > 0xFE || second < 0xA1 || second > 0xFE)
            return no_character;
        const unsigned scalar = tables::ks_scalars[tables::ks_slot(lead, second)];
        return scalar != 0 ? scalar : no_character;
    }
    if (size == 6 && p[1] == '0' && p[2] == 'x') // [0xhh], a byte that began no character
        return hex_number(p + 3, close, false) < 0 ? -1 : no_character;
    if (size >= 8 && size <= 10 && p[1] == 'U' && p[2] == '+') { // [U+XXXX], a scalar
        const long scalar = hex_number(p + 3, close, true);
        if (scalar < 0)
            return -1;
        return scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF) ? no_character : scalar;
    }
    return -1;
}

// The context at `at` from the one at `from`: the plain text between, read
// backwards over blanks, ends in a "]" or "}" of LaTeX's own, or is all
// blanks after markup; a second line feed ends the paragraph and the chance.
Context context_at(const unsigned char* from, const unsigned char* at, Context before) {
    bool line_end = false;
    while (at > from) {
        const unsigned byte = *--at;
        if (byte == ' ' || byte == '\t' || byte == '\r')
            continue;
        if (byte == '\n') {
            if (line_end)
                return Context::text;
            line_end = true;
            continue;
        }
        if (byte != ']' && byte != '}')
            return Context::text;
        return line_end ? Context::after_markup_and_line_end : Context::after_markup;
    }
    if (!line_end || before == Context::text)
        return before;
    return before == Context::after_markup ? Context::after_markup_and_line_end : Context::text;
}

constexpr std::size_t longest_marker = 10; // [U+10FFFF]

// What the bytes from p tell of a construct there: yes, no, or not yet,
// where the bytes up to the block's end do not decide it.
enum class Found : std::uint8_t { no, yes, undecided };

// Whether a Hangul group, a jamo transliteration or a marker begins at p.
Found construct_at(const unsigned char* p, const unsigned char* end, bool at_end) {
    const auto left = static_cast<std::size_t>(end - p);
    if (left < tables::longest_jamo && !at_end)
        return Found::undecided;
    if (left >= 4 && std::memcmp(p, "\\hg{", 4) == 0)
        return Found::yes;
    if (left < 3 || (*p != '[' && *p != '<'))
        return Found::no;
    const auto* close = static_cast<const unsigned char*>(
        std::memchr(p + 1, *p == '[' ? ']' : '>', std::min(left, tables::longest_jamo) - 1));
    if (close == nullptr)
        return Found::no;
    if (tables::jamo_index(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(close - p + 1)) >= 0)
        return Found::yes;
    return *p == '[' && marker_character(p, close) >= 0 ? Found::yes : Found::no;
}

// Whether the "</word>" of the "<word>" from p to `close` follows later on
// its line, within the reach.
Found closed_on_its_line(const unsigned char* p, const unsigned char* close,
                         const unsigned char* end, bool at_end) {
    const unsigned char* const from = close + 1;
    const std::size_t reach =
        std::min(static_cast<std::size_t>(end - from), TarnelReader::closing_tag_reach);
    const auto* line_end = static_cast<const unsigned char*>(std::memchr(from, '\n', reach));
    if (line_end == nullptr && reach < TarnelReader::closing_tag_reach && !at_end)
        return Found::undecided;
    const unsigned char* const stop = line_end != nullptr ? line_end : from + reach;
    const auto word = static_cast<std::size_t>(close - p - 1);
    for (const unsigned char* q = from; static_cast<std::size_t>(stop - q) >= word + 3; ++q) {
        q = static_cast<const unsigned char*>(
            std::memchr(q, '<', static_cast<std::size_t>(stop - q)));
        if (q == nullptr || static_cast<std::size_t>(stop - q) < word + 3)
            break;
        if (q[1] == '/' && std::memcmp(q + 2, p + 1, word) == 0 && q[word + 2] == '>')
            return Found::yes;
    }
    return Found::no;
}

// "[0x", four more bytes and "]" at p, which has eight bytes: one compare.
bool is_ks_marker(const unsigned char* p) {
    constexpr std::uint64_t frame = 0xFF00000000FFFFFFU;
    constexpr std::uint64_t marker = std::uint64_t{']'} << 56 | std::uint64_t{'x'} << 16 |
                                     std::uint64_t{'0'} << 8 | std::uint64_t{'['};
    return (load_8(p) & frame) == marker;
}

// Lowercase hex digits, 0xFF for any other byte.
constexpr std::array<std::uint8_t, 256> make_hex_values() {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (unsigned n = 0; n < 16; ++n)
        values["0123456789abcdef"[n]] = static_cast<std::uint8_t>(n);
    return values;
}
constexpr std::array<std::uint8_t, 256> hex_values = make_hex_values();

// A byte of a KS code, A1..FE, from its two lowercase hex digits (the first
// in the low byte of the key), as its distance from A1; 0xFF for any other
// two bytes. Few of its entries are ever read.
constexpr std::uint8_t not_a_ks_byte = 0xFF;
constexpr std::array<std::uint8_t, 65536> make_ks_byte_values() {
    std::array<std::uint8_t, 65536> values{};
    values.fill(not_a_ks_byte);
    for (unsigned key = 0; key < values.size(); ++key) {
        const unsigned high = hex_values[key & 0xFFU];
        const unsigned low = hex_values[key >> 8];
        const unsigned byte = high << 4 | low;
        if (high < 16 && low < 16 && byte >= 0xA1 && byte <= 0xFE)
            values[key] = static_cast<std::uint8_t>(byte - 0xA1);
    }
    return values;
}
constexpr std::array<std::uint8_t, 65536> ks_byte_values = make_ks_byte_values();
static_assert(ks_byte_values['a' | '0' << 8] == not_a_ks_byte &&
              ks_byte_values['a' | '1' << 8] == 0 && ks_byte_values['f' | 'e' << 8] == 93 &&
              ks_byte_values['f' | 'f' << 8] == not_a_ks_byte &&
              ks_byte_values['A' | '1' << 8] == not_a_ks_byte);

// The text of a marker of a KS code that names a character, or null.
const tables::Utf8Text* ks_marker_text(const unsigned char* p) {
    const std::uint64_t word = load_8(p);
    const unsigned lead = ks_byte_values[(word >> 24) & 0xFFFFU];
    const unsigned second = ks_byte_values[(word >> 40) & 0xFFFFU];
    if (((lead | second) & 0x80U) != 0)
        return nullptr;
    const tables::Utf8Text& text = tables::ks_texts[tables::ks_slot(0xA1 + lead, 0xA1 + second)];
    return text.length != 0 ? &text : nullptr;
}

// The runs of groups and of markers of the kernel the programs run: the
// AVX-512 ones for the avx512 kernel where the CPU has all they use, the
// plain C++ masks for the portable one, else the baseline's.
struct GroupPaths {
    const unsigned char* (*group_run)(const unsigned char*, const unsigned char*, char*&);
    const unsigned char* (*ks_markers)(const unsigned char*, const unsigned char*, char*&);
};

GroupPaths group_paths_of(const Kernel& kernel) {
#if defined(HANFOLD_UNFOLD_AVX512)
    if (kernel.name == "avx512" && group_run_avx512_runs_here())
        return {put_group_run_avx512, put_ks_markers_avx512};
#endif
    if (kernel.name == "portable")
        return {put_group_run<PlainMasks>, nullptr};
    return {put_group_run<BaselineMasks>, nullptr};
}

} // namespace

TarnelReader::TarnelReader(UnfoldOptions options, std::size_t group_limit)
    : TarnelReader(options, default_kernel(), group_limit) {}

TarnelReader::TarnelReader(UnfoldOptions options, const Kernel& kernel, std::size_t group_limit)
    : options_(options), group_limit_(std::min(group_limit, default_group_limit)) {
    const GroupPaths paths = group_paths_of(kernel);
    group_run_ = group_limit_ >= 64 ? paths.group_run : nullptr;
    ks_markers_ = paths.ks_markers;
}

// Converts [p, end) and returns where it stopped: `end`, or, unless
// `at_end`, the first byte of a construct that the bytes up to `end` do not
// decide. `offset` is the input offset of `p`.
const unsigned char* TarnelReader::scan(const unsigned char* p, const unsigned char* const end,
                                        bool at_end, std::uint64_t offset, char*& out_ref) {
    const unsigned char* const begin = p;
    char* out = out_ref;
    const unsigned char* copied = p;       // plain text before this is written
    const unsigned char* context_from = p; // the look back for "[" stops here
    Context context = context_;            // the context at context_from
    // Where the byte before ends a pair or a control sequence, not text.
    const unsigned char* markup_end = nullptr;
    // Whether the byte before `at` is an ASCII letter or digit of the text.
    const auto word_before = [&](const unsigned char* at) {
        if (at == markup_end)
            return false;
        return at == begin ? word_before_ : is_ascii_letter_or_digit(at[-1]);
    };
    // Plain text up to `to`; a short run in one 16-byte copy where the
    // bytes are there (the room has the slack).
    const auto write_plain = [&](const unsigned char* to) {
        const auto size = static_cast<std::size_t>(to - copied);
        if (size <= 16 && end - copied >= 16)
            std::memcpy(out, copied, 16);
        else
            std::memcpy(out, copied, size);
        out += size;
        copied = to;
    };
    // After a construct written in its own way, plain text starts afresh.
    const auto done_with = [&](const unsigned char* next) {
        p = next;
        copied = next;
        context_from = next;
        context = Context::text;
    };
    const auto is_jamo = [&](const unsigned char* close) {
        return tables::jamo_index(reinterpret_cast<const char*>(p),
                                  static_cast<std::size_t>(close - p + 1)) >= 0;
    };
    // The compatibility jamo of a transliteration from p to `close`, if it is one.
    const auto put_jamo = [&](const unsigned char* close) {
        const int jamo = tables::jamo_index(reinterpret_cast<const char*>(p),
                                            static_cast<std::size_t>(close - p + 1));
        if (jamo < 0)
            return false;
        write_plain(p);
        out = put_scalar(out, 0x3131 + static_cast<char32_t>(jamo));
        done_with(close + 1);
        return true;
    };

    if (in_control_word_) {
        while (p < end && is_ascii_letter(*p))
            ++p;
        if (p == end && !at_end) {
            write_plain(end);
            out_ref = out;
            return end;
        }
        in_control_word_ = false;
        context_from = p;
        context = Context::after_markup;
        markup_end = p;
    }

    for (;;) {
        p = skip_plain(p, end);
        if (p == end)
            break;
        const unsigned byte = *p;
        const auto left = static_cast<std::size_t>(end - p);

        if (byte >= 0x80) { // pairs, before anything else
            // A lead byte last on its line stands alone: the line end is kept.
            if (left < 2 || p[1] == '\n') {
                if (left < 2 && !at_end)
                    break;
                write_plain(p);
                note_problem(offset + static_cast<std::uint64_t>(p - begin));
                out = put_scalar(out, 0xFFFD);
                done_with(p + 1);
                continue;
            }
            write_plain(p);
            do {
                const tables::Utf8Text& text =
                    tables::sjis_pair_texts[tables::sjis_pair_slot(p[0], p[1])];
                std::memcpy(out, &text, sizeof text);
                out += text.length & tables::utf8_length_mask;
                // A bad lead stands alone: its next byte is read afresh, so
                // no ASCII byte goes into the U+FFFD.
                if ((text.length & tables::not_a_character) != 0) {
                    note_problem(offset + static_cast<std::uint64_t>(p - begin));
                    p += 1;
                } else {
                    p += 2;
                }
            } while (end - p >= 2 && *p >= 0x80 && p[1] != '\n');
            done_with(p);
            markup_end = p;
            continue;
        }

        if (byte == '\\') {
            if (left >= 4 && std::memcmp(p, "\\hg{", 4) == 0) {
                const unsigned char* const letters = p + 4;
                const unsigned char* const limit =
                    letters + std::min(static_cast<std::size_t>(end - letters), group_limit_ + 1);
                write_plain(p);
                if (group_run_ != nullptr &&
                    end - p >= static_cast<std::ptrdiff_t>(group_run_reach)) {
                    const unsigned char* run_end = group_run_(p, end, out);
                    if (run_end != nullptr) {
                        done_with(run_end);
                        continue;
                    }
                }
                char* syllables = out;
                const unsigned char* q = letters;
                bool sound = false;
                const unsigned char* short_end = nullptr;
                if (end - letters >= 64) {
                    short_end = put_group_32(letters, sound, syllables);
                    if (short_end == nullptr)
                        short_end = put_short_group(letters, sound, syllables);
                }
                if (short_end != nullptr) {
                    q = short_end;
                } else {
                    const GroupEnd group = put_syllables(letters, limit, syllables);
                    q = group.end;
                    sound = group.sound;
                }
                if (sound && q < limit && *q == '}') {
                    out = syllables;
                    done_with(q + 1);
                    continue;
                }
                while (q < limit && is_code_letter(*q))
                    ++q;
                if (q == end && !at_end && static_cast<std::size_t>(q - letters) <= group_limit_)
                    break; // the group goes on in the next block
                if (q < limit && (*q == ' ' || *q == '\t' || *q == '\n')) {
                    const LinedGroup lined = put_lined_group(letters, end, at_end, out);
                    if (lined.undecided)
                        break; // the group may go on in the next block
                    if (lined.end != nullptr) {
                        done_with(lined.end);
                        continue;
                    }
                }
                note_problem(offset + static_cast<std::uint64_t>(p - begin));
                std::memcpy(out, p, static_cast<std::size_t>(q - p));
                out += q - p;
                done_with(q);
                continue;
            }
            if (left < 2) {
                if (!at_end)
                    break;
                ++p;
                continue;
            }
            const unsigned next = p[1];
            if (next >= 0x80) { // a backslash alone: the pair is read first
                ++p;
                continue;
            }
            if (!is_ascii_letter(next)) { // a control symbol; "\\\\" takes only a length
                p += 2;
                context_from = p;
                context = next == '\\' ? Context::text : Context::after_markup;
                markup_end = p;
                continue;
            }
            if (next == 'h' && left < 4 && !at_end && (left < 3 || p[2] == 'g'))
                break; // "\h" or "\hg" may begin a group
            const unsigned char* q = p + 2;
            while (q < end && is_ascii_letter(*q))
                ++q;
            p = q;
            if (q == end && !at_end) {
                in_control_word_ = true;
                break;
            }
            context_from = p;
            context = Context::after_markup;
            markup_end = p;
            continue;
        }

        // A bracket before a byte that begins no marker or transliteration
        // after it (as "[0]", "[-]", "<%s>" or the "<" of "<\hg{...}>")
        // begins nothing, wherever it closes.
        if (left >= 2 && !is_code_letter(p[1]) &&
            (byte == '[' ? p[1] != '0' : p[1] != ' ' && p[1] != '[')) {
            ++p;
            continue;
        }

        if (byte == '[') {
            if (!options_.keep_markers && left >= 8 && is_ks_marker(p)) {
                write_plain(p);
                const unsigned char* q = ks_markers_ != nullptr ? ks_markers_(p, end, out) : p;
                while (end - q >= 8 && is_ks_marker(q)) {
                    const tables::Utf8Text* text = ks_marker_text(q);
                    if (text == nullptr)
                        break;
                    std::memcpy(out, text, sizeof *text);
                    out += text->length;
                    q += 8;
                }
                if (q != p) {
                    done_with(q);
                    continue;
                }
            }
            const std::size_t reach = std::min(left, longest_marker);
            const auto* close =
                static_cast<const unsigned char*>(std::memchr(p + 1, ']', reach - 1));
            if (close == nullptr && left < longest_marker && !at_end)
                break;
            if (close != nullptr) {
                const long marker = marker_character(p, close);
                if (marker >= 0) {
                    if (marker != no_character && !options_.keep_markers) {
                        write_plain(p);
                        out = put_scalar(out, static_cast<char32_t>(marker));
                        done_with(close + 1);
                    } else { // kept, and still no "]" of LaTeX's own
                        p = close + 1;
                        context_from = p;
                        context = Context::text;
                    }
                    continue;
                }
                // After markup, a "[" is LaTeX's unless a group, a
                // transliteration or a marker follows it directly.
                const auto size = static_cast<std::size_t>(close - p + 1);
                if (!options_.keep_jamo && size <= tables::longest_square_jamo && !word_before(p) &&
                    is_jamo(close)) {
                    const Found text = context_at(context_from, p, context) == Context::text
                                           ? Found::yes
                                           : construct_at(close + 1, end, at_end);
                    if (text == Found::undecided)
                        break;
                    if (text == Found::yes && put_jamo(close))
                        continue;
                }
            }
            ++p;
            continue;
        }

        // "<"
        if (!options_.keep_jamo) {
            const std::size_t reach = std::min(left, tables::longest_jamo);
            const auto* close =
                static_cast<const unsigned char*>(std::memchr(p + 1, '>', reach - 1));
            if (close == nullptr && left < tables::longest_jamo && !at_end)
                break;
            if (close != nullptr && !word_before(p) && is_jamo(close)) {
                const Found tag = closed_on_its_line(p, close, end, at_end);
                if (tag == Found::undecided)
                    break;
                if (tag == Found::no && put_jamo(close))
                    continue;
            }
        }
        ++p;
    }
    write_plain(p);
    context_ = context_at(context_from, p, context);
    word_before_ = word_before(p);
    out_ref = out;
    return p;
}

// A group whose codes go on after a line end, as when a line is broken inside
// a hand-written group: the line end and the blanks around it count for
// nothing, but a blank line, or a blank with no line end, ends the group.
TarnelReader::LinedGroup TarnelReader::put_lined_group(const unsigned char* letters,
                                                       const unsigned char* end, bool at_end,
                                                       char*& out) {
    std::size_t size = 0;
    const unsigned char* p = letters;
    const auto too_long = [&] {
        return static_cast<std::size_t>(p - letters) > group_limit_;
    };
    while (p < end && !too_long()) {
        if (is_code_letter(*p)) {
            lined_letters_[size++] = *p++;
            continue;
        }
        if (*p == '}')
            break;
        unsigned line_ends = 0;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n'))
            line_ends += *p++ == '\n' ? 1 : 0;
        if (p == end)
            break;
        if (line_ends != 1)
            return {nullptr, false};
    }
    if (p == end || too_long())
        return {nullptr, !at_end && !too_long()};
    if (*p != '}' || size == 0)
        return {nullptr, false};
    char* syllables = out;
    const GroupEnd group =
        put_syllables(lined_letters_.data(), lined_letters_.data() + size, syllables);
    if (!group.sound || group.end != lined_letters_.data() + size)
        return {nullptr, false};
    out = syllables;
    return {p + 1, false};
}

char* TarnelReader::convert(const char* in_chars, std::size_t size, char* out) {
    const auto* const in = reinterpret_cast<const unsigned char*>(in_chars);
    std::size_t at = 0;
    // What waited from the last block, with as much of this one as decides
    // it: more at each round, so that a long group is read a few times only.
    while (carry_size_ > 0 && at < size) {
        const std::size_t take = std::min(
            {size - at, carry_capacity - carry_size_, std::max<std::size_t>(carry_size_, 32)});
        std::memcpy(carry_ + carry_size_, in + at, take);
        const std::size_t waited = carry_size_;
        carry_size_ += take;
        at += take;
        const unsigned char* stop = scan(carry_, carry_ + carry_size_, false, carry_offset_, out);
        const auto done = static_cast<std::size_t>(stop - carry_);
        if (done >= waited) { // decided: the rest is read again from the block
            at -= carry_size_ - done;
            carry_size_ = 0;
        } else {
            std::memmove(carry_, stop, carry_size_ - done);
            carry_size_ -= done;
            carry_offset_ += done;
        }
    }
    if (carry_size_ == 0 && at < size) {
        const unsigned char* stop = scan(in + at, in + size, false, consumed_ + at, out);
        carry_size_ = static_cast<std::size_t>(in + size - stop);
        std::memcpy(carry_, stop, carry_size_);
        carry_offset_ = consumed_ + static_cast<std::size_t>(stop - in);
    }
    consumed_ += size;
    return out;
}

char* TarnelReader::finish(char* out) {
    if (carry_size_ > 0 || in_control_word_)
        scan(carry_, carry_ + carry_size_, true, carry_offset_, out);
    carry_size_ = 0;
    in_control_word_ = false;
    return out;
}

} // namespace hanfold
