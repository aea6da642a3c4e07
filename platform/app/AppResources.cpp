/*
 * Converts an application's resources between a struct and a flattened message, and finds that
 * message in an ELF section. A running program reads its own section through the linker's symbols;
 * for another executable the section headers are searched by name in the file. Both paths end in
 * the same unflattening step, so they yield the same fields.
 */
#include "app/AppResources.h"

#include <Message.h>

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The linker marks where the section starts and ends; weak, so a program without
// resources links too and sees null.
extern "C" {
extern const char __start_be_resources[] __attribute__((weak));
extern const char __stop_be_resources[] __attribute__((weak));
}

namespace BPrivate {

namespace {

// One byte per pixel: 256 bytes for the mini icon and 1024 for the large one. Data of another size
// is ignored in both directions.
const uint32 kMiniIconSize = 16 * 16;
const uint32 kLargeIconSize = 32 * 32;

// The caller's resources are replaced only after the blob has unflattened; a bad blob leaves them
// as they were.
status_t
FromBlob(const char* data, size_t size, AppResources* resources)
{
	BMessage message;
	status_t status = message.Unflatten(data, size);
	if (status != B_OK)
		return status;
	return ResourcesFromMessage(message, resources);
}

bool
ReadAt(int fd, off_t offset, void* buffer, size_t size)
{
	// A short read counts as failure, as does an error.
	return pread(fd, buffer, size, offset) == (ssize_t)size;
}

} // namespace

status_t
ResourcesFromMessage(const BMessage& message, AppResources* resources)
{
	*resources = AppResources();
	const char* signature;
	if (message.FindString("BEOS:APP_SIG", &signature) == B_OK)
		resources->signature = signature;
	int32 flags;
	if (message.FindInt32("BEOS:APP_FLAGS", &flags) == B_OK) {
		// Kept apart from the value, so that flags of 0 differ from no flags at all and are
		// written back.
		resources->hasFlags = true;
		resources->flags = (uint32)flags;
	}
	const char* type;
	for (int32 i = 0; message.FindString("BEOS:SUPP_TYPES", i, &type) == B_OK; i++)
		resources->supportedTypes.push_back(type);
	const void* data;
	ssize_t size;
	if (message.FindData("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, &data, &size) == B_OK &&
		size == kMiniIconSize) {
		resources->miniIcon.assign((const uint8*)data, (const uint8*)data + size);
	}
	if (message.FindData("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, &data, &size) == B_OK &&
		size == kLargeIconSize) {
		resources->largeIcon.assign((const uint8*)data, (const uint8*)data + size);
	}
	return B_OK;
}

status_t
ResourcesToMessage(const AppResources& resources, BMessage* message)
{
	message->MakeEmpty();
	message->what = 'BRES';
	if (!resources.signature.empty())
		message->AddString("BEOS:APP_SIG", resources.signature.c_str());
	if (resources.hasFlags)
		message->AddInt32("BEOS:APP_FLAGS", (int32)resources.flags);
	for (const std::string& type : resources.supportedTypes)
		message->AddString("BEOS:SUPP_TYPES", type.c_str());
	if (resources.miniIcon.size() == kMiniIconSize) {
		message->AddData("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, resources.miniIcon.data(),
						 kMiniIconSize);
	}
	if (resources.largeIcon.size() == kLargeIconSize) {
		message->AddData("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, resources.largeIcon.data(),
						 kLargeIconSize);
	}
	return B_OK;
}

status_t
ReadOwnResources(AppResources* resources)
{
	const char* start = __start_be_resources;
	const char* end = __stop_be_resources;
	// Both symbols are null when the program was linked without the section.
	if (start == NULL || end <= start)
		return B_ENTRY_NOT_FOUND;
	return FromBlob(start, end - start, resources);
}

status_t
ReadResources(const char* executablePath, AppResources* resources)
{
	int fd = open(executablePath, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return be_status_from_errno(errno);
	struct stat info;
	Elf64_Ehdr header;
	// Stays the answer unless the file starts with a 64-bit ELF header whose section name index
	// lies within its section table; that last test also rules out an empty table.
	status_t status = B_NOT_AN_EXECUTABLE;
	if (fstat(fd, &info) == 0 && ReadAt(fd, 0, &header, sizeof(header)) &&
		memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
		header.e_shentsize == sizeof(Elf64_Shdr) && header.e_shstrndx < header.e_shnum) {
		std::vector<Elf64_Shdr> sections(header.e_shnum);
		Elf64_Shdr* names = &sections[header.e_shstrndx];
		bool read =
			ReadAt(fd, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr));
		// From here the file counts as an executable: an unreadable section or name table is
		// reported just like a missing resource section.
		status = B_ENTRY_NOT_FOUND;
		std::vector<char> nameTable;
		if (read && names->sh_offset + names->sh_size <= (uint64)info.st_size) {
			// The extra zero byte ends a last name that lacks its own terminator, so strcmp stops
			// inside the table. A 100-byte table gets 101 bytes, and a name offset of 100 reads as
			// an empty name.
			nameTable.resize(names->sh_size + 1, '\0');
			read = ReadAt(fd, names->sh_offset, nameTable.data(), names->sh_size);
		}
		for (const Elf64_Shdr& section : sections) {
			if (!read || section.sh_name >= nameTable.size() ||
				strcmp(&nameTable[section.sh_name], BE_RESOURCES_SECTION) != 0) {
				continue;
			}
			// A NOBITS section has a size but no bytes in the file, so there is nothing to read.
			if (section.sh_type == SHT_NOBITS ||
				section.sh_offset + section.sh_size > (uint64)info.st_size) {
				status = B_BAD_DATA;
				break;
			}
			std::vector<char> blob(section.sh_size);
			status = ReadAt(fd, section.sh_offset, blob.data(), blob.size())
						 ? FromBlob(blob.data(), blob.size(), resources)
						 : B_IO_ERROR;
			// The first section of that name decides the result, even when its blob is bad.
			break;
		}
	}
	close(fd);
	return status;
}

} // namespace BPrivate
