/*
 * Checks the helpers that take apart lines of text: cutting comments, copying words and quoted
 * names into fixed buffers, skipping path parts and changing case. Helpers that edit their text
 * work in place, so the tests give them arrays or std::string copies instead of literals. getWord
 * returns the place to go on from, which lets calls be chained through a line.
 */
#include "zododiv/gg_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GGString, StripCommentCutsCommentsOutsideQuotesAndTrims)
{
	struct Case {
		const char* line;
		const char* left;
		bool empty;
	};
	const Case cases[] = {
		{"  a 1 2 3  // the letter a\n", "a 1 2 3", false},
		{"// whole line", "", true},
		{"   \t \r\n", "", true},
		{"", "", true},
		{"BITMAP \"gui//menus.psd\" // bitmap", "BITMAP \"gui//menus.psd\"", false},
		{"BITMAP \"http://x\"", "BITMAP \"http://x\"", false},
		// A lone quote (the definition of the character '"') does not hide a comment.
		{"\" 1 0 0.5 // quote", "\" 1 0 0.5", false},
		{"a 1\n// not part of the line", "a 1", false},
		{"x 1 0 1/2", "x 1 0 1/2", false},
	};
	// The result tells whether nothing is left of the line, and the text itself is shortened in
	// the copy.
	for (const Case& c : cases) {
		std::string line = c.line;
		EXPECT_EQ(GG_String::stripComment(line.data()), c.empty) << c.line;
		EXPECT_STREQ(line.c_str(), c.left) << c.line;
	}
}

TEST(GGString, WordsAreCopiedWithinTheirBuffer)
{
	char text[] = "  first\tsecond  ";
	char word[8];
	char* rest = GG_String::getWord(text, word, sizeof word);
	EXPECT_STREQ(word, "first");
	rest = GG_String::getWord(rest, word, sizeof word);
	EXPECT_STREQ(word, "second");
	// Running out of words gives a null pointer and also empties the buffer, so the previous word
	// does not linger in it.
	EXPECT_EQ(GG_String::getWord(rest, word, sizeof word), nullptr);
	EXPECT_STREQ(word, "");

	char longWord[] = "abcdefghijkl next";
	// Five bytes hold four characters and the terminator, so "abcdefghijkl" is cut to "abcd".
	char small[5];
	rest = GG_String::getWord(longWord, small, sizeof small);
	EXPECT_STREQ(small, "abcd");
	EXPECT_STREQ(rest, " next");  // past the whole word, not just the copied part

	char words[] = " one  two three";
	EXPECT_STREQ(GG_String::skipNextWord(words), "two three");
	// Words count from 0 and a prefix is enough: word 2 is "three" and matches "thr". An index
	// past the last word is simply no match.
	EXPECT_TRUE(GG_String::cmpWord(words, 2, "thr"));
	EXPECT_FALSE(GG_String::cmpWord(words, 1, "one"));
	EXPECT_FALSE(GG_String::cmpWord(words, 3, "x"));
	EXPECT_TRUE(GG_String::cmpFirstWord(words, "one"));
}

TEST(GGString, QuotesNeedTwoQuoteCharacters)
{
	char name[8];
	EXPECT_TRUE(GG_String::getQuote("BITMAP \"a.psd\" x", name, sizeof name));
	EXPECT_STREQ(name, "a.psd");
	EXPECT_FALSE(GG_String::getQuote("BITMAP \"a.psd", name, sizeof name));
	EXPECT_FALSE(GG_String::getQuote("BITMAP NULL", name, sizeof name));
	// A name too long still counts as found; it is cut to the 7 characters that fit before the
	// terminator.
	EXPECT_TRUE(GG_String::getQuote("\"far too long a name\"", name, sizeof name));
	EXPECT_STREQ(name, "far too");

	char text[] = "say \"hello\" now";
	int length = 0;
	char* quoted = GG_String::findQuote(text, &length);
	ASSERT_NE(quoted, nullptr);
	// The quoted text is taken by its length, since the pointer alone does not say where the
	// closing quote is.
	EXPECT_EQ(std::string(quoted, static_cast<size_t>(length)), "hello");
}

TEST(GGString, DosPathPartIsAfterTheLastBackslashFromIndexOne)
{
	struct Case {
		const char* text;
		const char* result;
	};
	const Case cases[] = {
		{"fonts\\menus.ggf", "menus.ggf"},
		{"a\\b\\c.ggf", "c.ggf"},
		{"menus.ggf", "menus.ggf"},
		{"\\ab", "\\ab"},   // a backslash at index 0 only does not count
		{"ab\\", ""},
		{"a\\", "a\\"},   // shorter than 3 characters
	};
	for (const Case& c : cases) {
		std::string text = c.text;
		EXPECT_STREQ(GG_String::skipDOSPath(text.data()), c.result) << c.text;
	}
}

TEST(GGString, CommentLinesAndCase)
{
	// Blank and empty lines count as comments too, so a caller can skip them with the same test.
	EXPECT_TRUE(GG_String::isComment("  \t// note"));
	EXPECT_TRUE(GG_String::isComment("   \n"));
	EXPECT_TRUE(GG_String::isComment(""));
	EXPECT_FALSE(GG_String::isComment(" a // note"));

	char text[] = "Bitmap null 1.0";
	GG_String::capitalize(text);
	EXPECT_STREQ(text, "BITMAP NULL 1.0");
	GG_String::lowerCase(text);
	EXPECT_STREQ(text, "bitmap null 1.0");

	char padded[] = " \t x y \r\n";
	GG_String::trimWhiteSpace(padded);
	EXPECT_STREQ(padded, "x y");
}

} // namespace
