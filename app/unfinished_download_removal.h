#pragma once

// Makes sure that an unfinished download's hidden file goes with the program when a signal whose
// default action ends it, and that is not a crash, ends it (SIGTERM at a logout, SIGINT, SIGHUP,
// SIGQUIT, SIGUSR1, SIGALRM, the real-time signals, ...), or exit() does (Qt's X11 platform ends a
// program that has lost its display that way); each signal then ends the program as it would
// have. A signal that the program was started with ignored (nohup) stays ignored, and one that
// already has a handler keeps it.
void removeUnfinishedDownloadOnEnd();

// Ends the program at once with exit code 0, as Abort in the default error box does: no exit
// handler and no destructor runs. The unfinished download's hidden file goes first.
[[noreturn]] void endAtOnce();
