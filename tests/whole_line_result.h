// A plain model of where the name goes, written apart from the program's
// search: the whole line, with the name in front of the first occurrence of
// the first marker, in list order, that the line holds.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace varnholm::test {

inline std::string WholeLineResult(const std::string& line, std::span<const std::string_view> markers,
                                   const std::string& name)
{
    for (const std::string_view marker : markers) {
        const std::size_t at = line.find(marker);
        if (at != std::string::npos) return line.substr(0, at) + name + line.substr(at);
    }
    return line;
}

}  // namespace varnholm::test
