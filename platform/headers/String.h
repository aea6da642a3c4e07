// BString: a growable byte string, always NUL-terminated; lengths and offsets are in bytes.
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

#include <string>

// Wraps a std::string in an interface with int32 offsets, where nearly every editing method
// returns a BString reference so that calls can be chained. Text and length are read straight from
// the wrapped string, so they agree after each change. Many methods are overloaded on BString,
// char pointer and single char, and the meaning of an int32 argument depends on the overload
// chosen. A caller that writes into the buffer itself must bracket the writing with LockBuffer and
// UnlockBuffer.
class BString
{
public:
	BString();
	// Not explicit, so a char pointer can be passed wherever a BString is expected; the text is
	// copied into the new string.
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& other);
	// Being noexcept lets a std::vector of BString move its elements when it grows instead of
	// copying them.
	BString(BString&& other) noexcept;
	~BString();

	// Access
	const char* String() const { return fString.c_str(); }
	// Bytes, not characters: "é" in UTF-8 gives 2. The cast limits meaningful results to
	// 2147483647 bytes.
	int32 Length() const { return (int32)fString.size(); }
	int32 CountChars() const;
	bool IsEmpty() const { return fString.empty(); }
	char ByteAt(int32 index) const;
	// The index is not checked here and must lie from 0 to Length(); Length() itself gives the
	// closing NUL. The char comes back by value, so it cannot be assigned to.
	char operator[](int32 index) const { return fString[index]; }

	// Assignment
	BString& operator=(const BString& other);
	BString& operator=(BString&& other) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);
	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& other);
	BString& SetTo(const BString& other, int32 maxLength);
	BString& SetTo(char c, int32 count);
	// The attribute counts the hidden this as argument 1, hence format is 2 and the values start
	// at 3. A BString cannot be passed for %s; pass its String().
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// Takes a non-const reference, unlike SetTo, so the source may be changed.
	BString& Adopt(BString& from);

	// Copies a part into another string or a buffer (not terminated).
	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	// The size of the buffer is not passed, so the caller must have room for length bytes.
	void CopyInto(char* into, int32 fromOffset, int32 length) const;
	BString& MoveInto(BString& into, int32 fromOffset, int32 length);

	// Appending
	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);
	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const BString& string, int32 length);
	BString& Append(const char* string, int32 length);
	// Here the number repeats the char, as in Append('-', 3); after a string it limits the bytes
	// taken, as in Append("abcdef", 3).
	BString& Append(char c, int32 count);

	// Prepending and inserting
	BString& Prepend(const BString& string);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string, int32 length);
	BString& Prepend(const char* string, int32 length);
	BString& Prepend(char c, int32 count);
	BString& Insert(const char* string, int32 position);
	// The position comes last: Insert("abc", 2, 5) means length 2 at offset 5. With two arguments
	// the number is the position, so Insert("abc", 2) is not a counterpart of Append("abc", 2),
	// where it is a length.
	BString& Insert(const char* string, int32 length, int32 position);
	BString& Insert(const BString& string, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	// Removing
	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	BString& RemoveSet(const char* setOfCharsToRemove);
	BString& Trim();

	// Comparing
	bool operator<(const BString& other) const;
	bool operator<=(const BString& other) const;
	bool operator==(const BString& other) const;
	bool operator>=(const BString& other) const;
	bool operator>(const BString& other) const;
	bool operator!=(const BString& other) const;
	bool operator<(const char* other) const;
	bool operator<=(const char* other) const;
	bool operator==(const char* other) const;
	bool operator>=(const char* other) const;
	bool operator>(const char* other) const;
	bool operator!=(const char* other) const;
	int Compare(const BString& other) const;
	int Compare(const char* other) const;
	int Compare(const BString& other, int32 length) const;
	int Compare(const char* other, int32 length) const;
	int ICompare(const BString& other) const;
	int ICompare(const char* other) const;
	int ICompare(const BString& other, int32 length) const;
	int ICompare(const char* other, int32 length) const;
	bool StartsWith(const char* prefix) const;
	bool EndsWith(const char* suffix) const;

	// Searching; the offset of the match, or B_ERROR when there is none.
	int32 FindFirst(const BString& string) const;
	// Offset 0 is a match at the start, so compare the result with B_ERROR rather than using it as
	// a truth value.
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const char* string, int32 fromOffset = 0) const;
	int32 IFindLast(const char* string) const;

	// Replacing
	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	// The third argument is a count here but an offset in ReplaceAll: Replace('a', 'b', 3) changes
	// at most three, ReplaceAll('a', 'b', 3) starts at offset 3.
	BString& Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
					 int32 fromOffset = 0);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& ReplaceSet(const char* setOfChars, char with);
	BString& ReplaceSet(const char* setOfChars, const char* with);

	// Case
	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& CapitalizeEachWord();

	// Direct access to the buffer: write up to maxLength bytes, then UnlockBuffer with the
	// length written (-1: up to the first NUL).
	char* LockBuffer(int32 maxLength);
	// Text that contains NUL bytes needs its length given, as -1 ends it at the first one.
	BString& UnlockBuffer(int32 length = -1);

	// Appending text and numbers
	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	// A char is appended as a character, but int8, uint8 and bool promote to int and arrive here
	// as numbers.
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

private:
	int32 _Clamp(int32 offset) const;
	BString& _Replace(const char* replaceThis, const char* withThis, int32 maxCount,
					  int32 fromOffset, bool ignoreCase);

	// The only data member. A pointer from String() points into it and must not be used after the
	// string is changed or destroyed.
	std::string fString;
};

// These return a new string and leave both operands as they are.
BString operator+(const BString& left, const BString& right);
BString operator+(const BString& left, const char* right);
BString operator+(const char* left, const BString& right);

// The member operators need a BString on the left; these allow a char pointer there, as in "abc" <
// name.
bool operator<(const char* left, const BString& right);
bool operator<=(const char* left, const BString& right);
bool operator==(const char* left, const BString& right);
bool operator>=(const char* left, const BString& right);
bool operator>(const char* left, const BString& right);
bool operator!=(const char* left, const BString& right);

int Compare(const BString& left, const BString& right);
int ICompare(const BString& left, const BString& right);

#endif // _B_STRING_H
