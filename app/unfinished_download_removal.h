#pragma once

// Makes sure that an unfinished download's hidden file goes with the program when SIGTERM (a
// logout), SIGINT or SIGHUP ends it, or exit() (Qt's X11 platform ends a program that has lost
// its display that way); each signal then ends the program as it would have. A signal that the
// program was started with ignored (nohup) stays ignored.
void removeUnfinishedDownloadOnEnd();
