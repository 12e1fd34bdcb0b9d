// Shared by the conversion tests: the converter fed in blocks of a given size,
// and the four unmapped-code policies.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "converter.hpp"
#include "ks_reader.hpp"

namespace hanfold::testing {

inline constexpr UnmappedPolicy policy_none{};
inline constexpr UnmappedPolicy policy_x{false, false};
inline constexpr UnmappedPolicy policy_i{true, true};
inline constexpr UnmappedPolicy policy_xi{false, true};
inline constexpr std::array<UnmappedPolicy, 4> all_policies = {policy_none, policy_x, policy_i,
                                                               policy_xi};

// "none", "x", "i" or "xi": the option letters that make the policy.
inline std::string policy_name(UnmappedPolicy policy) {
    std::string name = policy.show_unmapped ? "" : "x";
    name += policy.geta_for_unmapped ? "i" : "";
    return name.empty() ? "none" : name;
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

template <typename Conversion = KsConverter>
std::string convert_in_blocks(std::string_view input, UnmappedPolicy policy,
                              const std::vector<std::size_t>& block_sizes) {
    Conversion converter(policy);
    return convert_in_blocks(converter, input, block_sizes);
}

template <typename Conversion = KsConverter>
std::string convert_whole(std::string_view input, UnmappedPolicy policy) {
    return convert_in_blocks<Conversion>(input, policy, {input.size() + 1});
}

} // namespace hanfold::testing
