// SPDX-License-Identifier: MIT
#include "parallel_filter.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>
#include <sched.h>

namespace hanfold::parallel_io {

InputKind examine_input(int fd) {
    InputKind kind;
    struct stat status {};
    // On failure the defaults stand, and the caller takes the input for a stream.
    if (::fstat(fd, &status) != 0)
        return kind;
    if (S_ISREG(status.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0) {
            kind.file = true;
            kind.start = static_cast<std::uint64_t>(at);
            // The offset may already lie past the end, where the unsigned difference would wrap:
            // size 100 at offset 150 leaves 0.
            kind.left = status.st_size > at ? static_cast<std::uint64_t>(status.st_size - at) : 0;
        }
        return kind;
    }
    if (S_ISFIFO(status.st_mode)) {
        // A pipe holds this much at most: a read of it all means that the
        // writer is ahead.
        const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
        // A 64 KiB pipe lowers full_read from 256 KiB to 64 KiB; otherwise no read of it could
        // count as full and the run would stay on one thread.
        if (capacity > 0 && static_cast<std::size_t>(capacity) < kind.full_read)
            kind.full_read = static_cast<std::size_t>(capacity);
        kind.narrow_pipe = capacity < 0 || static_cast<std::size_t>(capacity) < pipe_room;
    }
    return kind;
}

void widen_pipe(int fd) {
    (void)::fcntl(fd, F_SETPIPE_SZ, static_cast<int>(pipe_room)); // refused past the limit
}

std::size_t read_at(int fd, char* to, std::size_t size, std::uint64_t offset, int& error) {
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's own offset alone, so several threads can read through one
        // descriptor at once.
        const ssize_t got = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Written only on failure, so the caller sets it to 0 beforehand. The bytes read
            // before the failure are still returned.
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

int current_cpu() {
    return ::sched_getcpu();
}

void move_to_a_cpu_of_its_own(unsigned turn, int taken) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    // The CPUs to choose from; `taken` is subtracted only if it is in the allowed set.
    const int count = CPU_COUNT(&allowed) - (taken >= 0 && CPU_ISSET(taken, &allowed) ? 1 : 0);
    if (count < 1)
        return;
    int place = static_cast<int>(turn % static_cast<unsigned>(count));
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        // The order of the tests matters: place counts down only on CPUs that may be chosen. With
        // CPUs 0 to 3 allowed, 1 taken and turn 4, count is 3 and place 1, so 0 and 1 are passed
        // over and 2 is chosen.
        if (!CPU_ISSET(cpu, &allowed) || cpu == taken || place-- > 0)
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0)
            (void)::sched_setaffinity(0, sizeof allowed, &allowed);
        return;
    }
}

namespace {

std::size_t whole_pages(std::size_t bytes, std::size_t page) {
    // Rounds up to a multiple of the page: 5000 bytes with pages of 4096 give 8192.
    return (bytes + page - 1) / page * page;
}

} // namespace

bool SlotMemory::map(std::size_t count, std::size_t input, std::size_t output) {
    const long page_size = ::sysconf(_SC_PAGESIZE);
    const std::size_t page = page_size > 0 ? static_cast<std::size_t>(page_size) : 4096;
    // Input and output are rounded separately, so no two buffers share a page.
    input_bytes_ = whole_pages(input, page);
    slot_bytes_ = input_bytes_ + whole_pages(output, page);
    const std::size_t inside = count * slot_bytes_;
    // Everything is reserved without access and only the inside opened below, which leaves the
    // first and last page closed.
    void* mapping =
        ::mmap(nullptr, inside + 2 * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    if (::mprotect(static_cast<char*>(mapping) + page, inside, PROT_READ | PROT_WRITE) != 0) {
        ::munmap(mapping, inside + 2 * page);
        // mapping_ is still null here, so the caller may try again with a smaller count and the
        // destructor has nothing to unmap.
        return false;
    }
    mapping_ = static_cast<char*>(mapping);
    mapping_bytes_ = inside + 2 * page;
    base_ = mapping_ + page;
    return true;
}

SlotMemory::~SlotMemory() {
    if (mapping_ != nullptr)
        ::munmap(mapping_, mapping_bytes_);
}

} // namespace hanfold::parallel_io
