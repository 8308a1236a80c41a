#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vorn/http_reply_parser.h"

namespace vorn::test {

// A byte string handed out in pieces of at most `pieceSize` bytes, as a slow server would send
// it; after the last piece an endless run of `filler` bytes when one is given, else the end of
// the stream.
class SplitByteSource : public ByteSource {
public:
    explicit SplitByteSource(std::string bytes, std::size_t pieceSize = kReadBlockSize,
                             std::optional<char> filler = {})
        : bytes_(std::move(bytes)), pieceSize_(pieceSize), filler_(filler) {}

    std::size_t ReadSome(char* buffer, std::size_t capacity) override {
        const std::string_view rest = Rest();
        const std::size_t size = std::min({capacity, pieceSize_, rest.size()});
        if (size == 0 && filler_) {
            std::fill_n(buffer, capacity, *filler_);
            return capacity;
        }
        std::copy_n(rest.data(), size, buffer);
        offset_ += size;
        return size;
    }

    // What has not been handed out yet.
    std::string_view Rest() const { return std::string_view(bytes_).substr(offset_); }

private:
    std::string bytes_;
    std::size_t pieceSize_;
    std::optional<char> filler_;
    std::size_t offset_ = 0;
};

}  // namespace vorn::test
