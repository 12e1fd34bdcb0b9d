// SPDX-License-Identifier: MIT
// What the converters' fuzz targets do: feed a converter the input whole, and in blocks
// cut at points drawn from the input itself, under each of the four
// unmapped-code policies, and stop the run on any difference from a
// reference. Each block is a copy of exactly its size with exactly the output
// room the converter asks for, so that the sanitizers see any read or write
// past either.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert_helpers.hpp"
#include "kernel_sizes.hpp"

namespace hanfold::testing {

// The largest block drawn: a few segments of the kernels' walk and its
// margin, so that a block holds segments that begin and end anywhere.
inline constexpr std::size_t largest_block = 4 * segment_size + ks_kernel_margin;

// Up to eight block sizes from the input's last bytes. A byte below 0x80 is a
// small block, 1 to 8 bytes, which cuts codes, sequences and compositions
// apart; a byte from 0x80 on takes the byte before it too, for a block of
// any size up to largest_block.
inline std::vector<std::size_t> blocks_from(std::string_view input) {
    std::vector<std::size_t> blocks;
    std::size_t at = input.size();
    while (blocks.size() < 8 && at > 0) {
        const auto byte = static_cast<unsigned char>(input[--at]);
        if (byte < 0x80 || at == 0) {
            blocks.push_back(1 + byte % 8);
            continue;
        }
        const auto before = static_cast<unsigned char>(input[--at]);
        blocks.push_back(1 + ((byte & 0x7FU) << 8 | before) % largest_block);
    }
    if (blocks.empty())
        blocks.push_back(1);
    return blocks;
}

// The kernel under test is the one HANFOLD_KERNEL names, or the fastest: the
// run stops at once for a name of none that runs here.
inline void report_kernel() {
    const Kernel* kernel = chosen_kernel();
    if (kernel == nullptr) {
        std::fputs("HANFOLD_KERNEL names no kernel that runs here\n", stderr);
        std::abort();
    }
    std::fprintf(stderr, "kernel: %.*s\n", static_cast<int>(kernel->name.size()),
                 kernel->name.data());
}

template <typename Conversion, typename Reference>
void check_against_reference(std::string_view input, Reference reference) {
    const std::vector<std::size_t> whole = {input.size() + (input.empty() ? 1 : 0)};
    const auto blocks = blocks_from(input);
    for (const auto policy : all_policies) {
        const std::string expected = reference(input, policy);
        for (const auto* feed : {&whole, &blocks}) {
            if (convert_in_blocks<Conversion>(input, policy, *feed) != expected) {
                std::fprintf(stderr, "output differs from the reference under policy \"%s\"%s\n",
                             policy_name(policy).c_str(),
                             feed == &whole ? ", the input in one block" : "");
                std::abort();
            }
        }
    }
}

} // namespace hanfold::testing
