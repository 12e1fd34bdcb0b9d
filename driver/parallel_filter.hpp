// SPDX-License-Identifier: MIT
// The input loop on many threads: large blocks of input cut at safe places,
// the pieces converted side by side, each by a fresh converter, and written
// in input order. A safe cut makes the output of the pieces that of the
// whole, so the output is the one-thread loop's, byte for byte.
//
// It runs only where it pays and nobody can tell: on a regular file of
// enough pieces to share out, or on a stream whose reads come back full (a
// pipe is widened first, or else read on one thread). Every thread claims
// the next piece itself, reads it, converts it and writes whatever is next
// in order.
// A stream has one reader at a time, the claimer, and before each read it
// asks whether the read would wait; if so, everything read so far is
// converted and written first, so that a slow writer sees each line as soon
// as the one-thread loop would show it.
//
// Threads and locks are POSIX's own: hanfold and uhanfold link the C library
// alone, and start as fast as they did.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <pthread.h>
#include <semaphore.h>

#include "encoding_hint.hpp"
#include "filter.hpp"
#include "safe_cuts.hpp"

namespace hanfold {

// Bad input that a converter kept as typed: how much, and where the first was.
struct Problems {
    std::uint64_t count = 0;
    std::uint64_t first_offset = 0;

    // The problems of a piece that began at `offset`, after all before it.
    void add(std::uint64_t piece_count, std::uint64_t piece_first, std::uint64_t offset) {
        if (piece_count == 0)
            return;
        if (count == 0)
            first_offset = offset + piece_first;
        count += piece_count;
    }
};

template <typename Converter>
concept CountsProblems = requires(const Converter& converter) {
    converter.problems();
    converter.first_problem_offset();
};

// Room that a fresh converter needs for `size` bytes and its end.
template <typename Converter>
constexpr std::size_t piece_output_room(std::size_t size) {
    if constexpr (requires { Converter::max_output(size); })
        return Converter::max_output(size) + Converter::max_finish_output;
    else
        return max_output(size) + max_finish_output;
}

namespace parallel_io {

// A piece is about piece_size bytes; its cut is looked for in the cut_window
// bytes after that.
inline constexpr std::size_t piece_size = std::size_t{256} * 1024;
inline constexpr std::size_t cut_window = std::size_t{64} * 1024;
inline constexpr std::size_t piece_capacity = piece_size + cut_window;
inline constexpr std::size_t first_look = std::size_t{4} * 1024;

// A file's pieces: a smaller file is cut finer, so that the first piece of
// each slot, which faults in that slot's pages, touches fewer of them; a
// large one in pieces of piece_size, which leave fewer cuts to look for and
// pieces to claim.
inline constexpr std::size_t smallest_file_piece = std::size_t{64} * 1024;
inline constexpr std::uint64_t finer_file_pieces = 64;
constexpr std::size_t file_piece_size(std::uint64_t left) {
    const std::uint64_t share = left / finer_file_pieces;
    return share < smallest_file_piece ? smallest_file_piece
           : share > piece_size        ? piece_size
                                       : static_cast<std::size_t>(share);
}

// A regular file of fewer pieces of piece_size is converted on one thread.
inline constexpr std::size_t shared_file_pieces = 8;

// A pipe narrower than this is read on one thread: a writer that is ahead
// fills it in many small turns, each of which costs a wake-up on both sides,
// and many threads empty it faster than it is refilled.
inline constexpr std::size_t pipe_room = std::size_t{1} << 20;

struct InputKind {
    bool file = false;                              // a regular file that pread() reads
    bool narrow_pipe = false;                       // a pipe of less than pipe_room
    std::uint64_t start = 0;                        // a file's offset when the run began
    std::uint64_t left = 0;                         // a file's bytes after it
    std::size_t full_read = filter_io::input_block; // a stream's read when its writer is ahead
};
InputKind examine_input(int fd);

// Widens a pipe to pipe_room, if the system allows. A writer that is ahead
// may then be that much ahead; a writer of a line at a time sees no change.
void widen_pipe(int fd);

// Reads `size` bytes at `offset` unless the file ends or fails first: the
// bytes read, and errno in `error` after a failure.
std::size_t read_at(int fd, char* to, std::size_t size, std::uint64_t offset, int& error);

// Whether a read of `fd` would return without waiting.
bool readable_now(int fd);

// Leaves a file's offset past what the run read, as the one-thread loop does.
void seek_to(int fd, std::uint64_t offset);

// The CPU that the calling thread runs on, or -1.
int current_cpu();

// Moves the calling thread to the `turn`th of the CPUs that it may run on,
// `taken` (another thread's, or -1) left out, and then lets it run on all of
// them again. On a busy machine the scheduler may keep a new or woken thread
// on the CPU of the thread that made or woke it, where the two take turns
// until a tick moves one; a thread that has moved keeps its CPU from then on.
void move_to_a_cpu_of_its_own(unsigned turn, int taken);

// The bytes of every slot in one private mapping, made before any thread
// starts and untouched until written: no thread maps or unmaps while others
// fault their pages in, and a page of no access at either end stops a
// stray store.
class SlotMemory {
public:
    SlotMemory() = default;
    SlotMemory(const SlotMemory&) = delete;
    SlotMemory& operator=(const SlotMemory&) = delete;
    ~SlotMemory();

    // Room for `count` slots of `input` and `output` bytes each, made once;
    // false, and nothing made, when there is no memory for it.
    bool map(std::size_t count, std::size_t input, std::size_t output);
    char* input(std::size_t slot) const { return base_ + slot * slot_bytes_; }
    char* output(std::size_t slot) const { return input(slot) + input_bytes_; }

private:
    char* mapping_ = nullptr;
    std::size_t mapping_bytes_ = 0;
    char* base_ = nullptr;
    std::size_t input_bytes_ = 0;
    std::size_t slot_bytes_ = 0;
};

} // namespace parallel_io

// Converts standard input to standard output on `threads` threads, this one
// among them, as run_filter does on one. run() returns the exit status.
template <typename Converter, typename Options>
class ParallelFilter {
public:
    static constexpr unsigned max_workers = 256;

    // `sample`, when not null, keeps the input's first bytes.
    ParallelFilter(const Options& options, const CutRule& rule, unsigned threads, int in_fd,
                   int out_fd, InputSample* sample)
        : options_(options), rule_(rule),
          workers_(threads - 1 < max_workers ? threads - 1 : max_workers),
          slot_limit_(slots_a_worker * workers_ + slots_beyond_workers), in_fd_(in_fd),
          out_fd_(out_fd), sample_(sample) {}
    ParallelFilter(const ParallelFilter&) = delete;
    ParallelFilter& operator=(const ParallelFilter&) = delete;
    ~ParallelFilter() { stop_workers(); }

    // `problems` sums those of every piece.
    int run(Problems& problems) {
        parallel_io::InputKind kind = parallel_io::examine_input(in_fd_);
        if (kind.narrow_pipe) {
            parallel_io::widen_pipe(in_fd_);
            kind = parallel_io::examine_input(in_fd_);
            one_thread_only_ = kind.narrow_pipe;
        }
        if (kind.file)
            run_file(kind);
        else
            run_stream(kind);
        stop_workers();
        problems = problems_;
        if (kind.file)
            parallel_io::seek_to(in_fd_, kind.start + consumed_);
        if (write_error_ != 0)
            return filter_io::report("write error", write_error_);
        if (read_error_ != 0)
            return filter_io::report("read error", read_error_);
        return 0;
    }

    // Whether the input is a regular file too small to share out, which
    // the one-thread loop takes: each slot's first use faults in its pages,
    // which costs several times the conversion of its piece, and a file of
    // few pieces gains less than that from the threads.
    static bool small_file(int fd) {
        const parallel_io::InputKind kind = parallel_io::examine_input(fd);
        return kind.file && kind.left < parallel_io::shared_file_pieces * parallel_io::piece_size;
    }

private:
    struct Slot {
        char* input = nullptr;    // piece_capacity bytes
        char* output = nullptr;   // piece_output_room(piece_capacity) bytes
        std::uint64_t offset = 0; // of its first byte, from where the run began
        std::size_t size = 0;
        bool read_by_worker = false; // the worker reads its bytes from the file
        bool ends_input = false;     // the input ends with it
        int read_error = 0;
        std::size_t output_size = 0;
        Problems problems;
        std::uint64_t ticket = 0; // pieces are written in the order of their tickets
    };

    // Two pieces a worker, so that a thread held up by another tenant of
    // the machine keeps the rest from waiting, and three beyond: this
    // thread's, and two that wait to be written or taken.
    static constexpr std::size_t slots_a_worker = 2;
    static constexpr std::size_t slots_beyond_workers = 3;
    static constexpr std::size_t max_slots = slots_a_worker * max_workers + slots_beyond_workers;

    // --- Slots and workers ---

    // A slot that no piece holds without waiting for one, or null: the one
    // freed last first, whose pages are in already, and an untouched one
    // only when none is free. The first write to a page costs many times
    // its conversion, so the threads touch only the slots they keep busy at
    // once, at most all of them, however long the input.
    Slot* unused_slot() {
        if (free_count_ > 0)
            return free_[--free_count_];
        if (next_unused_ < slot_limit_)
            return &slots_[next_unused_++];
        return nullptr;
    }

    void release(Slot* slot) { free_[free_count_++] = slot; }

    // Every thread, this one too, claims pieces until none is left.
    void start_claimers() {
        // Fewer slots when memory is short; with none, this thread converts
        // the rest alone.
        while (slot_limit_ > 0 &&
               !memory_.map(slot_limit_, parallel_io::piece_capacity,
                            piece_output_room<Converter>(parallel_io::piece_capacity)))
            slot_limit_ /= 2;
        for (std::size_t n = 0; n < slot_limit_; ++n) {
            slots_[n].input = memory_.input(n);
            slots_[n].output = memory_.output(n);
        }
        // Each worker moves to a CPU of its own and sleeps until all are
        // made: the scheduler may put a new thread beside a busy one, this
        // one among them, and the two then share a CPU until its next tick.
        // This thread sleeps until each has started, so that one put beside
        // it runs at once rather than after that tick.
        if (slot_limit_ > 0 && sem_init(&gate_, 0, 0) == 0 && sem_init(&started_up_, 0, 0) == 0) {
            claimer_cpu_ = parallel_io::current_cpu();
            while (started_ < workers_ &&
                   pthread_create(&threads_[started_], nullptr, &ParallelFilter::work, this) == 0)
                ++started_;
            for (unsigned n = 0; n < started_; ++n)
                while (sem_wait(&started_up_) != 0) { // EINTR alone
                }
            for (unsigned n = 0; n < started_; ++n)
                sem_post(&gate_);
        }
        claim_pieces();
    }

    void stop_workers() {
        for (unsigned n = 0; n < started_; ++n)
            pthread_join(threads_[n], nullptr);
        started_ = 0;
    }

    static void* work(void* self) {
        auto* filter = static_cast<ParallelFilter*>(self);
        parallel_io::move_to_a_cpu_of_its_own(filter->next_turn_.fetch_add(1),
                                              filter->claimer_cpu_);
        sem_post(&filter->started_up_);
        while (sem_wait(&filter->gate_) != 0) { // EINTR alone
        }
        filter->claim_pieces();
        return nullptr;
    }

    // A fresh converter from the piece's first byte to its end.
    void convert_piece(Slot& slot, std::optional<Converter>& converter) {
        if (slot.read_by_worker) {
            int error = 0;
            const std::size_t got = parallel_io::read_at(in_fd_, slot.input, slot.size,
                                                         file_start_ + slot.offset, error);
            if (got < slot.size) { // the file ended or failed early: the input ends here
                slot.size = got;
                slot.ends_input = true;
                slot.read_error = error;
            }
        }
        converter.emplace(options_);
        // Its end too, at a cut as at the end of input: what a reader holds
        // back to look ahead (a "<" that may begin a transliteration, say)
        // comes out as the whole text would have it.
        char* out = converter->finish(converter->convert(slot.input, slot.size, slot.output));
        slot.output_size = static_cast<std::size_t>(out - slot.output);
        if constexpr (CountsProblems<Converter>)
            slot.problems = {converter->problems(), converter->first_problem_offset()};
    }

    // --- One thread, as run_filter converts ---

    void begin_one_thread(std::uint64_t offset) {
        serial_.emplace(options_);
        serial_start_ = offset;
    }

    // Converts and writes `size` bytes; false after a failed write.
    bool one_thread_block(const char* in, std::size_t size) {
        if (sample_ != nullptr && !sample_->full())
            sample_->keep(in, size);
        char* const output = filter_io::output_buffer();
        const char* end = serial_->convert(in, size, output);
        if (filter_io::write_all(out_fd_, output, static_cast<std::size_t>(end - output)))
            return true;
        write_error_ = errno;
        ended_ = true;
        return false;
    }

    void end_one_thread(std::uint64_t offset) {
        char* const output = filter_io::output_buffer();
        const char* end = serial_->finish(output);
        if (!filter_io::write_all(out_fd_, output, static_cast<std::size_t>(end - output))) {
            write_error_ = errno;
            ended_ = true;
            return;
        }
        if constexpr (CountsProblems<Converter>)
            problems_.add(serial_->problems(), serial_->first_problem_offset(), serial_start_);
        consumed_ = offset;
    }

    // Goes on with this thread's converter from `offset`, block by block
    // into filter_io::input_buffer(), until the input ends, or until
    // `promote` says that a read came back full and a safe cut is found in
    // its block: then up to the cut, and the `rest` bytes after it are left
    // at `rest_at` in that buffer. Returns the offset reached.
    template <typename Read, typename Promote>
    std::uint64_t run_one_thread(std::uint64_t offset, Read read, Promote promote) {
        char* const input = filter_io::input_buffer();
        rest_ = 0;
        rest_at_ = 0;
        for (;;) {
            const ssize_t got = read(offset);
            if (got <= 0) {
                if (got < 0)
                    read_error_ = errno;
                ended_ = true;
                break;
            }
            const auto size = static_cast<std::size_t>(got);
            std::size_t cut = no_cut;
            if (!one_thread_only_ && promote(size, offset - serial_start_))
                cut = first_safe_cut(rule_, reinterpret_cast<const unsigned char*>(input), size, 0);
            const std::size_t take = cut == no_cut ? size : cut;
            if (!one_thread_block(input, take))
                return offset;
            offset += take;
            if (cut != no_cut) {
                rest_ = size - cut;
                rest_at_ = cut;
                break;
            }
        }
        end_one_thread(offset);
        return offset;
    }

    // --- A regular file: every thread claims the next piece itself ---

    // No thread hands pieces out: each claims the next one, with its cut,
    // converts it, and writes every finished piece that is next in order.
    // A thread that another tenant of the machine holds up delays the
    // writing of its own piece alone, while the others go on converting
    // into the free slots.
    void run_file(const parallel_io::InputKind& kind) {
        file_start_ = kind.start;
        file_piece_ = parallel_io::file_piece_size(kind.left);
        if (sample_ != nullptr) { // the threads read the rest
            int error = 0;
            sample_->keep(window_, parallel_io::read_at(in_fd_, window_, InputSample::sample_limit,
                                                        file_start_, error));
            sample_ = nullptr;
        }
        start_claimers();
    }

    // Claims, converts and writes pieces until none is left to claim.
    void claim_pieces() {
        std::optional<Converter> converter;
        Slot* slot = nullptr;
        pthread_mutex_lock(&mutex_);
        for (;;) {
            if (slot == nullptr)
                slot = unused_slot();
            const bool no_memory = slot_limit_ == 0;
            if (claims_over_.load(std::memory_order_acquire))
                break;
            if (slot == nullptr && !no_memory) { // the pieces before are written first
                ++slot_waiters_;
                pthread_cond_wait(&slot_freed_, &mutex_);
                --slot_waiters_;
                continue;
            }
            pthread_mutex_unlock(&mutex_);
            pthread_mutex_lock(&claim_mutex_);
            bool claimed = false;
            if (!claims_over_.load(std::memory_order_acquire)) {
                if (no_memory) { // one thread for the rest
                    one_thread_only_ = true;
                    one_thread_from(next_offset_, filter_io::input_buffer() + rest_at_, rest_);
                } else {
                    claimed = stream_ ? claim_stream_piece(*slot) : claim_file_piece(*slot);
                }
            }
            pthread_mutex_unlock(&claim_mutex_);
            if (claimed)
                convert_piece(*slot, converter);
            pthread_mutex_lock(&mutex_);
            if (claimed) {
                finished_[slot->ticket % max_slots] = slot;
                slot = nullptr;
                write_finished_in_order();
            }
        }
        if (slot != nullptr)
            release(slot);
        pthread_mutex_unlock(&mutex_);
    }

    // Wakes one thread that waits for a slot, or every one once the claims
    // are over. The mutex is held.
    void wake_slot_waiters() {
        if (slot_waiters_ == 0)
            return;
        if (claims_over_.load(std::memory_order_relaxed))
            pthread_cond_broadcast(&slot_freed_);
        else
            pthread_cond_signal(&slot_freed_);
    }

    // Gives `slot` the next piece and its ticket; false when the text had
    // no safe cut near the piece's end and was converted past it on one
    // thread instead. The claim mutex is held.
    bool claim_file_piece(Slot& slot) {
        using namespace parallel_io;
        const std::uint64_t offset = next_offset_;
        const std::size_t behind = rule_.lookbehind;
        // Where the cut is looked for, and the few bytes before it.
        const std::uint64_t look = offset + file_piece_ - behind;
        const std::size_t wanted = behind + cut_window;
        // A cut is near, mostly: a few KiB first, the rest if need be.
        const std::size_t first = behind + first_look;
        int error = 0;
        std::size_t got = read_at(in_fd_, window_, first, file_start_ + look, error);
        const auto* const window = reinterpret_cast<const unsigned char*>(window_);
        std::size_t cut = first_safe_cut(rule_, window, got, behind);
        if (cut == no_cut && got == first) {
            got +=
                read_at(in_fd_, window_ + first, wanted - first, file_start_ + look + first, error);
            cut = first_safe_cut(rule_, window, got, first - behind);
        }
        if (cut == no_cut && got == wanted) { // never cut unsafely
            one_thread_from(offset, nullptr, 0);
            return false;
        }
        slot.offset = offset;
        slot.read_by_worker = true;
        slot.read_error = 0;
        slot.problems = {};
        if (cut != no_cut) {
            slot.size = static_cast<std::size_t>(look + cut - offset);
            slot.ends_input = false;
        } else { // the file ends in the window, or fails there
            slot.size = static_cast<std::size_t>(look + got - offset);
            slot.ends_input = true;
            slot.read_error = error;
            claims_over_.store(true, std::memory_order_release);
        }
        slot.ticket = next_ticket_++;
        next_offset_ = offset + slot.size;
        return true;
    }

    // Writes the finished pieces that are next in order, one thread at a
    // time, the mutex let go while it writes; a piece after the input's end
    // or a failed write is dropped. The mutex is held.
    void write_finished_in_order() {
        if (writing_)
            return; // the thread that writes takes this piece too
        writing_ = true;
        while (Slot* slot = finished_[write_turn_ % max_slots]) {
            finished_[write_turn_ % max_slots] = nullptr;
            const bool wanted = !ended_ && write_error_ == 0;
            int error = 0;
            if (wanted) {
                pthread_mutex_unlock(&mutex_);
                if (!filter_io::write_all(out_fd_, slot->output, slot->output_size))
                    error = errno;
                pthread_mutex_lock(&mutex_);
            }
            if (wanted && error != 0) {
                write_error_ = error;
            } else if (wanted) {
                problems_.add(slot->problems.count, slot->problems.first_offset, slot->offset);
                consumed_ = slot->offset + slot->size;
                if (slot->ends_input) {
                    ended_ = true;
                    read_error_ = slot->read_error;
                }
            }
            if (ended_ || write_error_ != 0)
                claims_over_.store(true, std::memory_order_release);
            release(slot);
            ++write_turn_;
            wake_slot_waiters();
            if (turn_waiter_)
                pthread_cond_signal(&all_written_);
        }
        writing_ = false;
    }

    // Once every piece claimed is written, converts on this thread the
    // `size` bytes read at `offset` and goes on from there until a piece's
    // worth is past and a safe cut is found, or the input ends. The claim
    // mutex is held, and the mutex too once the pieces are written: no other
    // thread has anything to do until then.
    void one_thread_from(std::uint64_t offset, const char* read, std::size_t size) {
        pthread_mutex_lock(&mutex_);
        while (write_turn_ != next_ticket_) {
            turn_waiter_ = true;
            pthread_cond_wait(&all_written_, &mutex_);
            turn_waiter_ = false;
        }
        if (!ended_ && write_error_ == 0) {
            begin_one_thread(offset);
            if (stream_) {
                if (one_thread_block(read, size))
                    next_offset_ = stream_on_one_thread(offset + size);
            } else {
                next_offset_ = file_on_one_thread(offset);
            }
        }
        if (ended_ || write_error_ != 0)
            claims_over_.store(true, std::memory_order_release);
        wake_slot_waiters();
        pthread_mutex_unlock(&mutex_);
    }

    std::uint64_t file_on_one_thread(std::uint64_t offset) {
        const std::uint64_t start = file_start_;
        const int fd = in_fd_;
        const std::size_t piece = file_piece_;
        return run_one_thread(
            offset,
            [start, fd](std::uint64_t at) {
                int error = 0;
                const std::size_t read = parallel_io::read_at(
                    fd, filter_io::input_buffer(), filter_io::input_block, start + at, error);
                errno = error;
                return read == 0 && error != 0 ? ssize_t{-1} : static_cast<ssize_t>(read);
            },
            [piece](std::size_t, std::uint64_t done) { return done >= piece; });
    }

    // --- A pipe, a terminal, a device: one thread until reads come back full ---

    // The bytes read past the last cut wait in filter_io::input_buffer(),
    // `rest_` of them at `rest_at_`, for the next claimer.
    void run_stream(const parallel_io::InputKind& kind) {
        stream_ = true;
        full_read_ = kind.full_read;
        begin_one_thread(0);
        next_offset_ = stream_on_one_thread(0);
        if (!ended_)
            start_claimers();
    }

    std::uint64_t stream_on_one_thread(std::uint64_t offset) {
        const int fd = in_fd_;
        const std::size_t full_read = full_read_;
        return run_one_thread(
            offset, [fd](std::uint64_t) { return filter_io::read_block(fd); },
            [full_read](std::size_t got, std::uint64_t) { return got >= full_read; });
    }

    // Reads the next piece of a stream into `slot`, the bytes left by the
    // last cut first, as long as no read waits, and gives it its ticket;
    // false when a read would wait or the piece has no safe cut, and what is
    // read was converted on one thread instead. The claim mutex is held.
    bool claim_stream_piece(Slot& slot) {
        using namespace parallel_io;
        std::memcpy(slot.input, filter_io::input_buffer() + rest_at_, rest_);
        std::size_t have = rest_;
        rest_ = 0;
        rest_at_ = 0;
        bool at_end = false;
        bool waits = false;
        int error = 0;
        while (have < piece_capacity) {
            if (!readable_now(in_fd_)) {
                waits = true;
                break;
            }
            const ssize_t got =
                filter_io::read_into(in_fd_, slot.input + have, piece_capacity - have);
            if (got <= 0) {
                if (got < 0)
                    error = errno;
                at_end = true;
                break;
            }
            have += static_cast<std::size_t>(got);
        }
        std::size_t cut = no_cut;
        if (!waits && !at_end)
            cut = first_safe_cut(rule_, reinterpret_cast<const unsigned char*>(slot.input), have,
                                 piece_size);
        if (!at_end && cut == no_cut) { // what is read goes out now
            one_thread_from(next_offset_, slot.input, have);
            return false;
        }
        slot.offset = next_offset_;
        slot.read_by_worker = false;
        slot.problems = {};
        if (at_end) {
            slot.size = have;
            slot.ends_input = true;
            slot.read_error = error;
            claims_over_.store(true, std::memory_order_release);
        } else {
            slot.size = cut;
            slot.ends_input = false;
            slot.read_error = 0;
            rest_ = have - cut;
            std::memcpy(filter_io::input_buffer(), slot.input + cut, rest_);
        }
        if (sample_ != nullptr && !sample_->full())
            sample_->keep(slot.input, slot.size);
        slot.ticket = next_ticket_++;
        next_offset_ += slot.size;
        return true;
    }

    const Options& options_;
    CutRule rule_;
    unsigned workers_; // besides this thread
    std::size_t slot_limit_;
    int in_fd_;
    int out_fd_;
    InputSample* sample_;
    std::uint64_t file_start_ = 0;
    std::size_t file_piece_ = parallel_io::piece_size;

    parallel_io::SlotMemory memory_;
    Slot slots_[max_slots];
    std::size_t next_unused_ = 0;
    Slot* free_[max_slots] = {};
    std::size_t free_count_ = 0;

    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    sem_t gate_{};       // opened once every worker is made
    sem_t started_up_{}; // posted by each worker as it starts
    pthread_t threads_[max_workers] = {};
    unsigned started_ = 0;
    int claimer_cpu_ = -1;               // this thread's CPU as the workers start
    std::atomic<unsigned> next_turn_{0}; // of the workers, to choose their CPUs

    // The pieces, claimed by every thread.
    bool stream_ = false; // set before any worker starts
    std::size_t full_read_ = 0;
    std::atomic<bool> claims_over_{false};
    pthread_mutex_t claim_mutex_ = PTHREAD_MUTEX_INITIALIZER; // over the input and what follows
    std::uint64_t next_offset_ = 0;
    std::uint64_t next_ticket_ = 0;
    // char window_[] below, where a cut is looked for
    bool writing_ = false; // under the mutex, as the rest
    std::uint64_t write_turn_ = 0;
    Slot* finished_[max_slots] = {}; // by ticket, until written
    pthread_cond_t slot_freed_ = PTHREAD_COND_INITIALIZER;
    unsigned slot_waiters_ = 0;
    // One thread at most, the claimer, waits until every piece is written.
    pthread_cond_t all_written_ = PTHREAD_COND_INITIALIZER;
    bool turn_waiter_ = false;

    std::optional<Converter> serial_; // this thread's converter
    std::uint64_t serial_start_ = 0;
    std::size_t rest_ = 0;
    std::size_t rest_at_ = 0;
    bool one_thread_only_ = false;
    // The bytes where a cut is looked for, or the input's first bytes.
    char window_[8 + parallel_io::cut_window] = {};
    static_assert(sizeof window_ >= InputSample::sample_limit);

    Problems problems_;
    std::uint64_t consumed_ = 0;
    bool ended_ = false;
    int write_error_ = 0;
    int read_error_ = 0;
};

// The input loop of every program: run_filter on one thread, else
// ParallelFilter. `problems` sums the converter's problems; `sample`, when
// not null, keeps the input's first bytes.
template <typename Converter, typename Options>
int run_filter_on_threads(const Options& options, const CutRule& rule, unsigned threads, int in_fd,
                          int out_fd, Problems& problems, InputSample* sample = nullptr) {
    using Parallel = ParallelFilter<Converter, Options>;
    if (threads > 1 && !Parallel::small_file(in_fd)) {
        // In static storage, too large for a stack to take lightly; never
        // destroyed, as run() leaves no thread behind.
        alignas(Parallel) static unsigned char storage[sizeof(Parallel)];
        return (new (storage) Parallel(options, rule, threads, in_fd, out_fd, sample))
            ->run(problems);
    }
    static std::optional<Converter> converter;
    converter.emplace(options);
    int status = 0;
    if (sample != nullptr) {
        SampledConverter<Converter> sampled(*converter, *sample);
        status = run_filter(sampled, in_fd, out_fd);
    } else {
        status = run_filter(*converter, in_fd, out_fd);
    }
    if constexpr (CountsProblems<Converter>)
        problems.add(converter->problems(), converter->first_problem_offset(), 0);
    return status;
}

} // namespace hanfold
