// A converter is a reader of one input encoding and the Tarnel writer, fed
// block by block. A character cut between two blocks waits in the reader for
// the next one, so the output never depends on where the blocks were cut.
// The converter writes into a buffer the caller provides and owns no memory.
#pragma once

#include <cstddef>

#include "tarnel_writer.hpp"

namespace hanfold {

// Room that a convert() call may need for `size` bytes of input: at most 7
// output bytes per input byte (for KS text, "}" and a 13-character jamo for a
// two-byte code), a character left from the previous block, and the slack of
// the 16-byte stores. finish() needs max_finish_output.
constexpr std::size_t max_output(std::size_t size) {
    return 7 * size + 64;
}
inline constexpr std::size_t max_finish_output = 64;

// A Reader has read(in, size, out, writer) and finish(out, writer). The input
// loop is a template over the converter: a virtual interface would bring in
// the C++ runtime library for its type information, and with it a megabyte
// of memory and a slower start.
template <typename Reader>
class Converter {
public:
    explicit Converter(Unmapped policy, Reader reader = Reader())
        : reader_(reader), writer_(policy) {}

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
