// The event logger: listens to the IM server and appends each event to the binary log store.
#ifndef LOGGER_H
#define LOGGER_H

#include <Application.h>
#include <String.h>

#include "LogStore.h"

namespace IM {
class Manager;
}

// Signature and client name of the logger.
inline constexpr const char* kLoggerSignature = "application/x-vnd.Quendra.quillet";
inline constexpr const char* kLoggerClientName = "quillet";

class LoggerApp : public BApplication
{
public:
	LoggerApp();
	virtual ~LoggerApp();

	virtual void MessageReceived(BMessage* message);

private:
	void _Log(BMessage* message);

	IM::Manager* fManager;
	BString fBasePath;
	// What the store remembers between events: where its files end, unrecorded folders.
	LogStore fStore;
};

#endif // LOGGER_H
