#pragma once

namespace morvask {

// Xlib ends the process on any X error nobody said to expect. SDL wakes its
// event wait by sending an event to a window over a connection of its own,
// so a wake-up can reach the server just after the window it names (an error
// box) was closed on the main connection. That error is harmless and is let
// pass; every other one goes to the handler that was there before. Call once
// SDL has started its video; it does nothing off X11.
void LetWakeupsToClosedWindowsPass();

}  // namespace morvask
