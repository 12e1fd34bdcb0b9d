// The system's iconv for the tests that hold the tables and the programs
// against it: one converter, reset before each text.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>

namespace hanfold::testing {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const {
        return cd_ != reinterpret_cast<iconv_t>(-1);
    } // NOLINT(performance-no-int-to-ptr)

    // The whole text converted, or nothing when iconv refuses any of it.
    std::optional<std::string> operator()(std::string text) {
        std::string result(4 * text.size() + 16, '\0');
        char* in = text.data();
        std::size_t in_left = text.size();
        char* out = result.data();
        std::size_t out_left = result.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1))
            return std::nullopt;
        result.resize(result.size() - out_left);
        return result;
    }

private:
    iconv_t cd_;
};

// One text converted by a converter opened for it; nothing where iconv has
// no such converter or refuses the text.
inline std::optional<std::string> iconv_text(const std::string& text, const char* from,
                                             const char* to) {
    Iconv converter(to, from);
    if (!converter.ok())
        return std::nullopt;
    return converter(text);
}

} // namespace hanfold::testing
