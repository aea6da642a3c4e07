// The IM server's settings store on arbitrary template and settings files of a client, and a
// setting set from arbitrary text: nothing crashes, a value that is set reads back as set,
// typed as the template says, and a refused one leaves the stored settings as they were.
#include <Message.h>
#include <String.h>

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "FuzzBootFolder.h"
#include "IMDefs.h"
#include "SameContent.h"
#include "SettingsStore.h"

namespace {

const char* kClient = "fuzzed";
std::string sFolder;

std::string
ReadFile(const std::string& path)
{
	std::string bytes;
	if (FILE* file = fopen(path.c_str(), "rb")) {
		char buffer[4096];
		size_t read;
		while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
			bytes.append(buffer, read);
		fclose(file);
	}
	return bytes;
}

void
WriteFile(const std::string& path, const std::string& bytes)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == NULL)
		__builtin_trap();
	fwrite(bytes.data(), 1, bytes.size(), file);
	fclose(file);
}

} // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
	sFolder = fuzz::MakeBootFolder("settings");
	std::filesystem::create_directories(sFolder + "/home/config/settings/parlora");
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzedDataProvider input(data, size);
	std::string templateBytes = input.ConsumeRandomLengthString(16384);
	std::string settingsBytes = input.ConsumeRandomLengthString(16384);
	std::string name = input.ConsumeRandomLengthString(64);
	std::string text = input.ConsumeRemainingBytesAsString();

	std::string folder = sFolder + "/home/config/settings/parlora/";
	std::string settingsPath = folder + kClient + ".settings";
	WriteFile(folder + kClient + ".template", templateBytes);
	WriteFile(settingsPath, settingsBytes);

	SettingsStore store;
	BMessage loaded;
	store.Load(SettingsStore::kTemplate, kClient, &loaded);
	store.Load(SettingsStore::kSettings, kClient, &loaded);

	BMessage settings;
	BString error;
	status_t status = store.SetValue(kClient, name.c_str(), text.c_str(), &settings, &error);
	if (status != B_OK) {
		if (error.IsEmpty() || ReadFile(settingsPath) != settingsBytes)
			__builtin_trap();
		return 0;
	}
	BMessage stored;
	if (store.Load(SettingsStore::kSettings, kClient, &stored) != B_OK ||
		!test::SameContent(stored, settings))
		__builtin_trap();
	// What was set is there once, as the text gave it.
	const char* value = text.c_str();
	type_code type;
	int32 count;
	if (stored.GetInfo(name.c_str(), &type, &count) != B_OK || count != 1)
		__builtin_trap();
	if (type == B_STRING_TYPE && strcmp(stored.GetString(name.c_str(), ""), value) != 0)
		__builtin_trap();
	if (type == B_BOOL_TYPE && stored.GetBool(name.c_str(), false) != (strcmp(value, "true") == 0))
		__builtin_trap();
	if (type == B_INT32_TYPE && stored.GetInt32(name.c_str(), 0) != (int32)strtol(value, NULL, 10))
		__builtin_trap();
	return 0;
}
