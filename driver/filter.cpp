#include "filter.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>

namespace hanfold {

namespace {

constexpr std::size_t input_block = std::size_t{64} * 1024;

char input[input_block];
char output[max_output(input_block)];

// Waits until `fd` is ready for `events` after EAGAIN; false with errno set
// when it cannot be waited on.
bool wait_for(int fd, short events) {
    pollfd wanted{fd, events, 0};
    for (;;) {
        if (::poll(&wanted, 1, -1) >= 0)
            return true; // ready, or an error condition the next call reports
        if (errno != EINTR)
            return false;
    }
}

bool would_block() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Reads up to `size` bytes; -1 with errno set on failure.
ssize_t read_some(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0)
            return got;
        if (errno == EINTR || (would_block() && wait_for(fd, POLLIN)))
            continue;
        return -1;
    }
}

// Writes all of [data, data + size); false with errno set on failure.
bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR || (would_block() && wait_for(fd, POLLOUT)))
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
        const ssize_t got = read_some(in_fd, input, sizeof input);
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
