// The kernels: every one that runs on this machine writes what the reference
// writes, on text made to reach every path of the chunk walk; the code
// finder against a walk over the bytes; and the choice of kernel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "convert_helpers.hpp"
#include "kernels/kernel.hpp"
#include "random.hpp"
#include "reference.hpp"
#include "run_process.hpp"
#include "scan.hpp"

namespace hanfold::testing {
namespace {

// Where codes begin in a chunk that begins a token, one byte at a time.
std::uint64_t walked_leads(std::uint64_t high) {
    std::uint64_t leads = 0;
    for (unsigned at = 0; at < 64;) {
        if ((high >> at & 1U) != 0) {
            leads |= std::uint64_t{1} << at;
            at += 2;
        } else {
            at += 1;
        }
    }
    return leads;
}

TEST(LeadBytes, MatchAWalkOverTheMask) {
    static constexpr std::uint64_t edges[] = {0,
                                              ~std::uint64_t{0},
                                              std::uint64_t{1} << 63,
                                              0x5555555555555555U,
                                              0xAAAAAAAAAAAAAAAAU,
                                              0x7FFFFFFFFFFFFFFFU,
                                              0xFFFFFFFFFFFFFFFEU};
    for (const std::uint64_t high : edges)
        EXPECT_EQ(lead_bytes(high), walked_leads(high)) << std::hex << high;
    Random random(12);
    for (int n = 0; n < 200000; ++n) {
        // Runs of every length: each bit repeats the last with a drawn chance.
        const std::size_t keep = random.below(100);
        std::uint64_t high = 0;
        bool bit = random.below(2) == 1;
        for (int at = 0; at < 64; ++at) {
            if (random.below(100) >= keep)
                bit = !bit;
            high |= std::uint64_t{bit} << at;
        }
        ASSERT_EQ(lead_bytes(high), walked_leads(high)) << std::hex << high;
    }
}

// Text for the chunk walk: ASCII runs of every length from 0 to 130 between
// runs of codes, at densities on both sides of the switch between the code
// walk and the token walk, with unmapped codes, codes whose second byte is
// ASCII, codes that straddle the end of a chunk, and long runs of Hanja and
// of syllables.
std::string make_kernel_input(Random& random, std::size_t size) {
    const std::size_t longest_ascii = random.below(3) == 0 ? 130 : 1 + random.below(12);
    std::string text;
    while (text.size() < size) {
        if (random.below(4) == 0) {
            // A long run of Hanja or of syllables, which fills whole chunks,
            // with now and then a code just outside its rows.
            static constexpr char intruders[][2] = {
                {'\xC9', '\xA1'}, {'\xFE', '\xA1'}, {'\xCA', '\xA0'}, {'\xFD', '\xFF'},
                {'\xB0', '\xA1'}, {'\xCA', '\x41'}, {'\xAF', '\xFE'}, {'\xB0', '\xA0'},
                {'\xC8', '\xFF'}, {'\xA4', '\xA1'}, {'\xC8', '\xFE'}, {'\xCA', '\xA1'}};
            const bool hanja = random.below(2) == 0;
            for (std::size_t n = random.below(90); n > 0; --n) {
                if (random.below(40) == 0) {
                    text.append(intruders[random.below(std::size(intruders))], 2);
                } else {
                    text += hanja ? random.byte_in(0xCA, 0xFD) : random.byte_in(0xB0, 0xC8);
                    text += random.byte_in(0xA1, 0xFE);
                }
            }
        }
        for (std::size_t n = random.below(longest_ascii + 1); n > 0; --n)
            text += random.byte_in(0x00, 0x7F);
        for (std::size_t n = random.below(8); n > 0; --n) {
            const std::size_t pick = random.below(20);
            if (pick < 12) {
                text += random.byte_in(0xB0, 0xC8);
            } else if (pick < 15) {
                text += random.byte_in(0xA1, 0xAF);
            } else if (pick < 18) {
                text += random.byte_in(0xCA, 0xFD);
            } else {
                text += random.byte_in(0x80, 0xFF); // with any second byte
                text += random.byte_in(0x00, 0xFF);
                continue;
            }
            text += random.byte_in(0xA1, 0xFE);
        }
    }
    return text;
}

std::string convert_with(const Kernel& kernel, std::string_view input, UnmappedPolicy policy,
                         const std::vector<std::size_t>& blocks) {
    KsConverter converter(policy, KsReader(kernel));
    return convert_in_blocks(converter, input, blocks);
}

std::vector<const Kernel*> kernels_that_run_here() {
    std::vector<const Kernel*> running;
    for (const Kernel& kernel : built_kernels())
        if (kernel.runs_here())
            running.push_back(&kernel);
    return running;
}

class EveryKernel : public ::testing::TestWithParam<const Kernel*> {};

TEST_P(EveryKernel, WritesWhatTheReferenceWrites) {
    const Kernel& kernel = *GetParam();
    Random random(20261221);
    for (int n = 0; n < 1500; ++n) {
        const std::string input = make_kernel_input(random, 1 + random.below(3000));
        const auto policy = all_policies[random.below(all_policies.size())];
        std::vector<std::size_t> blocks(1 + random.below(4));
        for (auto& block : blocks)
            block = random.below(3) == 0 ? 1 + random.below(200) : 128 + random.below(3000);
        ASSERT_EQ(convert_with(kernel, input, policy, blocks), reference_convert(input, policy))
            << "input " << n << ", policy " << policy_name(policy);
    }
}

// The tail of a block, from where the kernel stops, at every length.
TEST_P(EveryKernel, EveryBlockLengthAroundTheMargin) {
    const Kernel& kernel = *GetParam();
    Random random(7);
    const std::string text = make_kernel_input(random, 4 * ks_kernel_margin);
    for (std::size_t size = 1; size <= 3 * ks_kernel_margin; ++size) {
        const std::string input = text.substr(0, size);
        ASSERT_EQ(convert_with(kernel, input, policy_none, {size}),
                  reference_convert(input, policy_none))
            << "size " << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, ::testing::ValuesIn(kernels_that_run_here()),
                         [](const ::testing::TestParamInfo<const Kernel*>& info) {
                             return std::string(info.param->name);
                         });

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

TEST(KernelChoice, TheVariableNamesTheKernel) {
    ASSERT_EQ(built_kernels().front().name, "portable");
    EXPECT_TRUE(best_kernel().runs_here());
    {
        const KernelVariable unset(nullptr);
        EXPECT_EQ(chosen_kernel(), &best_kernel());
    }
    {
        const KernelVariable empty("");
        EXPECT_EQ(chosen_kernel(), &best_kernel());
    }
    for (const Kernel& kernel : built_kernels()) {
        const std::string name(kernel.name);
        const KernelVariable named(name.c_str());
        EXPECT_EQ(chosen_kernel(), kernel.runs_here() ? &kernel : nullptr) << name;
    }
    const KernelVariable unknown("avx9000");
    EXPECT_EQ(chosen_kernel(), nullptr);
    EXPECT_EQ(&default_kernel(), &best_kernel());
}

// A run of the whole suite under HANFOLD_KERNEL tests that kernel: the name
// must be one that runs here, or the run would test another.
TEST(KernelChoice, ThisRunUsesTheNamedKernel) {
    const char* name = std::getenv(kernel_variable);
    if (name == nullptr || *name == '\0')
        GTEST_SKIP() << kernel_variable << " is not set: the default kernel, "
                     << best_kernel().name;
    ASSERT_NE(chosen_kernel(), nullptr) << name << " does not run here";
    EXPECT_EQ(chosen_kernel()->name, name);
}

TEST(KernelChoice, HanfoldRefusesAKernelThatDoesNotRunHere) {
    const KernelVariable unknown("avx9000");
    const Outcome outcome = run_hanfold({}, {.input = "abc"});
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(
        outcome.err.rfind("HANFOLD_KERNEL names no kernel that runs here; these do: portable", 0),
        0U)
        << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    EXPECT_EQ(outcome.err.find("avx9000"), std::string::npos) << outcome.err;
    // uhanfold has no kernels, and takes no notice.
    const Outcome utf8 = run_uhanfold({}, {.input = "abc"});
    EXPECT_EQ(utf8.exit_status, 0) << utf8.err;
    EXPECT_EQ(utf8.out, "abc");
}

TEST(KernelChoice, ProgramsRunEveryKernelAlike) {
    Random random(3);
    const std::string input = make_kernel_input(random, 20000);
    const std::string expected = reference_convert(input, policy_none);
    for (const Kernel* kernel : kernels_that_run_here()) {
        const std::string name(kernel->name);
        const KernelVariable named(name.c_str());
        const Outcome outcome = run_hanfold({}, {.input = input});
        EXPECT_EQ(outcome.exit_status, 0) << name << ": " << outcome.err;
        EXPECT_TRUE(outcome.out == expected) << name;
    }
}

} // namespace
} // namespace hanfold::testing
