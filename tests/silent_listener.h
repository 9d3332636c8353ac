// A preview's listener that takes what it is told and keeps none of it: for
// the tests that ask only whether a preview fails, and how.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "project_preview.h"

namespace varnholm::test {

class SilentListener : public PreviewListener {
public:
    void Output(const std::string&, const std::string&, bool) override {}
    void InsertionStarts(const std::string&, std::uint64_t) override {}
    void InsertionPart(std::string_view) override {}
    void InsertionEnds() override {}
};

}  // namespace varnholm::test
