#pragma once

namespace vorn {

// Removes the file of the download under way when it has a name in the chosen folder, as it has
// on a file system that cannot make nameless files; does nothing otherwise. Async-signal-safe:
// it is meant for signal handlers and exit handlers, as the process ends.
void RemoveUnfinishedDownload() noexcept;

}  // namespace vorn
