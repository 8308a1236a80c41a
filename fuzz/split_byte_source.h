#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "vorn/http_reply_parser.h"

// A byte string handed out in pieces of at most `pieceSize` bytes, as a slow server would send it.
class SplitByteSource : public vorn::ByteSource {
public:
    SplitByteSource(std::string_view bytes, std::size_t pieceSize) : rest_(bytes), pieceSize_(pieceSize) {}

    std::size_t ReadSome(char* buffer, std::size_t capacity) override {
        const std::size_t size = std::min({capacity, pieceSize_, rest_.size()});
        std::memcpy(buffer, rest_.data(), size);
        rest_.remove_prefix(size);
        return size;
    }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
    std::size_t pieceSize_;
};
