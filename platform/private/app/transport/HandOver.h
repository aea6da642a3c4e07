// What a process sent outlives it, as what is written to a port does: at its end, what its
// connections still hold is handed to a child that keeps sending it.
#ifndef _HAND_OVER_H
#define _HAND_OVER_H

namespace BPrivate {

// Registered (atexit) by the first outgoing connection of a process.
void FlushAtExit();

} // namespace BPrivate

#endif // _HAND_OVER_H
