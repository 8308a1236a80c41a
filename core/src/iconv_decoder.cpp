#include "iconv_decoder.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

#include "utf8.h"

namespace vorn::detail {
namespace {

class IconvHandle {
public:
    explicit IconvHandle(const std::string& from) : cd_(iconv_open("UTF-8", from.c_str())) {}
    ~IconvHandle() {
        if (Valid()) iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return cd_; }

private:
    iconv_t cd_;
};

// The UTF-8 text that iconv writes into directly, grown when it runs out of room.
class Utf8Output {
public:
    explicit Utf8Output(std::size_t expected) : buffer_(expected, '\0') {}

    // One iconv call; `in` and `inLeft` may both be null to finish a stateful conversion.
    bool Convert(iconv_t cd, char** in, std::size_t* inLeft) {
        char* out = buffer_.data() + used_;
        std::size_t outLeft = buffer_.size() - used_;
        const std::size_t done = iconv(cd, in, inLeft, &out, &outLeft);
        used_ = static_cast<std::size_t>(out - buffer_.data());
        return done != static_cast<std::size_t>(-1);
    }

    void Grow() { buffer_.resize(buffer_.size() * 2 + 64); }

    void AppendReplacement() {
        while (buffer_.size() - used_ < kReplacementCharacter.size()) Grow();
        std::memcpy(buffer_.data() + used_, kReplacementCharacter.data(), kReplacementCharacter.size());
        used_ += kReplacementCharacter.size();
    }

    std::string Take() {
        buffer_.resize(used_);
        return std::move(buffer_);
    }

private:
    std::string buffer_;
    std::size_t used_ = 0;
};

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const std::string& charset) {
    IconvHandle converter(charset);
    if (!converter.Valid()) return std::nullopt;

    Utf8Output out(bytes.size() + bytes.size() / 2 + 64);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        if (out.Convert(converter.Get(), &in, &inLeft)) continue;
        if (errno == E2BIG) {
            out.Grow();
        } else if (errno == EINVAL) {
            // The text ends inside a multi-byte sequence.
            out.AppendReplacement();
            inLeft = 0;
        } else {
            out.AppendReplacement();
            ++in;
            --inLeft;
        }
    }
    // A stateful character set may still owe the shift back to its initial state.
    while (!out.Convert(converter.Get(), nullptr, nullptr) && errno == E2BIG) out.Grow();
    return out.Take();
}

}  // namespace vorn::detail
