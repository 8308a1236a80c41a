#pragma once

// Makes a write that would take a file beyond the file-size limit (ulimit -f) fail with EFBIG
// instead of ending the program with SIGXFSZ, so that such a download fails like any other and
// leaves nothing behind. Meant for the program's start.
void failWritesBeyondFileSizeLimit();
