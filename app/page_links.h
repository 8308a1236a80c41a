#pragma once

#include <cstddef>
#include <string_view>

#include "link_block.h"

// How much one page analysis may add to the link list.
struct HarvestLimits {
    std::size_t links = 2'000'000;
    std::size_t textBytes = std::size_t(256) << 20;  // of the links' UTF-8 text
};

// The links of a page's text, in page order; `typedAddress` is put in front of relative ones.
// A page that yields more than `limits` allow is refused with a std::runtime_error.
LinkBlock collectPageLinks(std::string_view text, std::string_view typedAddress, const HarvestLimits& limits);
