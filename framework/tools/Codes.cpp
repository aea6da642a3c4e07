/*
 * Turns 32-bit codes into text and back, as four printable characters or as a number, and parses
 * integers within given bounds.
 */
#include "Codes.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

static bool
IsPrintable(char c)
{
	return c >= 0x20 && c < 0x7f;
}

bool
ParseCode(const char* text, uint32* code)
{
	// Four characters starting with a digit are left to the number parser, so "1234" is the number
	// 1234.
	if (strlen(text) == 4 && IsPrintable(text[0]) && IsPrintable(text[1]) && IsPrintable(text[2]) &&
		IsPrintable(text[3]) && !(text[0] >= '0' && text[0] <= '9')) {
		*code = ((uint32)(uint8)text[0] << 24) | ((uint32)(uint8)text[1] << 16) |
				((uint32)(uint8)text[2] << 8) | (uint32)(uint8)text[3];
		return true;
	}
	int64 value;
	if (!ParseInteger(text, 0, UINT32_MAX, &value))
		return false;
	*code = (uint32)value;
	return true;
}

BString
CodeText(uint32 code)
{
	char text[5] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code, 0};
	BString result;
	if (IsPrintable(text[0]) && IsPrintable(text[1]) && IsPrintable(text[2]) &&
		IsPrintable(text[3]))
		result = text;
	else
		result.SetToFormat("%u", (unsigned)code);
	return result;
}

bool
ParseInteger(const char* text, int64 min, int64 max, int64* value)
{
	// strtoll would skip a leading space and accept a plus sign.
	if (text == NULL || text[0] == '\0' || text[0] == ' ' || text[0] == '+')
		return false;
	char* end;
	errno = 0;
	// The base is chosen here because base 0 would read "010" as octal 8; this gives 10.
	bool hex = strncmp(text, "0x", 2) == 0 || strncmp(text, "0X", 2) == 0;
	long long number = strtoll(text, &end, hex ? 16 : 10);
	if (errno != 0 || *end != '\0' || number < min || number > max)
		return false;
	*value = number;
	return true;
}
