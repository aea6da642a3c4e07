// The platform's texts of its status codes, and the mapping from Linux errno values.
#include <Errors.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

// One row of the table that be_strerror searches.
struct StatusText
{
	int status;
	// A string literal, so be_strerror can hand it out without copying and the caller must not
	// free it.
	const char* text;
};

// Searched from the top, so if two names share a value the earlier row decides the text. The order
// is otherwise free, and a status without a row still gets a text from be_strerror.
const StatusText kStatusTexts[] = {
	{B_OK, "No error"},
	{B_ERROR, "General system error"},
	{B_NO_MEMORY, "Out of memory"},
	{B_IO_ERROR, "I/O error"},
	{B_PERMISSION_DENIED, "Permission denied"},
	{B_BAD_INDEX, "Index not in range for the data set"},
	{B_BAD_TYPE, "Bad argument type passed to function"},
	{B_BAD_VALUE, "Invalid Argument"},
	{B_MISMATCHED_VALUES, "Mismatched values passed to function"},
	{B_NAME_NOT_FOUND, "Name not found"},
	{B_NAME_IN_USE, "Name in use"},
	{B_TIMED_OUT, "Operation timed out"},
	{B_INTERRUPTED, "Interrupted system call"},
	{B_WOULD_BLOCK, "Operation would block"},
	{B_CANCELED, "Operation canceled"},
	{B_NO_INIT, "Initialization failed"},
	{B_BUSY, "Device/File/Resource busy"},
	{B_NOT_ALLOWED, "Operation not allowed"},
	{B_BAD_DATA, "Bad data"},
	{B_BAD_SEM_ID, "Bad semaphore ID"},
	{B_NO_MORE_SEMS, "No more semaphores"},
	{B_BAD_THREAD_ID, "Bad thread ID"},
	{B_NO_MORE_THREADS, "No more threads"},
	{B_BAD_THREAD_STATE, "Thread is inappropriate state"},
	{B_BAD_TEAM_ID, "Operation on invalid team"},
	{B_NO_MORE_TEAMS, "No more teams"},
	{B_BAD_PORT_ID, "Bad port ID"},
	{B_NO_MORE_PORTS, "No more ports available"},
	{B_BAD_IMAGE_ID, "Bad image ID"},
	{B_NOT_AN_EXECUTABLE, "Not an executable"},
	{B_BAD_REPLY, "Bad reply"},
	{B_DUPLICATE_REPLY, "Duplicate reply"},
	{B_MESSAGE_TO_SELF, "Can't send message to self"},
	{B_BAD_HANDLER, "Bad handler"},
	{B_ALREADY_RUNNING, "Already running"},
	{B_LAUNCH_FAILED, "Launch failed"},
	{B_AMBIGUOUS_APP_LAUNCH, "Ambiguous app launch"},
	{B_UNKNOWN_MIME_TYPE, "Unknown MIME type"},
	{B_BAD_SCRIPT_SYNTAX, "Bad script syntax"},
	{B_LAUNCH_FAILED_NO_RESOLVE_LINK, "Could not resolve a link"},
	{B_LAUNCH_FAILED_EXECUTABLE, "File is mistakenly marked as executable"},
	{B_LAUNCH_FAILED_APP_NOT_FOUND, "Application could not be found"},
	{B_LAUNCH_FAILED_APP_IN_TRASH, "Application is in the trash"},
	{B_LAUNCH_FAILED_NO_PREFERRED_APP, "There is no preferred application for this type of file"},
	{B_LAUNCH_FAILED_FILES_APP_NOT_FOUND,
	 "This file has a preferred app, but it could not be found"},
	{B_BAD_MIME_SNIFFER_RULE, "Bad sniffer rule"},
	{B_NOT_A_MESSAGE, "Data is not a message"},
	{B_SHUTDOWN_CANCELLED, "System shutdown cancelled"},
	{B_SHUTTING_DOWN, "System shutting down"},
	{B_FILE_ERROR, "Bad file descriptor"},
	{B_FILE_NOT_FOUND, "No such file or directory"},
	{B_FILE_EXISTS, "File or Directory already exists"},
	{B_ENTRY_NOT_FOUND, "No such file or directory"},
	{B_NAME_TOO_LONG, "File name too long"},
	{B_NOT_A_DIRECTORY, "Not a directory"},
	{B_DIRECTORY_NOT_EMPTY, "Directory not empty"},
	{B_DEVICE_FULL, "No space left on device"},
	{B_READ_ONLY_DEVICE, "Read-only file system"},
	{B_IS_A_DIRECTORY, "Is a directory"},
	{B_NO_MORE_FDS, "Too many open files"},
	{B_CROSS_DEVICE_LINK, "Cross-device link"},
	{B_LINK_LIMIT, "Too many symbolic links"},
	{B_BUSTED_PIPE, "Broken pipe"},
	{B_UNSUPPORTED, "Operation not supported"},
	{B_PARTITION_TOO_SMALL, "Partition too small to contain filesystem"},
	{B_PARTIAL_READ, "Data read partially"},
	{B_PARTIAL_WRITE, "Data written partially"},
	{B_NOT_SUPPORTED, "Operation not supported"},
};

// One row of the table that be_status_from_errno searches, in the direction from errno to status
// only.
struct ErrnoStatus
{
	int linuxErrno;
	int status;
};

// Several errno values share a status, so the mapping cannot be turned round: ENOSPC and EDQUOT
// both become B_DEVICE_FULL, EMFILE and ENFILE both B_NO_MORE_FDS. EACCES and EPERM stay apart.
// ENODATA, which Linux gives for a missing extended attribute, counts as an entry not found. On
// Linux EWOULDBLOCK equals EAGAIN and EOPNOTSUPP equals ENOTSUP, so they need no rows of their
// own.
const ErrnoStatus kErrnoStatus[] = {
	{0, B_OK},
	{ENOMEM, B_NO_MEMORY},
	{EIO, B_IO_ERROR},
	{EACCES, B_PERMISSION_DENIED},
	{EPERM, B_NOT_ALLOWED},
	{EINVAL, B_BAD_VALUE},
	{ETIMEDOUT, B_TIMED_OUT},
	{EINTR, B_INTERRUPTED},
	{EAGAIN, B_WOULD_BLOCK},
	{EBUSY, B_BUSY},
	{ECANCELED, B_CANCELED},
	{EBADF, B_FILE_ERROR},
	{EEXIST, B_FILE_EXISTS},
	{ENOENT, B_ENTRY_NOT_FOUND},
	{ENAMETOOLONG, B_NAME_TOO_LONG},
	{ENOTDIR, B_NOT_A_DIRECTORY},
	{ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
	{ENOSPC, B_DEVICE_FULL},
	{EDQUOT, B_DEVICE_FULL},
	{EROFS, B_READ_ONLY_DEVICE},
	{EISDIR, B_IS_A_DIRECTORY},
	{EMFILE, B_NO_MORE_FDS},
	{ENFILE, B_NO_MORE_FDS},
	{EXDEV, B_CROSS_DEVICE_LINK},
	{ELOOP, B_LINK_LIMIT},
	{EPIPE, B_BUSTED_PIPE},
	{ENOTSUP, B_NOT_SUPPORTED},
	{ENODATA, B_ENTRY_NOT_FOUND},
	{E2BIG, B_BAD_VALUE},
	{ERANGE, B_BAD_VALUE},
	{ECONNREFUSED, B_BAD_PORT_ID},
	{ECONNRESET, B_BAD_PORT_ID},
	{ENOTCONN, B_BAD_PORT_ID},
	{ESRCH, B_BAD_TEAM_ID},
};

} // namespace

// Returns a text for whatever number comes in, never NULL. The table is tried first, then the C
// library for positive values, and last a text made from the number.
extern "C" const char*
be_strerror(int status)
{
	for (const StatusText& entry : kStatusTexts) {
		if (entry.status == status)
			return entry.text;
	}
	// Positive values without a row are taken as plain Linux errno values, which strerror knows.
	if (status > 0)
		return strerror(status);
	// One buffer per thread, so threads do not overwrite each other's text; the next unknown
	// status in the same thread does. The longest text, for -2147483648, has 27 characters and
	// fits.
	static thread_local char unknown[48];
	snprintf(unknown, sizeof(unknown), "Unknown Error (%d)", status);
	return unknown;
}

// Takes the positive errno value, and 0 gives B_OK. Pass errno before another library call can
// change it. A negated errno matches no row and ends as B_ERROR.
extern "C" int
be_status_from_errno(int linuxErrno)
{
	for (const ErrnoStatus& entry : kErrnoStatus) {
		if (entry.linuxErrno == linuxErrno)
			return entry.status;
	}
	return B_ERROR;
}
