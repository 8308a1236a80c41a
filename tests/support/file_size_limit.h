#pragma once

#include <functional>
#include <string>
#include <sys/resource.h>

namespace vorn::test {

// Runs `prepare` and then `action` in a child process whose files may not grow beyond
// `maxFileBytes`, and returns the text the action returned, or the message of the exception that
// left it. A write past the limit raises SIGXFSZ as it would in the program, unless `prepare`
// handles it; a child that a signal ended gives "ended by signal <number>".
std::string RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<void()>& prepare,
                                 const std::function<std::string()>& action);

}  // namespace vorn::test
