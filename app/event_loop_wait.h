#pragma once

#include "vorn/socket_wait.h"

// Waits for a transfer's socket inside Qt's event loop, so that the window handles each of its
// events as it arrives. Returns when the socket is ready or `wait.longest` has passed.
void waitInEventLoop(const vorn::SocketWait& wait);
