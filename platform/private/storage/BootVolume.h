// Where the platform's world lives on the host: the boot folder that "/boot" stands for,
// and the runtime folder that holds the sockets and launch locks of the running applications.
#ifndef _BOOT_VOLUME_H
#define _BOOT_VOLUME_H

#include <string>

namespace BPrivate {

// The host folder that "/boot" maps to: $BE_BOOT, else
// ${XDG_DATA_HOME:-$HOME/.local/share}/be-boot. Made when missing. Read from the environment each
// call, so tests may change BE_BOOT.
std::string BootFolder();

// A platform path ("/boot/home/x") as a host path; paths outside /boot are returned unchanged.
std::string HostPath(const char* platformPath);

// A host path below the boot folder as a platform path ("/boot/..."); others unchanged.
std::string PlatformPath(const char* hostPath);

// $XDG_RUNTIME_DIR/be-<id> (else /tmp/be-<uid>-<id>), <id> derived from the boot folder's
// real path; made with mode 0700 when missing. Empty when it cannot be made ours alone
// (not a folder, owned by someone else).
std::string RuntimeFolder();

// Where the runtime folders are made without XDG_RUNTIME_DIR ("/tmp/be-<uid>-"). Each of them
// names its boot folder's real path in the file kRuntimeBootRecord, so that one whose boot
// folder is gone can be told.
std::string SharedRuntimePrefix();
extern const char kRuntimeBootRecord[];

} // namespace BPrivate

#endif // _BOOT_VOLUME_H
