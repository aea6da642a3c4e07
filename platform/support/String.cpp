/*
 * Implements BString as a thin layer over one std::string, fString. Most overloads only fill in
 * defaults and pass on to a few methods that do the work, such as SetTo, Append, Insert, Compare,
 * FindFirst and _Replace. Lengths and offsets count bytes, not characters. Overloads that pass on
 * a char pointer see the text only up to its first NUL, while those that use fString directly take
 * all bytes. Searches return an offset or a negative status, so callers test for >= 0.
 */
#include <String.h>

#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "support/NoMemory.h"

// Grows the string by a count its caller gave: without the memory for it, the string stays
// as it was.
template <typename Grow>
static void
GrowUnlessOutOfMemory(Grow&& grow)
{
	// The status is dropped: a caller learns of the failure only from the unchanged string.
	BPrivate::UnlessOutOfMemory([&]() -> status_t {
		grow();
		return B_OK;
	});
}

namespace {

// The platform treats a negative length as "the whole string".
size_t
Bounded(const char* string, int32 maxLength)
{
	// Looks no further than the terminator, so a limit beyond the end is harmless: "hello" with 3
	// gives 3, "hi" with 10 gives 2.
	if (string == NULL)
		return 0;
	if (maxLength < 0)
		return strlen(string);
	const void* end = memchr(string, '\0', maxLength);
	return end != NULL ? (const char*)end - string : (size_t)maxLength;
}

// The C comparison functions promise only the sign of their result; this makes it exactly -1, 0 or
// 1.
int
Sign(int value)
{
	return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Lets NULL count as empty text, since neither std::string nor strcmp accepts it.
const char*
Safe(const char* string)
{
	return string != NULL ? string : "";
}

} // namespace

BString::BString() {}

BString::BString(const char* string) : fString(Safe(string)) {}

BString::BString(const char* string, int32 maxLength)
	: fString(Safe(string), Bounded(string, maxLength))
{
}

BString::BString(const BString& other) : fString(other.fString) {}

BString::BString(BString&& other) noexcept : fString(std::move(other.fString)) {}

BString::~BString() {}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so the two bytes c3 a9 count
// as one character. The text is not checked for validity.
int32
BString::CountChars() const
{
	int32 count = 0;
	for (unsigned char c : fString) {
		if ((c & 0xc0) != 0x80)
			count++;
	}
	return count;
}

// An index out of range gives 0, the same as a NUL byte stored in the string.
char
BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= Length())
		return 0;
	return fString[index];
}

BString&
BString::operator=(const BString& other)
{
	if (this != &other)
		fString = other.fString;
	return *this;
}

BString&
BString::operator=(BString&& other) noexcept
{
	fString = std::move(other.fString);
	return *this;
}

BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}

BString&
BString::operator=(char c)
{
	return SetTo(c, 1);
}

BString&
BString::SetTo(const char* string)
{
	return SetTo(string, -1);
}

BString&
BString::SetTo(const char* string, int32 maxLength)
{
	// The source may point into this string.
	std::string copy(Safe(string), Bounded(string, maxLength));
	fString.swap(copy);
	return *this;
}

BString&
BString::SetTo(const BString& other)
{
	return *this = other;
}

BString&
BString::SetTo(const BString& other, int32 maxLength)
{
	return SetTo(other.String(), maxLength);
}

// A negative count is treated as 0 and empties the string.
BString&
BString::SetTo(char c, int32 count)
{
	GrowUnlessOutOfMemory([&] { fString.assign(std::max(count, (int32)0), c); });
	return *this;
}

// Formats twice, first to measure and then to write. The text is built aside, so an argument may
// point into this string, and a formatting error leaves the string as it was.
BString&
BString::SetToFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list copy;
	// The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
	// second pass.
	va_copy(copy, args);
	int length = vsnprintf(NULL, 0, format, copy);
	va_end(copy);
	if (length >= 0) {
		// One byte more, because vsnprintf also writes a terminator; the resize below takes it off
		// again.
		std::string text(length + 1, '\0');
		vsnprintf(text.data(), text.size(), format, args);
		text.resize(length);
		fString.swap(text);
	}
	va_end(args);
	return *this;
}

BString&
BString::Adopt(BString& from)
{
	if (this != &from) {
		fString = std::move(from.fString);
		// A moved-from std::string has unspecified contents, so it is emptied explicitly.
		from.fString.clear();
	}
	return *this;
}

// Brings an offset into 0 to Length(), the end included, so that inserting there appends.
int32
BString::_Clamp(int32 offset) const
{
	return std::clamp(offset, (int32)0, Length());
}

BString&
BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// Copying a part of the string onto itself goes through a temporary, which then writes into
	// this object.
	if (&into == this) {
		BString copy(*this);
		return copy.CopyInto(into, fromOffset, length);
	}
	fromOffset = _Clamp(fromOffset);
	// Measured from the clamped offset, so the order matters: "hello" from 3 with length 10 gives
	// "lo".
	length = std::clamp(length, (int32)0, Length() - fromOffset);
	into.fString.assign(fString, fromOffset, length);
	return into;
}

// Writes no terminator. The caller provides room for the bytes and ends the text itself if it
// needs to.
void
BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == NULL)
		return;
	fromOffset = _Clamp(fromOffset);
	length = std::clamp(length, (int32)0, Length() - fromOffset);
	memcpy(into, fString.data() + fromOffset, length);
}

BString&
BString::MoveInto(BString& into, int32 fromOffset, int32 length)
{
	// Moving a string into itself changes nothing; otherwise the copy has to come before the
	// removal.
	if (&into == this)
		return into;
	CopyInto(into, fromOffset, length);
	Remove(fromOffset, length);
	return into;
}

BString&
BString::operator+=(const BString& string)
{
	return Append(string);
}

BString&
BString::operator+=(const char* string)
{
	return Append(string);
}

BString&
BString::operator+=(char c)
{
	fString.push_back(c);
	return *this;
}

BString&
BString::Append(const BString& string)
{
	fString.append(string.fString);
	return *this;
}

BString&
BString::Append(const char* string)
{
	return Append(string, -1);
}

BString&
BString::Append(const BString& string, int32 length)
{
	return Append(string.String(), length);
}

// NULL adds nothing, and a negative length means the whole of string.
BString&
BString::Append(const char* string, int32 length)
{
	if (string != NULL)
		fString.append(string, Bounded(string, length));
	return *this;
}

BString&
BString::Append(char c, int32 count)
{
	if (count > 0)
		GrowUnlessOutOfMemory([&] { fString.append(count, c); });
	return *this;
}

BString&
BString::Prepend(const BString& string)
{
	return Insert(string, 0);
}

BString&
BString::Prepend(const char* string)
{
	return Insert(string, 0);
}

BString&
BString::Prepend(const BString& string, int32 length)
{
	return Insert(string.String(), length, 0);
}

BString&
BString::Prepend(const char* string, int32 length)
{
	return Insert(string, length, 0);
}

BString&
BString::Prepend(char c, int32 count)
{
	return Insert(c, count, 0);
}

BString&
BString::Insert(const char* string, int32 position)
{
	return Insert(string, -1, position);
}

BString&
BString::Insert(const char* string, int32 length, int32 position)
{
	if (string == NULL)
		return *this;
	// Copied first, as the source may point into this string, which the insertion shifts or
	// reallocates.
	std::string part(string, Bounded(string, length));
	fString.insert(_Clamp(position), part);
	return *this;
}

BString&
BString::Insert(const BString& string, int32 position)
{
	std::string part(string.fString);
	fString.insert(_Clamp(position), part);
	return *this;
}

BString&
BString::Insert(char c, int32 count, int32 position)
{
	if (count > 0)
		GrowUnlessOutOfMemory([&] { fString.insert(_Clamp(position), count, c); });
	return *this;
}

// Only ever shortens: a length beyond the end keeps the text, a negative one empties it. With lazy
// the spare memory is kept for later growth; without it the string is asked to give it back.
BString&
BString::Truncate(int32 newLength, bool lazy)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fString.resize(newLength);
	if (!lazy)
		fString.shrink_to_fit();
	return *this;
}

BString&
BString::Remove(int32 from, int32 length)
{
	// A start outside the string removes nothing rather than being clamped; only the length is cut
	// to what is there.
	if (from < 0 || length <= 0 || from >= Length())
		return *this;
	fString.erase(from, std::min(length, Length() - from));
	return *this;
}

BString&
BString::RemoveFirst(const char* string)
{
	return _Replace(string, "", 1, 0, false);
}

BString&
BString::RemoveLast(const char* string)
{
	return ReplaceLast(string, "");
}

BString&
BString::RemoveAll(const char* string)
{
	return _Replace(string, "", INT32_MAX, 0, false);
}

BString&
BString::RemoveSet(const char* setOfCharsToRemove)
{
	if (setOfCharsToRemove == NULL)
		return *this;
	// strchr also finds the set's own terminator, so without the first test each NUL byte would be
	// removed. The set is matched byte by byte.
	std::erase_if(fString, [&](char c) { return c != '\0' && strchr(setOfCharsToRemove, c); });
	return *this;
}

BString&
BString::Trim()
{
	size_t start = 0;
	// The cast is needed here and below, as isspace is undefined for negative char values.
	while (start < fString.size() && isspace((unsigned char)fString[start]))
		start++;
	size_t end = fString.size();
	while (end > start && isspace((unsigned char)fString[end - 1]))
		end--;
	fString = fString.substr(start, end - start);
	return *this;
}

// Stops at the first NUL byte, unlike operator== between two BStrings, which compares all bytes.
int
BString::Compare(const BString& other) const
{
	return Sign(strcmp(String(), other.String()));
}

int
BString::Compare(const char* other) const
{
	return Sign(strcmp(String(), Safe(other)));
}

int
BString::Compare(const BString& other, int32 length) const
{
	return Compare(other.String(), length);
}

// A length of 0 or less compares nothing and so counts as equal.
int
BString::Compare(const char* other, int32 length) const
{
	return length <= 0 ? 0 : Sign(strncmp(String(), Safe(other), length));
}

// Case is ignored byte by byte, as strcasecmp does, and not by whole UTF-8 characters.
int
BString::ICompare(const BString& other) const
{
	return Sign(strcasecmp(String(), other.String()));
}

int
BString::ICompare(const char* other) const
{
	return Sign(strcasecmp(String(), Safe(other)));
}

int
BString::ICompare(const BString& other, int32 length) const
{
	return ICompare(other.String(), length);
}

int
BString::ICompare(const char* other, int32 length) const
{
	return length <= 0 ? 0 : Sign(strncasecmp(String(), Safe(other), length));
}

bool
BString::operator<(const BString& other) const
{
	return Compare(other) < 0;
}

bool
BString::operator<=(const BString& other) const
{
	return Compare(other) <= 0;
}

bool
BString::operator==(const BString& other) const
{
	return fString == other.fString;
}

bool
BString::operator>=(const BString& other) const
{
	return Compare(other) >= 0;
}

bool
BString::operator>(const BString& other) const
{
	return Compare(other) > 0;
}

bool
BString::operator!=(const BString& other) const
{
	return !(*this == other);
}

bool
BString::operator<(const char* other) const
{
	return Compare(other) < 0;
}

bool
BString::operator<=(const char* other) const
{
	return Compare(other) <= 0;
}

bool
BString::operator==(const char* other) const
{
	return Compare(other) == 0;
}

bool
BString::operator>=(const char* other) const
{
	return Compare(other) >= 0;
}

bool
BString::operator>(const char* other) const
{
	return Compare(other) > 0;
}

bool
BString::operator!=(const char* other) const
{
	return Compare(other) != 0;
}

// An empty or NULL prefix matches every string.
bool
BString::StartsWith(const char* prefix) const
{
	size_t length = strlen(Safe(prefix));
	return fString.compare(0, length, Safe(prefix)) == 0 && fString.size() >= length;
}

bool
BString::EndsWith(const char* suffix) const
{
	size_t length = strlen(Safe(suffix));
	// The size is tested first, because the subtraction would wrap for a suffix longer than the
	// string.
	return fString.size() >= length &&
		   fString.compare(fString.size() - length, length, Safe(suffix)) == 0;
}

int32
BString::FindFirst(const BString& string) const
{
	return FindFirst(string.String(), 0);
}

int32
BString::FindFirst(const char* string) const
{
	return FindFirst(string, 0);
}

int32
BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return FindFirst(string.String(), fromOffset);
}

// A NULL string gives B_BAD_VALUE, while no match or an offset out of range gives B_ERROR. An
// offset equal to the length is allowed, though only an empty string is found there.
int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	if (fromOffset < 0 || fromOffset > Length())
		return B_ERROR;
	size_t found = fString.find(string, fromOffset);
	return found == std::string::npos ? B_ERROR : (int32)found;
}

int32
BString::FindFirst(char c) const
{
	return FindFirst(c, 0);
}

int32
BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0 || fromOffset > Length())
		return B_ERROR;
	size_t found = fString.find(c, fromOffset);
	return found == std::string::npos ? B_ERROR : (int32)found;
}

int32
BString::FindLast(const BString& string) const
{
	return FindLast(string.String(), Length());
}

int32
BString::FindLast(const char* string) const
{
	return FindLast(string, Length());
}

int32
BString::FindLast(const BString& string, int32 beforeOffset) const
{
	return FindLast(string.String(), beforeOffset);
}

int32
BString::FindLast(const char* string, int32 beforeOffset) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	if (beforeOffset < 0)
		return B_ERROR;
	size_t length = strlen(string);
	// The whole match has to end by beforeOffset, so the latest start lies its length earlier.
	// Searching "abcabc" for "abc" before 5 starts at 2 and finds 0; before 6 it finds 3.
	int32 last = _Clamp(beforeOffset) - (int32)length;
	if (last < 0)
		return B_ERROR;
	size_t found = fString.rfind(string, last);
	return found == std::string::npos ? B_ERROR : (int32)found;
}

int32
BString::FindLast(char c) const
{
	return FindLast(c, Length());
}

int32
BString::FindLast(char c, int32 beforeOffset) const
{
	// The byte at beforeOffset itself is not looked at, so 0 leaves nothing to search.
	int32 last = _Clamp(beforeOffset) - 1;
	if (last < 0)
		return B_ERROR;
	size_t found = fString.rfind(c, last);
	return found == std::string::npos ? B_ERROR : (int32)found;
}

int32
BString::IFindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	if (fromOffset < 0 || fromOffset > Length())
		return B_ERROR;
	// strcasestr works on C strings, so it finds nothing beyond a NUL byte.
	const char* found = strcasestr(String() + fromOffset, string);
	return found == NULL ? B_ERROR : (int32)(found - String());
}

int32
BString::IFindLast(const char* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	int32 last = B_ERROR;
	// Walks forward through the matches and keeps the last. Stepping by one byte finds overlapping
	// ones too: "aa" in "aaa" gives 1.
	for (int32 offset = IFindFirst(string, 0); offset >= 0; offset = IFindFirst(string, offset + 1))
		last = offset;
	return last;
}

BString&
BString::ReplaceFirst(char replaceThis, char withThis)
{
	return Replace(replaceThis, withThis, 1, 0);
}

BString&
BString::ReplaceLast(char replaceThis, char withThis)
{
	int32 offset = FindLast(replaceThis);
	if (offset >= 0)
		fString[offset] = withThis;
	return *this;
}

BString&
BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	return Replace(replaceThis, withThis, INT32_MAX, fromOffset);
}

BString&
BString::Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset)
{
	for (int32 i = _Clamp(fromOffset); i < Length() && maxReplaceCount > 0; i++) {
		if (fString[i] == replaceThis) {
			fString[i] = withThis;
			maxReplaceCount--;
		}
	}
	return *this;
}

BString&
BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	return _Replace(replaceThis, withThis, 1, 0, false);
}

BString&
BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	if (replaceThis == NULL || *replaceThis == '\0')
		return *this;
	int32 offset = FindLast(replaceThis);
	if (offset >= 0)
		fString.replace(offset, strlen(replaceThis), Safe(withThis));
	return *this;
}

BString&
BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return _Replace(replaceThis, withThis, INT32_MAX, fromOffset, false);
}

BString&
BString::Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
				 int32 fromOffset)
{
	return _Replace(replaceThis, withThis, maxReplaceCount, fromOffset, false);
}

BString&
BString::IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return _Replace(replaceThis, withThis, INT32_MAX, fromOffset, true);
}

// The core of the string replacements. It copies the text between matches and the replacements
// into a new string and swaps that in at the end, so fString stays unchanged while it is searched.
// A negative offset does nothing, and one past the end finds nothing.
BString&
BString::_Replace(const char* replaceThis, const char* withThis, int32 maxCount, int32 fromOffset,
				  bool ignoreCase)
{
	// An empty pattern would match at the same place again and again without moving on.
	if (replaceThis == NULL || *replaceThis == '\0' || fromOffset < 0)
		return *this;
	// A NULL replacement becomes empty text, which makes this a removal.
	std::string with(Safe(withThis));
	size_t length = strlen(replaceThis);
	std::string result;
	size_t position = std::min((size_t)fromOffset, fString.size());
	result.append(fString, 0, position);
	while (maxCount > 0) {
		int32 found =
			ignoreCase ? IFindFirst(replaceThis, position) : FindFirst(replaceThis, position);
		if (found < 0)
			break;
		result.append(fString, position, found - position);
		result.append(with);
		// The search goes on behind the match, so inserted text is not searched again: replacing
		// "aa" by "b" in "aaa" gives "ba".
		position = found + length;
		maxCount--;
	}
	result.append(fString, position, std::string::npos);
	fString.swap(result);
	return *this;
}

BString&
BString::ReplaceSet(const char* setOfChars, char with)
{
	if (setOfChars == NULL)
		return *this;
	for (char& c : fString) {
		if (c != '\0' && strchr(setOfChars, c) != NULL)
			c = with;
	}
	return *this;
}

// Each matching byte is replaced by the whole of with, so the length can change and the result is
// built aside. A NULL with removes the matches.
BString&
BString::ReplaceSet(const char* setOfChars, const char* with)
{
	if (setOfChars == NULL)
		return *this;
	std::string result;
	for (char c : fString) {
		if (c != '\0' && strchr(setOfChars, c) != NULL)
			result.append(Safe(with));
		else
			result.push_back(c);
	}
	fString.swap(result);
	return *this;
}

// Works on single bytes with the C locale functions, so it is not the Unicode folding of FoldCase.
// The cast keeps bytes above 0x7f from reaching tolower as negative values.
BString&
BString::ToLower()
{
	for (char& c : fString)
		c = tolower((unsigned char)c);
	return *this;
}

BString&
BString::ToUpper()
{
	for (char& c : fString)
		c = toupper((unsigned char)c);
	return *this;
}

BString&
BString::Capitalize()
{
	// Lowers everything first, so only the first byte can end up in upper case.
	ToLower();
	if (!fString.empty())
		fString[0] = toupper((unsigned char)fString[0]);
	return *this;
}

BString&
BString::CapitalizeEachWord()
{
	bool wordStart = true;
	for (char& c : fString) {
		if (isalpha((unsigned char)c)) {
			c = wordStart ? toupper((unsigned char)c) : tolower((unsigned char)c);
			wordStart = false;
		} else {
			// Anything that is not a letter ends a word, digits included: "ab2cd" becomes "Ab2Cd".
			wordStart = true;
		}
	}
	return *this;
}

// Gives direct access to the bytes, with room for at least maxLength of them and the terminator.
// The string has the longer length until UnlockBuffer sets the real one, so the calls belong
// together. The pointer is good only until the string is next changed.
char*
BString::LockBuffer(int32 maxLength)
{
	// NULL when there is no memory for a buffer of that length.
	if (maxLength > Length() && BPrivate::UnlessOutOfMemory([&]() -> status_t {
									fString.resize(maxLength);
									return B_OK;
								}) != B_OK)
		return NULL;
	return fString.data();
}

BString&
BString::UnlockBuffer(int32 length)
{
	if (length < 0)
		length = strnlen(fString.data(), fString.size());
	fString.resize(std::min(length, Length()));
	return *this;
}

BString&
BString::operator<<(const char* string)
{
	return Append(string);
}

BString&
BString::operator<<(const BString& string)
{
	return Append(string);
}

BString&
BString::operator<<(char c)
{
	fString.push_back(c);
	return *this;
}

BString&
BString::operator<<(int value)
{
	return *this << (long long)value;
}

BString&
BString::operator<<(unsigned int value)
{
	return *this << (unsigned long long)value;
}

BString&
BString::operator<<(long value)
{
	return *this << (long long)value;
}

BString&
BString::operator<<(unsigned long value)
{
	return *this << (unsigned long long)value;
}

// The narrower signed types are widened and end here; 32 bytes hold any 64-bit number with its
// sign.
BString&
BString::operator<<(long long value)
{
	char text[32];
	snprintf(text, sizeof(text), "%lld", value);
	return Append(text);
}

BString&
BString::operator<<(unsigned long long value)
{
	char text[32];
	snprintf(text, sizeof(text), "%llu", value);
	return Append(text);
}

// The platform writes floating-point numbers with two decimals.
BString&
BString::operator<<(float value)
{
	return *this << (double)value;
}

BString&
BString::operator<<(double value)
{
	char text[64];
	snprintf(text, sizeof(text), "%.2f", value);
	return Append(text);
}

BString
operator+(const BString& left, const BString& right)
{
	BString result(left);
	return result.Append(right);
}

BString
operator+(const BString& left, const char* right)
{
	BString result(left);
	return result.Append(right);
}

BString
operator+(const char* left, const BString& right)
{
	BString result(left);
	return result.Append(right);
}

// Here and in the operators below the sides are swapped, so the test is mirrored: left < right
// holds when right compares greater than left.
bool
operator<(const char* left, const BString& right)
{
	return right.Compare(left) > 0;
}

bool
operator<=(const char* left, const BString& right)
{
	return right.Compare(left) >= 0;
}

bool
operator==(const char* left, const BString& right)
{
	return right.Compare(left) == 0;
}

bool
operator>=(const char* left, const BString& right)
{
	return right.Compare(left) <= 0;
}

bool
operator>(const char* left, const BString& right)
{
	return right.Compare(left) < 0;
}

bool
operator!=(const char* left, const BString& right)
{
	return right.Compare(left) != 0;
}

int
Compare(const BString& left, const BString& right)
{
	return left.Compare(right);
}

int
ICompare(const BString& left, const BString& right)
{
	return left.ICompare(right);
}
