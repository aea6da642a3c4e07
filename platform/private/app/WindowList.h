// The application's list of windows. A BWindow is a looper that the interface kit puts on
// this list, so that BApplication can count its windows and ask them to quit without
// knowing the interface kit.
#ifndef _WINDOW_LIST_H
#define _WINDOW_LIST_H

#include <SupportDefs.h>

class BLooper;
class BWindow;

namespace BPrivate {

// Called by the BWindow constructor (looper is the window itself) and its destructor.
void RegisterWindow(BLooper* looper, BWindow* window);
void UnregisterWindow(BLooper* looper);

// In the order the windows were made.
int32 CountWindows();
BWindow* WindowAt(int32 index);
BLooper* WindowLooperAt(int32 index);

} // namespace BPrivate

#endif // _WINDOW_LIST_H
