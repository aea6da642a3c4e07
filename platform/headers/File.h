// BFile: a file's data as a stream with a position, besides its attributes.
#ifndef _FILE_H
#define _FILE_H

#include <DataIO.h>
#include <Node.h>

class BFile : public BNode, public BPositionIO
{
public:
	BFile();
	BFile(const BFile& other);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const char* path, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	virtual ~BFile();

	// openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with B_CREATE_FILE,
	// B_FAIL_IF_EXISTS, B_ERASE_FILE (data only; attributes stay), B_OPEN_AT_END, and the
	// layer's B_OPEN_PLAIN_FILE and B_CREATE_PRIVATE (StorageDefs.h).
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

	bool IsReadable() const;
	bool IsWritable() const;

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);
	virtual off_t Seek(off_t offset, uint32 seekMode);
	virtual off_t Position() const;
	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;

	// The copy is a second descriptor that shares the position.
	BFile& operator=(const BFile& other);

private:
	// As BNode::OpenNode, for a file in the open mode.
	status_t OpenFile(status_t found, std::string hostPath, uint32 openMode);

	uint32 fMode;
};

#endif // _FILE_H
