// The input loop: standard input in large blocks, through a converter, to
// standard output through one large buffer.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "converter.hpp"

namespace hanfold {

namespace filter_io {

inline constexpr std::size_t input_block = std::size_t{256} * 1024;

// The two buffers of the run, allocated once, statically.
char* input_buffer();
char* output_buffer(); // max_output(input_block) bytes

// Reads up to input_block bytes into the input buffer; -1 with errno set on
// failure. A descriptor left non-blocking is waited on.
ssize_t read_block(int fd);

// Reads up to `size` bytes into `to`, as read_block does.
ssize_t read_into(int fd, char* to, std::size_t size);

// Writes all of [data, data + size); false with errno set on failure.
bool write_all(int fd, const char* data, std::size_t size);

// Reports "what: <error text>" in one line on standard error; returns 1.
int report(const char* what, int error);

} // namespace filter_io

// Converts everything readable from `in_fd` to `out_fd`. Returns the exit
// status: 0 at the end of input, 1 after a read or write error, which is
// reported in one line on standard error.
template <BlockConverter Converter>
int run_filter(Converter& converter, int in_fd, int out_fd) {
    using namespace filter_io;
    char* const output = output_buffer();
    int read_error = 0;
    for (;;) {
        const ssize_t got = read_block(in_fd);
        if (got < 0)
            read_error = errno;
        if (got <= 0)
            break;
        const char* end = converter.convert(input_buffer(), static_cast<std::size_t>(got), output);
        if (!write_all(out_fd, output, static_cast<std::size_t>(end - output)))
            return report("write error", errno);
    }
    // A read error ends the input as its end does: what was read is still
    // converted and written before the error is reported.
    const char* end = converter.finish(output);
    if (!write_all(out_fd, output, static_cast<std::size_t>(end - output)))
        return report("write error", errno);
    return read_error != 0 ? report("read error", read_error) : 0;
}

} // namespace hanfold
