#include "writes_beyond_file_size_limit.h"

#include <csignal>

void failWritesBeyondFileSizeLimit() { std::signal(SIGXFSZ, SIG_IGN); }
