// Unicode's simple case folding: one character to one, the full foldings left out, bytes
// that are no UTF-8 kept.
#include <gtest/gtest.h>

#include "support/CaseFolding.h"

using BPrivate::FoldCase;

TEST(CaseFolding, Texts)
{
	struct Case
	{
		const char* label;
		std::string text;
		std::string folded;
	} cases[] = {
		{"ASCII", "Hello, WORLD 42!", "hello, world 42!"},
		{"Latin-1", "\xc3\x89t\xc3\xa9 \xc3\x85SA", "\xc3\xa9t\xc3\xa9 \xc3\xa5sa"},
		{"Greek final sigma", "\xce\xa3\xcf\x83\xcf\x82", "\xcf\x83\xcf\x83\xcf\x83"},
		{"Kelvin sign to k", "\xe2\x84\xaa", "k"},
		{"capital sharp s to sharp s", "\xe1\xba\x9e", "\xc3\x9f"},
		{"sharp s stays (no full folding)", "\xc3\x9f", "\xc3\x9f"},
		{"dotted capital I stays", "\xc4\xb0", "\xc4\xb0"},
		{"Cherokee small to capital", "\xea\xad\xb0", "\xe1\x8e\xa0"},
		{"Deseret, four bytes", "\xf0\x90\x90\x80", "\xf0\x90\x90\xa8"},
		{"ill-formed bytes kept", "A\xff\xc3(B\xe2\x84", "a\xff\xc3(b\xe2\x84"},
		{"NUL kept", std::string("A\0B", 3), std::string("a\0b", 3)},
		{"empty", "", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(FoldCase(c.text), c.folded) << c.label;

	// Every ASCII byte at every place of an eight-byte word, and after a non-ASCII one.
	for (size_t shift = 0; shift < 9; shift++) {
		std::string text(shift, 'Q'), folded(shift, 'q');
		for (int c = 0; c < 128; c++) {
			text += (char)c;
			folded += (char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
		}
		EXPECT_EQ(FoldCase(text), folded) << shift;
		EXPECT_EQ(FoldCase("\xc3\x89" + text), "\xc3\xa9" + folded) << shift;
	}

	// Appended, the folded text follows what was there.
	std::string kept("one\0", 4);
	BPrivate::AppendFoldedCase("TWO \xc3\x89", 6, kept);
	EXPECT_EQ(kept, std::string("one\0two \xc3\xa9", 10));
}

// Folding twice changes nothing, and the characters that fold are those Unicode lists
// (1,454 of them in Unicode 14 and 15), so the table's search finds every one.
TEST(CaseFolding, EveryCodePointFoldsOnce)
{
	int folding = 0;
	for (uint32_t code = 0; code <= 0x10FFFF; code++) {
		uint32_t folded = FoldCase(code);
		folding += folded != code;
		if (FoldCase(folded) != folded)
			ADD_FAILURE() << std::hex << code;
	}
	EXPECT_EQ(folding, 1454);
}
