/*
 * Identifies an entry by device, directory number and two heap strings that each object owns
 * alone. The constructors set both strings to NULL before the setters run, because every later
 * change goes through ReplaceString(), which frees the old value.
 */
#include <Entry.h>

#include <stdlib.h>
#include <string.h>

// The copy is made before the old string is freed, so running out of memory leaves the target
// unchanged. A NULL value clears it.
static status_t
ReplaceString(char*& target, const char* value)
{
	char* copy = NULL;
	if (value != NULL) {
		copy = strdup(value);
		if (copy == NULL)
			return B_NO_MEMORY;
	}
	free(target);
	target = copy;
	return B_OK;
}

entry_ref::entry_ref() : device(-1), directory(-1), name(NULL), directory_path(NULL) {}

entry_ref::entry_ref(int32 device, int64 directory, const char* name)
	: device(device), directory(directory), name(NULL), directory_path(NULL)
{
	set_name(name);
}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device), directory(other.directory), name(NULL), directory_path(NULL)
{
	set_name(other.name);
	set_directory_path(other.directory_path);
}

entry_ref::~entry_ref()
{
	free(name);
	free(directory_path);
}

status_t
entry_ref::set_name(const char* newName)
{
	return ReplaceString(name, newName);
}

status_t
entry_ref::set_directory_path(const char* path)
{
	return ReplaceString(directory_path, path);
}

bool
entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	// strcmp() must not get NULL: two unset names are equal, and an unset name differs from "".
	// The directory path takes no part in the comparison.
	if (name == NULL || other.name == NULL)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}

entry_ref&
entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		set_name(other.name);
		set_directory_path(other.directory_path);
	}
	return *this;
}
