// The memory streams, the buffered stream and the platform's status texts.
#include <gtest/gtest.h>

#include <BufferIO.h>
#include <DataIO.h>
#include <Errors.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>

namespace {

TEST(MallocIO, GrowsAndReadsBack)
{
	BMallocIO stream;
	EXPECT_EQ(stream.Write("hello", 5), 5);
	EXPECT_EQ(stream.Write(" world", 6), 6);
	EXPECT_EQ(stream.BufferLength(), 11u);
	EXPECT_EQ(memcmp(stream.Buffer(), "hello world", 11), 0);
	EXPECT_EQ(stream.Position(), 11);

	// Writing past the end fills the gap with zeros.
	EXPECT_EQ(stream.WriteAt(20, "!", 1), 1);
	EXPECT_EQ(stream.BufferLength(), 21u);
	EXPECT_EQ(((const char*)stream.Buffer())[15], 0);

	EXPECT_EQ(stream.Seek(-1, SEEK_SET), B_BAD_VALUE);
	EXPECT_EQ(stream.Position(), 11);
	stream.Seek(6, SEEK_SET);
	char buffer[32] = {};
	EXPECT_EQ(stream.Read(buffer, 5), 5);
	EXPECT_STREQ(buffer, "world");
	EXPECT_EQ(stream.ReadAt(100, buffer, 5), 0);
	off_t size = 0;
	ASSERT_EQ(stream.GetSize(&size), B_OK);
	EXPECT_EQ(size, 21);
	EXPECT_EQ(stream.SetSize(3), B_OK);
	EXPECT_EQ(stream.BufferLength(), 3u);
}

TEST(MemoryIO, StaysInsideItsBuffer)
{
	char data[8] = "abcdefg";
	BMemoryIO stream(data, sizeof(data));
	stream.Seek(6, SEEK_SET);
	EXPECT_EQ(stream.Write("XYZ", 3), 2);
	EXPECT_EQ(memcmp(data, "abcdefXY", 8), 0);
	EXPECT_EQ(stream.Write("Z", 1), 0);
	char buffer[16];
	EXPECT_EQ(stream.ReadAt(4, buffer, 16), 4);
	EXPECT_EQ(stream.Seek(-2, SEEK_END), 6);
	EXPECT_EQ(stream.Seek(1, SEEK_CUR), 7);
	// A seek before the start, or of an unknown mode, fails and leaves the position.
	EXPECT_EQ(stream.Seek(-8, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(stream.Seek(0, 99), B_BAD_VALUE);
	EXPECT_EQ(stream.Position(), 7);

	const char* text = "read only";
	BMemoryIO readOnly((const void*)text, strlen(text));
	EXPECT_EQ(readOnly.Write("x", 1), B_NOT_ALLOWED);
	size_t read = 0;
	EXPECT_EQ(readOnly.ReadExactly(buffer, 4, &read), B_OK);
	EXPECT_EQ(readOnly.ReadExactly(buffer, 16, &read), B_PARTIAL_READ);
	EXPECT_EQ(read, 5u);
}

// A stream that counts how often it is read.
class CountingMallocIO : public BMallocIO
{
public:
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		fReads++;
		return BMallocIO::ReadAt(position, buffer, size);
	}
	int fReads = 0;
};

// Small reads come from the buffer, across its refills; the stream is read once per
// buffer's worth, and reads on once it has grown.
TEST(BufferIO, ReadsSmallPiecesFromItsBuffer)
{
	CountingMallocIO* file = new CountingMallocIO();
	std::string content;
	for (int i = 0; i < 1000; i++)
		content += (char)('a' + i % 26);
	file->Write(content.data(), content.size());
	BBufferIO stream(file, 256);
	EXPECT_EQ(stream.Position(), 1000);
	EXPECT_EQ(stream.Seek(0, SEEK_SET), 0);

	std::string read;
	char piece[7];
	ssize_t count;
	while ((count = stream.Read(piece, sizeof(piece))) > 0)
		read.append(piece, count);
	EXPECT_EQ(read, content);
	EXPECT_EQ(file->fReads, 6); // four buffers' worth; the end is asked for by the last two reads
	EXPECT_EQ(stream.Position(), 1000);

	file->WriteAt(1000, "XYZ", 3);
	EXPECT_EQ(stream.Read(piece, 3), 3);
	EXPECT_EQ(std::string(piece, 3), "XYZ");
	off_t size = 0;
	EXPECT_EQ(stream.GetSize(&size), B_OK);
	EXPECT_EQ(size, 1003);
	EXPECT_EQ(stream.Seek(-3, SEEK_END), 1000);
	EXPECT_EQ(stream.Seek(-2000, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(stream.Position(), 1000);
}

// A write goes to the stream at once, and a later read sees it, not the buffer's old bytes.
TEST(BufferIO, WritesReachTheStreamAndTheBuffer)
{
	BMallocIO* file = new BMallocIO();
	file->Write("0123456789", 10);
	BBufferIO stream(file, 256);
	char buffer[4] = {};
	ASSERT_EQ(stream.ReadAt(0, buffer, 4), 4);
	EXPECT_EQ(stream.WriteAt(2, "ab", 2), 2);
	EXPECT_EQ(memcmp(file->Buffer(), "01ab", 4), 0);
	ASSERT_EQ(stream.ReadAt(0, buffer, 4), 4);
	EXPECT_EQ(memcmp(buffer, "01ab", 4), 0);
}

TEST(Errors, StrerrorGivesThePlatformsTexts)
{
	struct TextCase
	{
		status_t status;
		const char* text;
	};
	const TextCase cases[] = {
		{B_OK, "No error"},
		{B_ERROR, "General system error"},
		{B_NO_MEMORY, "Out of memory"},
		{B_BAD_VALUE, "Invalid Argument"},
		{B_NAME_NOT_FOUND, "Name not found"},
		{B_BAD_PORT_ID, "Bad port ID"},
		{B_ENTRY_NOT_FOUND, "No such file or directory"},
		{B_FILE_EXISTS, "File or Directory already exists"},
		{B_NOT_SUPPORTED, "Operation not supported"},
	};
	for (const TextCase& entry : cases) {
		EXPECT_STREQ(be_strerror(entry.status), entry.text);
		// What a program that prints strerror of a status sees.
		EXPECT_STREQ(strerror(entry.status), entry.text);
	}
	// Linux errno values keep the C library's texts.
	char expected[256];
	EXPECT_STREQ(strerror(ENOENT), strerror_r(ENOENT, expected, sizeof(expected)));
	EXPECT_STRNE(strerror(ENOENT), "");
}

TEST(Errors, MapsLinuxErrnoValues)
{
	EXPECT_EQ(be_status_from_errno(ENOENT), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(be_status_from_errno(EACCES), B_PERMISSION_DENIED);
	EXPECT_EQ(be_status_from_errno(EEXIST), B_FILE_EXISTS);
	EXPECT_EQ(be_status_from_errno(ENOTSUP), B_NOT_SUPPORTED);
	EXPECT_EQ(be_status_from_errno(0), B_OK);
}

} // namespace
