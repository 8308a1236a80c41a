/*
 * Forks a child that runs prepare, lowers its file size limit, runs action and writes the
 * resulting text into a pipe. The parent reads until the child's exit closes the pipe, then reaps
 * it. The limit is set after prepare, so prepare's own writes are not limited.
 */
#include "file_size_limit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <exception>

namespace vorn::test {

std::string RunWithFileSizeLimit(rlim_t maxFileBytes, const std::function<void()>& prepare,
                                 const std::function<std::string()>& action) {
    int channel[2];
    if (::pipe(channel) != 0) return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        prepare();
        const rlimit limit{maxFileBytes, maxFileBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string text;
        try {
            text = action();
        } catch (const std::exception& error) {
            text = error.what();
        }
        [[maybe_unused]] const auto written = ::write(channel[1], text.data(), text.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char block[256];
    // Reads until end of file, which comes once the child's write end is closed.
    for (ssize_t n; (n = ::read(channel[0], block, sizeof block)) > 0;) text.append(block, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A signal outranks any text the child wrote.
    return WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : text;
}

}  // namespace vorn::test
