// Four-character codes as the tools read and write them: 'IMme' as the text IMme, or a
// number.
#ifndef CODES_H
#define CODES_H

#include <String.h>
#include <SupportDefs.h>

// Four printable characters are packed big-endian ("IMme" = 0x494d6d65); anything else must
// be a whole number (decimal or 0x hex) that fits in 32 bits.
bool ParseCode(const char* text, uint32* code);
// The code as four characters when all are printable, else as a number.
BString CodeText(uint32 code);
// A whole number that fits in `min`..`max`, nothing else around it.
bool ParseInteger(const char* text, int64 min, int64 max, int64* value);

#endif // CODES_H
