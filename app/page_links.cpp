/*
 * Collects a page's links into one block. An exception stops the scan as soon as the next link
 * would exceed the count or the byte limit, so the block never holds more than either allows.
 */
#include "page_links.h"

#include <stdexcept>
#include <string>

#include "vorn/link_scan.h"
#include "vorn/text.h"

LinkBlock collectPageLinks(std::string_view text, std::string_view typedAddress, const HarvestLimits& limits) {
    LinkBlock links;
    vorn::ScanPage(text, typedAddress, [&](std::string link) {
        if (links.size() == limits.links)
            throw std::runtime_error("The page holds more than " + std::to_string(limits.links) + " links");
        // Compared against the room left rather than a sum, so it cannot overflow. The subtraction
        // does not wrap because textBytes never passes the limit.
        if (link.size() > limits.textBytes - links.textBytes())
            throw std::runtime_error("The links of the page take more than " + vorn::DescribeSize(limits.textBytes));
        links.append(link);
    });
    return links;
}
