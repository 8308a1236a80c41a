#pragma once

#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

// Links kept compactly: their UTF-8 bytes back to back in one buffer, and where each one ends.
// Its memory comes from the default memory resource, which tests replace to run out of memory.
class LinkBlock {
public:
    void append(std::string_view link);

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::size_t textBytes() const { return bytes_.size(); }
    std::string_view link(std::size_t i) const;

private:
    std::pmr::string bytes_;
    std::pmr::vector<std::size_t> ends_;
};
