// SPDX-License-Identifier: MIT
#include "parallel_filter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

namespace hanfold::parallel_io {

InputKind examine_input(int fd) {
    InputKind kind;
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return kind;
    if (S_ISREG(status.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0) {
            kind.file = true;
            kind.start = static_cast<std::uint64_t>(at);
            kind.left = status.st_size > at ? static_cast<std::uint64_t>(status.st_size - at) : 0;
        }
        return kind;
    }
    if (S_ISFIFO(status.st_mode)) {
        // A pipe holds this much at most: a read of it all means that the
        // writer is ahead.
        const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
        if (capacity > 0 && static_cast<std::size_t>(capacity) < kind.full_read)
            kind.full_read = static_cast<std::size_t>(capacity);
    }
    return kind;
}

std::size_t read_at(int fd, char* to, std::size_t size, std::uint64_t offset, int& error) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool readable_now(int fd) {
    pollfd wanted{fd, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, 0);
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return true; // the read reports it
    }
}

void seek_to(int fd, std::uint64_t offset) {
    (void)::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

} // namespace hanfold::parallel_io
