// What both fuzz targets do: feed a converter the input in blocks cut at
// points drawn from the input itself, under each of the four unmapped-code
// policies, and stop the run on any difference from a reference.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert_helpers.hpp"

namespace hanfold::testing {

// Up to eight block sizes from the input's last bytes: small ones cut codes,
// sequences and compositions apart, larger ones reach the 64-byte chunks.
inline std::vector<std::size_t> blocks_from(std::string_view input) {
    std::vector<std::size_t> blocks;
    for (std::size_t n = 0; n < 8 && n < input.size(); ++n) {
        const auto byte = static_cast<unsigned char>(input[input.size() - 1 - n]);
        blocks.push_back(byte < 128 ? 1 + byte % 8 : 1 + (byte - 128) * 4);
    }
    if (blocks.empty())
        blocks.push_back(1);
    return blocks;
}

template <typename Conversion, typename Reference>
void check_against_reference(std::string_view input, Reference reference) {
    const auto blocks = blocks_from(input);
    for (const auto policy : all_policies) {
        if (convert_in_blocks<Conversion>(input, policy, blocks) != reference(input, policy)) {
            std::fprintf(stderr, "output differs from the reference under policy \"%s\"\n",
                         policy_name(policy).c_str());
            std::abort();
        }
    }
}

} // namespace hanfold::testing
