// The AVX-512 kernel (F, BW, VBMI and VBMI2): the mask of a chunk in one
// compare, any ASCII run of a chunk in one 64-byte copy, the list of a
// chunk's codes for the segment walk packed in one compress per half chunk,
// and a chunk of 32 Hanja codes in a few vector steps: their markers are
// spelled out in the vector unit.
#include "kernel_base.hpp"

#if defined(HANFOLD_KERNELS_X86_64)
#include <cstring>
#include <immintrin.h>

HANFOLD_TARGET_BEGIN("avx512f,avx512bw,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")
#include "walk_chunks.hpp"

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

struct Avx512 {
    static std::uint64_t high_bit_mask(const unsigned char* p) {
        return _mm512_movepi8_mask(_mm512_loadu_si512(p));
    }
    static int count_bits(std::uint64_t mask) { return __builtin_popcountll(mask); }
    static void copy_ascii(char* out, const unsigned char* from, std::size_t /*count*/) {
        _mm512_storeu_si512(out, _mm512_loadu_si512(from));
    }

    // Bit n set where byte n of the 64 at p is from lowest to highest.
    static std::uint64_t bytes_in_range(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m512i bytes = _mm512_loadu_si512(p);
        return _mm512_mask_cmple_epu8_mask(
            _mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi8(static_cast<char>(lowest))), bytes,
            _mm512_set1_epi8(static_cast<char>(highest)));
    }

    // The entries of a chunk's codes, packed by the mask of their leads: the
    // place (base + the lead's place in the chunk) with the bits of `forms`
    // and `closing` at that place. Writes 64 bytes, returns the count.
    static std::size_t put_code_entries(std::uint16_t* entries, std::uint64_t leads,
                                        std::uint64_t forms, std::uint64_t closing, unsigned base) {
        const __m512i form_bit = _mm512_set1_epi16(entry_form_bit);
        const __m512i closes_bit = _mm512_set1_epi16(entry_closes_bit);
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
            _mm512_storeu_si512(entries + count, _mm512_maskz_compress_epi16(bits(leads), entry));
            count += static_cast<std::size_t>(__builtin_popcount(bits(leads)));
        }
        return count;
    }

    static bool all_codes_in(const unsigned char* p, unsigned lowest, unsigned highest) {
        const __m512i bytes = _mm512_loadu_si512(p);
        return (_mm512_cmpge_epu8_mask(bytes, _mm512_set1_epi16(static_cast<short>(lowest))) &
                _mm512_cmple_epu8_mask(bytes, _mm512_set1_epi16(static_cast<short>(highest)))) ==
               ~std::uint64_t{0};
    }

    // The markers of a chunk of 32 codes of the Hanja rows, every one
    // unmapped.
    static char* spell_hanja(const unsigned char* in, char* out, TarnelWriter& writer) {
        const __m512i bytes = _mm512_loadu_si512(in);
        const UnmappedPolicy policy = writer.policy();
        out = writer.put_group_end(out);
        if (!policy.show_unmapped)
            return out;
        if (policy.geta_for_unmapped) {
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

KernelProgress ks_kernel_avx512(const unsigned char* in, const unsigned char* end, char* out,
                                TarnelWriter& writer) {
    return walk_chunks<Avx512>(in, end, out, writer);
}

} // namespace hanfold
HANFOLD_TARGET_END
#endif
