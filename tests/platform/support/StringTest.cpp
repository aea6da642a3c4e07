// BString: the operations the programs use, with the platform's edge cases.
#include <gtest/gtest.h>

#include <String.h>

namespace {

// Checks what BString gives when text is built, searched, cut, compared and written through its
// raw buffer. Each test makes its own strings, so the tests need no order, but the steps inside
// one do: calls change the string in place and the next check starts from that result. Offsets and
// lengths count bytes.
TEST(String, AssignsAndAppends)
{
	BString string;
	EXPECT_TRUE(string.IsEmpty());
	EXPECT_STREQ(string.String(), "");
	string = "abc";
	string += "def";
	string += 'g';
	string << " " << 42 << " " << -7LL << " " << 3000000000u << " " << 1.5f;
	EXPECT_STREQ(string.String(), "abcdefg 42 -7 3000000000 1.50");
	// 7 letters, then " 42" (3), " -7" (3), " 3000000000" (11) and " 1.50" (5); the float gets two
	// decimals.
	EXPECT_EQ(string.Length(), 29);

	string.SetTo("0123456789", 4);
	EXPECT_EQ(string, "0123");
	string.Prepend("x-");
	string.Append("--", 1);
	EXPECT_EQ(string, "x-0123-");
	string.SetTo(NULL);
	EXPECT_TRUE(string.IsEmpty());
	string.SetTo('z', 3);
	EXPECT_EQ(string, "zzz");
	EXPECT_EQ(BString("a") + "b" + BString("c"), "abc");
	string.SetToFormat("%s=%d", "n", 5);
	EXPECT_EQ(string, "n=5");
}

TEST(String, FindsAndReplaces)
{
	BString string("one two one two");
	EXPECT_EQ(string.FindFirst("two"), 4);
	// Starting at 5 skips the match that begins at 4.
	EXPECT_EQ(string.FindFirst("two", 5), 12);
	EXPECT_EQ(string.FindFirst("three"), B_ERROR);
	EXPECT_EQ(string.FindFirst('o', 1), 6);
	EXPECT_EQ(string.FindLast("one"), 8);
	EXPECT_EQ(string.FindLast('w'), 13);
	EXPECT_EQ(string.IFindFirst("TWO"), 4);

	string.ReplaceAll("one", "1");
	EXPECT_EQ(string, "1 two 1 two");
	string.ReplaceFirst("two", "2");
	EXPECT_EQ(string, "1 2 1 two");
	string.ReplaceAll('1', '!');
	EXPECT_EQ(string, "! 2 ! two");
	// A replacement that contains what it replaces does not loop.
	BString grow("aXa");
	grow.ReplaceAll("a", "aa");
	EXPECT_EQ(grow, "aaXaa");
	BString newlines("a\\nb\\n");
	newlines.ReplaceAll("\\n", "\n");
	EXPECT_EQ(newlines, "a\nb\n");
}

TEST(String, TruncatesAndRemoves)
{
	BString string("Hello, World");
	string.Truncate(5);
	EXPECT_EQ(string, "Hello");
	string.Truncate(50);
	EXPECT_EQ(string, "Hello");
	string.Remove(1, 2);
	EXPECT_EQ(string, "Hlo");
	// The count may run past the end: just the "o" at 2 goes. A start past the end removes
	// nothing.
	string.Remove(2, 100);
	EXPECT_EQ(string, "Hl");
	string.Remove(5, 1);
	EXPECT_EQ(string, "Hl");
	BString many("a-b-c");
	many.RemoveAll("-");
	EXPECT_EQ(many, "abc");
	BString spaced("  x y \t");
	spaced.Trim();
	EXPECT_EQ(spaced, "x y");
}

TEST(String, ComparesByteByByte)
{
	BString a("apple"), b("banana"), upper("APPLE");
	EXPECT_TRUE(a < b);
	EXPECT_TRUE(b > a);
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(a == "apple");
	EXPECT_TRUE("apple" == a);
	EXPECT_TRUE(upper < a); // case matters: 'A' < 'a'
	EXPECT_EQ(a.ICompare(upper), 0);
	EXPECT_LT(a.Compare("applf"), 0);
	// The limit of 2 compares "ap" with "ap".
	EXPECT_EQ(a.Compare("apricot", 2), 0);
	EXPECT_TRUE(a.StartsWith("app"));
	EXPECT_TRUE(a.EndsWith("ple"));
}

TEST(String, LocksItsBuffer)
{
	BString string("abc");
	char* buffer = string.LockBuffer(10);
	strcpy(buffer, "written");
	// No length is given, so it is taken from the terminator strcpy wrote.
	string.UnlockBuffer();
	EXPECT_EQ(string, "written");
	EXPECT_EQ(string.Length(), 7);
	BString copy;
	string.CopyInto(copy, 2, 3);
	EXPECT_EQ(copy, "itt");
	// Six bytes, but the two of the accented letter count as one character.
	EXPECT_EQ(BString("h\xc3\xa9llo").CountChars(), 5);
}

} // namespace
