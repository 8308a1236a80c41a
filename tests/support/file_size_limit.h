#pragma once

#include <functional>
#include <string>
#include <sys/resource.h>

namespace vorn::test {

// Runs `action` in a child process whose files may not grow beyond `maxFileBytes` (writes past
// it fail with EFBIG instead of raising SIGXFSZ) and returns the text the action returned, or
// the message of the exception that left it.
std::string RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<std::string()>& action);

}  // namespace vorn::test
