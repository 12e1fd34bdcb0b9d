// SPDX-License-Identifier: MIT
// Shared by the conversion tests: the converter fed in blocks of a given size,
// through a given kernel, the kernels that run here, and the three
// unmapped-code behaviours.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "converter.hpp"
#include "kernels/kernel.hpp"
#include "ks_reader.hpp"
#include "utf8_reader.hpp"

namespace hanfold::testing {

inline constexpr std::array<Unmapped, 3> all_policies = {Unmapped::marker, Unmapped::geta,
                                                         Unmapped::hidden};

// "none", "i" or "x": the option letter that asks for the behaviour.
inline std::string policy_name(Unmapped policy) {
    switch (policy) {
    case Unmapped::marker:
        return "none";
    case Unmapped::geta:
        return "i";
    case Unmapped::hidden:
        return "x";
    }
    return "?";
}

// Feeds `input` to a converter in blocks cut at the given sizes, taken in
// turn and repeated; each block is a copy of exactly its size, and its output
// has exactly the room the converter asks, so that the sanitizers see any
// load past the one or store past the other.
template <typename Conversion>
std::string convert_in_blocks(Conversion& converter, std::string_view input,
                              const std::vector<std::size_t>& block_sizes) {
    std::string output;
    std::size_t turn = 0;
    while (!input.empty()) {
        const std::size_t size = std::min(input.size(), block_sizes[turn++ % block_sizes.size()]);
        const std::vector<char> block(input.begin(),
                                      input.begin() + static_cast<std::ptrdiff_t>(size));
        std::vector<char> buffer(max_output(size));
        const char* end = converter.convert(block.data(), size, buffer.data());
        output.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        input.remove_prefix(size);
    }
    std::vector<char> buffer(max_finish_output);
    const char* end = converter.finish(buffer.data());
    output.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    return output;
}

// A converter of the given kernel, or of the chosen one, fed in blocks.
template <typename Conversion = KsConverter>
std::string convert_in_blocks(std::string_view input, Unmapped policy,
                              const std::vector<std::size_t>& block_sizes,
                              const Kernel& kernel = default_kernel()) {
    Conversion converter(policy, kernel);
    return convert_in_blocks(converter, input, block_sizes);
}

template <typename Conversion = KsConverter>
std::string convert_whole(std::string_view input, Unmapped policy,
                          const Kernel& kernel = default_kernel()) {
    return convert_in_blocks<Conversion>(input, policy, {input.size() + 1}, kernel);
}

// The kernels built in that this machine can run.
inline std::vector<const Kernel*> kernels_that_run_here() {
    std::vector<const Kernel*> running;
    for (const Kernel* kernel : built_kernels())
        if (kernel->runs_here())
            running.push_back(kernel);
    return running;
}

// Sets or clears HANFOLD_KERNEL for one scope, and puts back what was there.
class KernelVariable {
public:
    explicit KernelVariable(const char* value) {
        if (const char* old = std::getenv(kernel_variable))
            saved_ = old;
        if (value != nullptr)
            setenv(kernel_variable, value, 1);
        else
            unsetenv(kernel_variable);
    }
    ~KernelVariable() {
        if (saved_)
            setenv(kernel_variable, saved_->c_str(), 1);
        else
            unsetenv(kernel_variable);
    }
    KernelVariable(const KernelVariable&) = delete;
    KernelVariable& operator=(const KernelVariable&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace hanfold::testing
