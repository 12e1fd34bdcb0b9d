#include "filter.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hanfold {

namespace {

constexpr std::size_t input_block = std::size_t{64} * 1024;

char input[input_block];
char output[Converter::max_output(input_block)];

// Writes all of [data, data + size); false with errno set on failure.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

int report(const char* what, int error) {
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(error));
    return 1;
}

} // namespace

int run_filter(Converter& converter, int in_fd, int out_fd) {
    int read_error = 0;
    for (;;) {
        const ssize_t got = ::read(in_fd, input, sizeof input);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            read_error = errno;
        if (got <= 0)
            break;
        const char* end = converter.convert(input, static_cast<std::size_t>(got), output);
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
