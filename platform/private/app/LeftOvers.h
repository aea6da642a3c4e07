// What a process killed without a chance to clean up left in the runtime folder: its socket
// (<pid>.sock), its inspection service's port file (<pid>.inspect) and its roster entry.
#ifndef _LEFT_OVERS_H
#define _LEFT_OVERS_H

#include <string>

namespace BPrivate {

// Removes from `runtimeFolder` the files of processes that are gone: no process has the id,
// or the one that has it started after the file was made and nobody listens on the socket;
// the roster entries whose owner is gone; and the runtime folders in /tmp (made without
// XDG_RUNTIME_DIR) of boot folders that are gone, once nothing runs or changed in them for
// ten minutes.
void RemoveLeftOvers(const std::string& runtimeFolder);

} // namespace BPrivate

#endif // _LEFT_OVERS_H
