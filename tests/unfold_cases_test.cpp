// SPDX-License-Identifier: MIT
// The table of unfold cases that the C++ and the Lua tests share
// (tests/unfold_cases.txt): hanunfold's reader writes each case's output
// whole, at every cut into two blocks and a byte at a time, and so does the
// reference reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "reference_unfold.hpp"

namespace hanfold::testing {
namespace {

// Reads the shared case table and runs each case that has an expected output through both readers.
// A "case" line opens a case and the lines after it fill in that case, so their order in the file
// matters. The table is parsed once, when googletest asks for the parameters. A bad line therefore
// cannot fail a test on the spot: it is collected in a list, which a separate test requires to be
// empty.
struct TableCase {
    std::string name;
    UnfoldOptions options;
    std::string input;
    std::optional<std::string> expected; // none: the package's case alone
    std::uint64_t problems = 0;
    std::uint64_t first_problem = 0;
};

// googletest finds this by argument-dependent lookup and shows a failing case by its name.
void PrintTo(const TableCase& c, std::ostream* os) {
    *os << c.name;
}

struct Table {
    std::vector<TableCase> cases;
    std::vector<std::string> errors; // lines that the reader could not take
};

// "^^" and two lowercase hex digits is that byte.
std::optional<std::string> unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Near the end substr gives fewer than two characters, so a lone trailing "^" is copied as
        // it stands.
        if (value.substr(i, 2) != "^^") {
            out += value[i];
            continue;
        }
        const auto digit = [&](std::size_t at) -> int {
            // Past the end this yields a NUL, which is no hex digit, so a cut-off escape such as
            // "^^4" fails the whole value.
            const char c = at < value.size() ? value[at] : '\0';
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        const int high = digit(i + 2);
        const int low = digit(i + 3);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        // With the loop's own increment this passes all four characters: "^^1b" gives 1 * 16 + 11
        // = 27.
        i += 3;
    }
    return out;
}

Table read_table() {
    Table table;
    std::ifstream file(HANFOLD_SOURCE_DIR "/tests/unfold_cases.txt", std::ios::binary);
    if (!file) {
        table.errors.emplace_back("no tests/unfold_cases.txt");
        return table;
    }
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t space = line.find(' ');
        const std::string field = line.substr(0, space);
        // Only the first space separates, so a value may hold spaces itself; a bare "out" expects
        // empty output, which differs from having no "out" line.
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        const auto error = [&] {
            table.errors.push_back("line " + std::to_string(number) + ": " + line);
        };
        if (field == "case") {
            table.cases.push_back({.name = value});
            continue;
        }
        if (table.cases.empty()) {
            error();
            continue;
        }
        TableCase& c = table.cases.back();
        // Every field's value is unescaped, even of fields ignored below, so a bad escape anywhere
        // is reported.
        const std::optional<std::string> text = unescape(value);
        if (!text) {
            error();
        } else if (field == "in") {
            c.input = *text;
        } else if (field == "out") {
            c.expected = *text;
        } else if (field == "options") {
            c.options.keep_jamo = value.find('j') != std::string::npos;
            c.options.keep_markers = value.find('m') != std::string::npos;
        } else if (field == "problems") {
            // "2 at 9" means two problems, the first at byte offset 9.
            unsigned long long problems = 0;
            unsigned long long first = 0;
            if (std::sscanf(value.c_str(), "%llu at %llu", &problems, &first) != 2)
                error();
            c.problems = problems;
            // These three fields are accepted but not used here; any other unknown name is an
            // error, which catches misspellings.
            c.first_problem = first;
        } else if (field != "held" && field != "package" && field != "code") {
            error();
        }
    }
    return table;
}

const Table& table() {
    static const Table read = read_table();
    return read;
}

std::vector<TableCase> cases_with_output() {
    std::vector<TableCase> cases;
    for (const TableCase& c : table().cases)
        if (c.expected)
            cases.push_back(c);
    return cases;
}

TEST(UnfoldTable, IsReadWhole) {
    EXPECT_EQ(table().errors, std::vector<std::string>{});
    EXPECT_GT(cases_with_output().size(), 0U);
}

class UnfoldTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(UnfoldTable, WritesTheExpectedText) {
    const TableCase& c = GetParam();
    // The offset counts only when there are problems; otherwise 0 is expected.
    const Unfolded expected{*c.expected, c.problems, c.problems != 0 ? c.first_problem : 0};
    EXPECT_EQ(unfold_whole(c.input, c.options), expected);
    EXPECT_EQ(reference_unfold(c.input, c.options), expected);
    EXPECT_EQ(unfold_in_blocks(c.input, c.options, {1}), expected) << "byte at a time";
    // Both blocks hold at least one byte, so inputs shorter than two bytes have no cuts.
    for (std::size_t cut = 1; cut < c.input.size(); ++cut)
        ASSERT_EQ(unfold_in_blocks(c.input, c.options, {cut, c.input.size()}), expected)
            << "cut after byte " << cut;
}

// Case names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, UnfoldTable, ::testing::ValuesIn(cases_with_output()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace hanfold::testing
