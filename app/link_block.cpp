/*
 * Stores the links back to back; link i runs from the previous end offset, or from 0, up to its
 * own end.
 */
#include "link_block.h"

void LinkBlock::append(std::string_view link) {
    bytes_.append(link);
    ends_.push_back(bytes_.size());
}

std::string_view LinkBlock::link(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
}
