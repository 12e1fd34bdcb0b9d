// libFuzzer target: the UTF-8 converter, fed in blocks cut at points drawn
// from the input itself, must write exactly what the UTF-8 reference writes,
// under each of the four unmapped-code policies.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "convert_helpers.hpp"
#include "reference.hpp"
#include "utf8_reader.hpp"

namespace {

// Up to eight block sizes from the input's first bytes: small ones cut
// sequences and compositions apart, larger ones reach the 64-byte chunks.
std::vector<std::size_t> blocks_from(std::string_view input) {
    std::vector<std::size_t> blocks;
    for (std::size_t n = 0; n < 8 && n < input.size(); ++n) {
        const auto byte = static_cast<unsigned char>(input[n]);
        blocks.push_back(byte < 128 ? 1 + byte % 8 : 1 + (byte - 128) * 4);
    }
    if (blocks.empty())
        blocks.push_back(1);
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto blocks = blocks_from(input);
    for (const auto policy : hanfold::testing::all_policies) {
        const std::string converted =
            hanfold::testing::convert_in_blocks<hanfold::Utf8Converter>(input, policy, blocks);
        const std::string expected = hanfold::testing::reference_convert_utf8(input, policy);
        if (converted != expected) {
            std::fprintf(stderr, "output differs from the reference under policy \"%s\"\n",
                         hanfold::testing::policy_name(policy).c_str());
            std::abort();
        }
    }
    return 0;
}
