#pragma once

#include "vorn/socket_wait.h"

// Waits for a transfer's socket inside Qt's event loop, so that the window handles each of its
// events as it arrives. Returns once it has handled anything: when the socket is ready, when
// `wait.longest` has passed, or after the window's own events.
void waitInEventLoop(const vorn::SocketWait& wait);
