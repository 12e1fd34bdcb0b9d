// The tables that read Tarnel text back, as make_unfold_tables wrote them
// from hanfold's own sources and the two tables taken from the system's
// decoders, once it had proved their invariants; here the compiler checks
// what the readers rely on.
#include "unfold_tables.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "letters.hpp"
#include "symbol_sources.hpp"

namespace hanfold::tables {

namespace {

#include "unfold_tables.inc"

// All three bytes are compared, even those past the length, so a table entry must hold zeros
// there, as utf8_of leaves them. An entry marked not_a_character never matches, because the mark
// changes its length.
constexpr bool same_text(const Utf8Text& text, std::uint32_t scalar) {
    const Utf8Text expected = utf8_of(scalar);
    return text.length == expected.length && text.bytes[0] == expected.bytes[0] &&
           text.bytes[1] == expected.bytes[1] && text.bytes[2] == expected.bytes[2];
}

// The lead byte must be 0x80 or more, or the slot's subtraction wraps. 0x81AC splits into 0x81 and
// 0xAC and gives slot 1 * 256 + 172 = 428.
constexpr const Utf8Text& pair_text(unsigned sjis) {
    return built_sjis_pair_texts[sjis_pair_slot(sjis >> 8, sjis & 0xFFU)];
}

static_assert(same_text(pair_text(0x81AC), 0x3013), "the geta mark reads back as U+3013");
static_assert(same_text(pair_text(0x8141), 0xFF0C) && same_text(pair_text(0x815B), 0x2015),
              "rows written as another character read back as their KS character");
static_assert(same_text(pair_text(0x889F), 0x4E9C),
              "other JIS X 0208 pairs as the decoder reads them");
// The length is 0x83 here; utf8_length_mask takes the mark off and leaves the 3 bytes to write.
static_assert(pair_text(0x8040).length == (3 | not_a_character) &&
                  pair_text(0x8040).bytes[0] == '\xEF' && pair_text(0x8040).bytes[1] == '\xBF' &&
                  pair_text(0x8040).bytes[2] == '\xBD',
              "a pair that is no character is U+FFFD, marked");

static_assert(built_ks_scalars[ks_slot(0xCA, 0xA1)] == 0x4F3D &&
                  same_text(built_ks_texts[ks_slot(0xCA, 0xA1)], 0x4F3D) &&
                  built_ks_scalars[ks_slot(0xAD, 0xA1)] == 0 &&
                  built_ks_texts[ks_slot(0xAD, 0xA1)].length == 0,
              "a KS code's character where the decoder reads one, none elsewhere");

// A tail's entry lies in the slot of its bytes: the readers compare only
// the bytes.
constexpr bool tail_entries_in_their_slots() {
    for (std::size_t slot = 0; slot < built_tail_entries.size(); ++slot) {
        const std::uint64_t entry = built_tail_entries[slot];
        // The hash covers the letters alone, so the number kept from bit 48 is masked off first.
        // Empty slots are passed over, since 0 hashes to slot 0 only.
        if (entry != 0 && tail_hash(entry & tail_bytes_mask) != slot)
            return false;
    }
    return true;
}
static_assert(tail_entries_in_their_slots());

static_assert(same_text(built_syllable_texts[0], first_syllable) &&
                  same_text(built_syllable_texts[syllable_count - 1],
                            first_syllable + syllable_count - 1) &&
                  built_syllable_texts[syllable_count].length == 0,
              "a syllable's text by its number, none past the last");
// Masking with 16383 leaves every number up to 11171 as it is, but drops a sign: no_part, -16384,
// becomes 0, the slot of the first syllable. Only the sum's sign, before masking, tells such a
// code from a real one.
static_assert(syllable_count <= syllable_text_slots &&
                  (syllable_text_slots & (syllable_text_slots - 1)) == 0,
              "a syllable's number, masked to the slots, finds its text");

} // namespace

// These are constant-initialised, so they can be read even while other files' globals are being
// constructed.
const std::array<Utf8Text, sjis_pair_slots> sjis_pair_texts = built_sjis_pair_texts;
const std::array<std::uint16_t, ks_code_slots> ks_scalars = built_ks_scalars;
const std::array<Utf8Text, ks_code_slots> ks_texts = built_ks_texts;
const SyllableReading syllable_reading = {built_tail_entries, built_syllable_texts,
                                          built_initial_indices};

// Linear probing from the text's hash, going round from slot 255 to 0. A negative slot ends the
// search, so the table must keep at least one, or an unknown text would loop forever.
int jamo_index(const char* text, std::size_t size) {
    for (std::size_t slot = text_hash(text, size) % jamo_slots; built_jamo_slots[slot] >= 0;
         slot = (slot + 1) % jamo_slots) {
        const std::string_view value =
            jamo_values[static_cast<std::size_t>(built_jamo_slots[slot])];
        // Different texts can meet in one slot, so the whole value decides, its length included.
        if (value == std::string_view(text, size))
            return built_jamo_slots[slot];
    }
    return -1;
}

} // namespace hanfold::tables
