// SPDX-License-Identifier: MIT
// A hint for input that is plainly in another encoding: uhanfold given
// EUC-KR, hanunfold given UTF-8 or EUC-KR text rather than Tarnel TeX. The
// programs keep the first 64 KiB of their input as it passes and, at the end,
// write one line on standard error naming the program that reads such text;
// output and exit status stay as they are. A file in the wrong encoding is
// wrong from its first line, so its head tells, at a cost that does not grow
// with the input and outside the conversion's loops.
#pragma once

#include <cstddef>
#include <cstring>

namespace hanfold {

// How the high bytes (0x80 or more) of a text read in each encoding: how many
// there are, and how many of them belong to a well-formed UTF-8 sequence, to
// a pair that the system's EUC-KR decoder reads (KS C 5601), and to a pair
// that hanunfold reads as a character (JIS X 0208 in Shift_JIS, hanfold's
// symbols and kana). Each encoding's pairs are read from the text's start, a
// high byte taking the next byte.
struct HighByteTally {
    std::size_t high = 0;
    std::size_t utf8 = 0;
    std::size_t euc_kr = 0;
    std::size_t shift_jis = 0;
};
HighByteTally tally_high_bytes(const unsigned char* text, std::size_t size);

// Which of its siblings to name, if any. A handful of high bytes is no sign:
// a hint needs at least min_high_bytes of them.
enum class OtherProgram { none, hanfold, uhanfold };
inline constexpr std::size_t min_high_bytes = 8;
// uhanfold: most high bytes are no UTF-8, and most are EUC-KR.
OtherProgram program_for_utf8_input(const HighByteTally& tally);
// hanunfold: most high bytes are no Shift_JIS, and most are UTF-8 (uhanfold)
// or else EUC-KR (hanfold).
OtherProgram program_for_tarnel_input(const HighByteTally& tally);

// The line a program writes for the hint, or null for none.
const char* utf8_input_hint(OtherProgram program);
const char* tarnel_input_hint(OtherProgram program);

// The first sample_limit bytes of the input, as they were read.
class InputSample {
public:
    static constexpr std::size_t sample_limit = std::size_t{64} * 1024;

    void keep(const char* data, std::size_t size) {
        const std::size_t taken = size < sample_limit - size_ ? size : sample_limit - size_;
        std::memcpy(bytes_ + size_, data, taken);
        size_ += taken;
    }
    bool full() const { return size_ == sample_limit; }
    HighByteTally tally() const { return tally_high_bytes(bytes_, size_); }

private:
    // Initialised, so that a static sample is constant-initialised: a guard
    // for it at run time would bring in the C++ runtime library.
    unsigned char bytes_[sample_limit]{};
    std::size_t size_ = 0;
};

// A converter for the input loop that passes each block to `converter` and
// keeps the input's first bytes in `sample`: one test a block.
template <typename Converter>
class SampledConverter {
public:
    SampledConverter(Converter& converter, InputSample& sample)
        : converter_(converter), sample_(sample) {}

    char* convert(const char* in, std::size_t size, char* out) {
        if (!sample_.full())
            sample_.keep(in, size);
        return converter_.convert(in, size, out);
    }
    char* finish(char* out) { return converter_.finish(out); }

private:
    Converter& converter_;
    InputSample& sample_;
};

// Writes `line` to standard error where it is not null.
void write_hint(const char* line);

} // namespace hanfold
