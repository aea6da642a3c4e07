// The settings templates and settings of every client, one flattened message per file in
// the user's settings folder ("parlora/<client>.template" and "parlora/<client>.settings").
#ifndef SETTINGS_STORE_H
#define SETTINGS_STORE_H

#include <String.h>

#include <vector>

class BMessage;

class SettingsStore
{
public:
	enum Kind { kTemplate, kSettings };

	SettingsStore();

	// Client names come from outside and become file names: only one plain path
	// component (no "/", not "." or "..", not empty, not too long) is taken.
	static bool IsValidClientName(const char* client);

	status_t Load(Kind kind, const char* client, BMessage* message) const;
	// Replaces the stored message at once (a new file renamed over the old one), so a
	// crash never leaves half a file behind.
	status_t Save(Kind kind, const char* client, const BMessage* message);

	// Sets the client's setting `name` from `text`, typed as its template says, and stores
	// the client's settings, which are left in `settings`. Why not in `error`.
	status_t SetValue(const char* client, const char* name, const char* text, BMessage* settings,
					  BString* error);

	// The names of every client with a stored message of that kind.
	std::vector<BString> Clients(Kind kind) const;
	// Every client with stored settings or a template, sorted, each once.
	std::vector<BString> StoredClients() const;

	// The server's own messages, in the same folder under a plain file name of its own.
	status_t LoadFile(const char* name, BMessage* message) const;
	status_t SaveFile(const char* name, const BMessage* message);
	// Where a file of the server's own goes in that folder, which is made when missing.
	status_t FilePath(const char* name, BString* path);

private:
	status_t _Path(Kind kind, const char* client, BString* path) const;
	status_t _Load(const BString& path, BMessage* message) const;
	status_t _Save(const BString& path, const BMessage* message);

	BString fFolder;
};

#endif // SETTINGS_STORE_H
