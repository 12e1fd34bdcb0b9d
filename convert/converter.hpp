// A converter is a reader of one input encoding and the Tarnel writer, fed
// block by block. A character cut between two blocks waits in the reader for
// the next one, so the output never depends on where the blocks were cut.
// The converter writes into a buffer the caller provides and owns no memory.
#pragma once

#include <concepts>
#include <cstddef>

#include "kernels/kernel.hpp"
#include "tarnel_writer.hpp"

namespace hanfold {

// Room that a convert() call may need for `size` bytes of input: at most 7
// output bytes per input byte, a character left from the previous block, and
// the slack of the kernels' stores. finish() needs max_finish_output.
//
// - KS text: a two-byte code writes at most "}" and a 13-character jamo.
// - UTF-8: a malformed byte writes "}[0xhh]", 7 bytes; a character of n bytes
//   at most "}" and 10 more for n = 4 ("[U+10FFFF]"), "}" and a 13-character
//   jamo for n = 3, "}[U+07FF]" for n = 2; an initial jamo (3 bytes) that
//   waits writes its 8 bytes with the next character, whose own bytes still
//   have their room, and composed jamo write less than their bytes would.
// - What the last block left writes at most 27 bytes: an initial jamo's 8,
//   "}" and the 3 bytes of a cut sequence as "[0xhh]" each.
// - The kernels store past the end of what they write (a run copy of up to
//   64 bytes, a 64-byte compress), but only while their margin of at least
//   80 input bytes remains, whose room lies ahead; after them a token's
//   16-byte store reaches 15 bytes past its output. 27 and 15 are within 64.
constexpr std::size_t max_output(std::size_t size) {
    return 7 * size + 64;
}
inline constexpr std::size_t max_finish_output = 64;

// A reader of one input encoding: made from the kernel it runs, it reads
// `size` bytes into `out`, which has max_output(size) bytes of room, through
// the writer, and at the end writes what still waits in it. The input loop is
// a template over the converter: a virtual interface would bring in the C++
// runtime library for its type information, and with it a megabyte of memory
// and a slower start.
template <typename R>
concept Reader = std::constructible_from<R, const Kernel&> &&
    requires(R reader, const unsigned char* in, std::size_t size, char* out, TarnelWriter& writer) {
    { reader.read(in, size, out, writer) } -> std::same_as<char*>;
    { reader.finish(out, writer) } -> std::same_as<char*>;
};

// What the input loop runs, block by block: a Converter, or hanunfold's
// reader, which writes UTF-8 and no Tarnel.
template <typename C>
concept BlockConverter = requires(C converter, const char* in, std::size_t size, char* out) {
    { converter.convert(in, size, out) } -> std::same_as<char*>;
    { converter.finish(out) } -> std::same_as<char*>;
};

template <Reader Reader>
class Converter {
public:
    // The reader runs the chosen kernel, or the one given.
    explicit Converter(Unmapped policy) : reader_(default_kernel()), writer_(policy) {}
    Converter(Unmapped policy, const Kernel& kernel) : reader_(kernel), writer_(policy) {}

    // Converts `size` bytes; `out` must have max_output(size) bytes of room.
    // Returns the end of what was written.
    char* convert(const char* in, std::size_t size, char* out) {
        return reader_.read(reinterpret_cast<const unsigned char*>(in), size, out, writer_);
    }

    // Ends the input: what still waits in the reader is converted as the end
    // of input makes it, and an open Hangul group is closed.
    char* finish(char* out) { return writer_.finish(reader_.finish(out, writer_)); }

private:
    Reader reader_;
    TarnelWriter writer_;
};

} // namespace hanfold
