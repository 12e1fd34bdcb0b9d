// SPDX-License-Identifier: MIT
#include "filter.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <poll.h>

namespace hanfold::filter_io {

namespace {

char input[input_block];
char output[max_output(input_block)];

bool would_block() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// Waits until `fd` is ready for `events` after EAGAIN; false with errno set
// when it cannot be waited on.
bool wait_for(int fd, short events) {
    pollfd wanted{fd, events, 0};
    for (;;) {
        if (::poll(&wanted, 1, -1) >= 0)
            return true; // ready, or a condition that the next call reports
        if (errno != EINTR)
            return false;
    }
}

} // namespace

char* input_buffer() {
    return input;
}

char* output_buffer() {
    return output;
}

ssize_t read_block(int fd) {
    return read_into(fd, input, sizeof input);
}

ssize_t read_into(int fd, char* to, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, to, size);
        if (got >= 0)
            return got;
        if (errno == EINTR || (would_block() && wait_for(fd, POLLIN)))
            continue;
        return -1;
    }
}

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

} // namespace hanfold::filter_io
