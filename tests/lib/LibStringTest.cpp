/*
 * Tests LibString, a growable C-string wrapper, by topic: construction and clearing, appending,
 * comparison, formatting, cutting, extraction, whitespace, insertion and removal, case, words,
 * wildcards, numbers, file reading and drawing. Text maps a null buffer to "<null>", so tests can
 * tell a cleared string, whose buffer is null, from an empty one. Many methods take indexes that
 * are clamped or ignored when out of range, and the tests pin down those edge cases.
 */
#include "LibString.h"

#include "Rect.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

std::string Text(const LibString& string)
{
    return string.String() ? string.String() : "<null>";
}

} // namespace

// #pragma mark - construction, emptiness and Clear

TEST(LibString, DefaultAndClearedStringsActEmpty)
{
    LibString empty;
    EXPECT_TRUE(empty == "");
    EXPECT_EQ(empty.Length(), 0);
    // A default string has a real empty buffer, whereas Clear drops the buffer to null; the
    // cleared string still equals "" and has length 0.
    ASSERT_NE(empty.String(), nullptr);

    LibString cleared("abc");
    cleared.Clear();
    EXPECT_EQ(cleared.String(), nullptr);
    EXPECT_TRUE(cleared == "");
    EXPECT_EQ(cleared.Length(), 0);
    EXPECT_TRUE(!cleared);
    EXPECT_EQ(cleared[0], '\0');
    // Cutting, stripping, removing and shifting all accept the null buffer and leave it null,
    // while += allocates again.
    cleared.From(0);
    cleared.StripSpaces(LibString::kAll);
    cleared.Remove(0, 3);
    cleared.ShiftFrom(0, 1);
    EXPECT_EQ(cleared.String(), nullptr);
    cleared += "xy";
    EXPECT_EQ(Text(cleared), "xy");

    LibString again("abc");
    again.Clear();
    // Insert at -1 on a cleared string puts the text at the front.
    again.Insert(-1, "q");
    EXPECT_EQ(Text(again), "q");
}

TEST(LibString, ConstructorsCopyAndReserveCapacity)
{
    // A null source with capacity 8 starts empty but has room for eight characters written through
    // the buffer, as the strcpy below does.
    LibString fromNull(nullptr, 8);
    EXPECT_EQ(Text(fromNull), "");
    // The reserved capacity may be written through the buffer.
    char* buffer = fromNull;
    strcpy(buffer, "12345678");
    // Length is measured from the buffer, so text written through the char* counts at once.
    EXPECT_EQ(fromNull.Length(), 8);
    EXPECT_TRUE(fromNull == "12345678");

    LibString shortText("ab", 10);
    buffer = shortText;
    buffer[1] = '\0';
    EXPECT_EQ(shortText.Length(), 1);

    LibString sized(5);
    EXPECT_EQ(sized.Length(), 0);

    LibString original("copy me");
    LibString copy(original);
    original += "!";
    EXPECT_EQ(Text(copy), "copy me");

    LibString target("x");
    // Copy also takes a capacity; 20 is more than "abc" needs, and only the text shows.
    target.Copy("abc", 20);
    EXPECT_EQ(Text(target), "abc");
}

TEST(LibString, AssignmentHandlesSelfNullAndNumbers)
{
    LibString s("text");
    LibString& same = s;
    // Assigning the string to itself, to its own buffer or to a pointer into that buffer must read
    // the source before replacing it: s.String() + 2 on "text" gives "xt".
    s = same;
    EXPECT_EQ(Text(s), "text");
    s = s.String();
    EXPECT_EQ(Text(s), "text");
    s = s.String() + 2;
    EXPECT_EQ(Text(s), "xt");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(Text(s), "");
    // An integer is stored as its decimal text.
    s = -42;
    EXPECT_EQ(Text(s), "-42");
}

// #pragma mark - appending

TEST(LibString, AppendingCharactersNumbersAndItself)
{
    LibString s;
    s += "ab";
    s += 'c';
    s += 12;
    s += LibString("-");
    EXPECT_EQ(Text(s), "abc12-");
    // Appending the string to itself doubles it; a pointer 10 characters into "abc12-abc12-"
    // appends "2-".
    s += s;
    EXPECT_EQ(Text(s), "abc12-abc12-");
    s += s.String() + 10;
    EXPECT_EQ(Text(s), "abc12-abc12-2-");
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(Text(s), "abc12-abc12-2-");

    // + changes the left operand, as += does.
    LibString left("a");
    // operator+ returns the left operand itself, so left + 'c' on its own still changes left.
    LibString& result = left + "b";
    EXPECT_EQ(&result, &left);
    left + 'c';
    left.Concat("d").Concat('e');
    EXPECT_EQ(Text(left), "abcde");
}

TEST(LibString, LongTextsBuiltOneCharacterAtATime)
{
    LibString s;
    std::string expected;
    // 200000 single-character appends check that the text grows correctly over a long run.
    for (int i = 0; i < 200000; i++) {
        char c = char('a' + i % 26);
        s += c;
        expected += c;
    }
    EXPECT_EQ(s.Length(), 200000);
    EXPECT_EQ(Text(s), expected);
}

// #pragma mark - comparison

TEST(LibString, ComparisonOrdersBytesAsSigned)
{
    LibString a("a");
    // Compare gives -1, 0 or 1; a prefix sorts before the longer text, and a null argument counts
    // as empty.
    EXPECT_EQ(a.Compare("ab"), -1);
    EXPECT_EQ(LibString("ab").Compare("a"), 1);
    EXPECT_EQ(LibString("B").Compare("a"), -1);
    // Bytes compare as signed chars, so 0xE9 is negative and sorts before 'A' (65), and 'B' (66)
    // sorts before 'a' (97).
    EXPECT_EQ(LibString("\xE9").Compare("A"), -1);
    EXPECT_EQ(LibString("abc").Compare("abc"), 0);
    EXPECT_EQ(LibString("abc").Compare(nullptr), 1);
    EXPECT_EQ(LibString("").Compare(nullptr), 0);
    EXPECT_TRUE(a < "ab");
    EXPECT_TRUE(LibString("B") < a);
    EXPECT_TRUE(a <= "a");
    EXPECT_TRUE(a >= "a");
    EXPECT_TRUE(LibString("b") > a);
    EXPECT_TRUE(a != "A");
    EXPECT_TRUE("a" == a);
    EXPECT_TRUE("b" != a);
}

TEST(LibString, CaseInsensitiveComparisonUsesUpperForms)
{
    EXPECT_EQ(LibString("Hello").Compare("hELLO", true), 0);
    // '_' lies between 'Z' and 'a': upper forms put it after letters.
    EXPECT_EQ(LibString("_").Compare("a", true), 1);
    EXPECT_EQ(LibString("_").Compare("a", false), -1);
}

// #pragma mark - formatting

TEST(LibString, FormattedReplacesTextAtAnyLength)
{
    LibString s("old");
    // Formatted replaces the text with printf-style output of any length, here 3002 characters.
    s.Formatted("%s-%d", "x", 5);
    EXPECT_EQ(Text(s), "x-5");
    std::string longText(3000, 'q');
    s.Formatted("<%s>", longText.c_str());
    EXPECT_EQ(Text(s), "<" + longText + ">");
    // The string's own buffer may be an argument: "<" plus 3000 q plus ">" is 3002 characters, and
    // "/tail" adds 5 more.
    s.Formatted("%s/%s", s.String(), "tail");
    EXPECT_EQ(s.Length(), 3002 + 5);
}

TEST(LibString, FormatAcceptsOnlyOneStringConversion)
{
    LibString s("name");
    // Format feeds the string into a template that may hold a single %s with flags and a width;
    // any other conversion, a second %s or a * width gives an empty result, while "%%" still
    // yields one '%'.
    EXPECT_EQ(Text(s.Format("File: %s.")), "File: name.");
    EXPECT_EQ(Text(s.Format("[%-6s] 100%%")), "[name  ] 100%");
    EXPECT_EQ(Text(s.Format("no conversion")), "no conversion");
    EXPECT_EQ(Text(s.Format("%d")), "");
    EXPECT_EQ(Text(s.Format("%s %s")), "");
    EXPECT_EQ(Text(s.Format("%*s")), "");
    std::string longText(2000, 'z');
    LibString big(longText.c_str());
    // A 2000-character string plus "!" gives 2001 characters.
    EXPECT_EQ(big.Format("%s!").Length(), 2001);
}

// #pragma mark - cutting from the front and back

TEST(LibString, FromAndToCutAtIndexes)
{
    LibString s("abc");
    // From(n) keeps the text from index n on; n at or past the end, or a negative n, leaves an
    // empty string.
    s.From(0);
    EXPECT_EQ(Text(s), "abc");
    s.From(1);
    EXPECT_EQ(Text(s), "bc");
    s = "abc";
    s.From(3);
    EXPECT_EQ(Text(s), "");
    s = "abc";
    s.From(-1);
    EXPECT_EQ(Text(s), "");

    s = "abcd";
    // To(n) keeps up to and including index n, so To(1) on "abcd" gives "ab"; an index below -1 or
    // at or past the end changes nothing, and To(-1) empties the string.
    s.To(1);
    EXPECT_EQ(Text(s), "ab");
    s.To(-2);
    EXPECT_EQ(Text(s), "ab");
    s.To(2);
    EXPECT_EQ(Text(s), "ab");
    s.To(-1);
    EXPECT_EQ(Text(s), "");
}

TEST(LibString, FromLastSkipsFirstCharacter)
{
    LibString s("application/x-vnd.Harlune.Velq");
    // FromLast(c, 1) keeps the text after the last c; with no c at all it drops only the first
    // character, so "abc" becomes "bc".
    s.FromLast('/', 1);
    EXPECT_EQ(Text(s), "x-vnd.Harlune.Velq");

    s = "abc";
    s.FromLast('/', 1);
    EXPECT_EQ(Text(s), "bc");

    // The first character is never found, even when it is the one searched.
    s = "/abc";
    s.FromLast('/', 1);
    EXPECT_EQ(Text(s), "abc");

    s = "a/b";
    // Without an offset the found character is kept; an offset of -5, a c at the very end with
    // offset 1, or empty text each leave nothing.
    s.FromLast('/');
    EXPECT_EQ(Text(s), "/b");

    s = "a/b";
    s.FromLast('/', -5);
    EXPECT_EQ(Text(s), "");
    s = "ab/";
    s.FromLast('/', 1);
    EXPECT_EQ(Text(s), "");
    s = "";
    s.FromLast('/', 1);
    EXPECT_EQ(Text(s), "");
}

TEST(LibString, ToLastKeepsUpToLastCharacter)
{
    LibString s("a/b/c");
    // ToLast keeps the text up to the last c; -1 drops the c itself and the default keeps it, and
    // with no c the result is empty.
    s.ToLast('/', -1);
    EXPECT_EQ(Text(s), "a/b");
    s = "a/b/c";
    s.ToLast('/');
    EXPECT_EQ(Text(s), "a/b/");
    s = "abc";
    s.ToLast('/', -1);
    EXPECT_EQ(Text(s), "");
}

// #pragma mark - extraction

TEST(LibString, ExtractBetweenCharacters)
{
    LibString s("Example (1.2)");
    // The bool drops the delimiters, giving "1.2" instead of "(1.2)"; with no open character the
    // result is empty, and with no close character it runs to the end.
    EXPECT_EQ(Text(s.Extract('(', ')', true)), "1.2");
    EXPECT_EQ(Text(s.Extract('(', ')', false)), "(1.2)");
    EXPECT_EQ(Text(LibString("no brackets").Extract('(', ')', true)), "");
    EXPECT_EQ(Text(LibString("a (open end").Extract('(', ')', false)), "(open end");
    // Later closes are appended again unless excluded; a second open is ordinary.
    EXPECT_EQ(Text(LibString("x(a(b)c)d)").Extract('(', ')', false)), "(a(b)))");
    EXPECT_EQ(Text(LibString("x(a(b)c)d)").Extract('(', ')', true)), "a(b");
    EXPECT_EQ(Text(LibString("'quoted' text").Extract('\'', '\'', true)), "quoted");
}

TEST(LibString, ExtractByIndexClampsToText)
{
    LibString s("abcdef");
    // Extract(from, to) is inclusive, so 1 to 3 gives "bcd"; a negative start counts as 0, an end
    // past the text stops at its last character, and to before from gives nothing.
    EXPECT_EQ(Text(s.Extract(1, 3)), "bcd");
    EXPECT_EQ(Text(s.Extract(-4, 1)), "ab");
    EXPECT_EQ(Text(s.Extract(4, 99)), "ef");
    EXPECT_EQ(Text(s.Extract(3, 2)), "");
    EXPECT_EQ(Text(LibString().Extract(0, 0)), "");
}

// #pragma mark - whitespace

TEST(LibString, StripSpacesByLocation)
{
    LibString s("ab  ");
    s.StripSpaces(LibString::kTrailing);
    EXPECT_EQ(Text(s), "ab");
    s = "   ";
    s.StripSpaces(LibString::kTrailing);
    EXPECT_EQ(Text(s), "   ");
    s.StripSpaces(LibString::kLeading);
    EXPECT_EQ(Text(s), "");
    // Space, tab, newline, carriage return, vertical tab and form feed all count as whitespace.
    s = " \t\na b\r\v\f";
    s.StripLeadingSpaces();
    EXPECT_EQ(Text(s), "a b\r\v\f");
    s.StripTrailingSpaces();
    EXPECT_EQ(Text(s), "a b");
    s = " a\tb c \n";
    s.StripAllSpaces();
    EXPECT_EQ(Text(s), "abc");
    // Bytes above 127 are never whitespace.
    s = "\xA0x\xA0";
    s.StripAllSpaces();
    EXPECT_EQ(s.Length(), 3);
}

TEST(LibString, StripPunctKeepsUnderscore)
{
    LibString s("a_b.c-d!(e)");
    // All punctuation except '_' is removed, and letters stay.
    s.StripPunct();
    EXPECT_EQ(Text(s), "a_bcde");
}

// #pragma mark - insertion, search and removal

TEST(LibString, InsertGoesAfterTheIndexedCharacter)
{
    LibString s("abcd");
    // Insert(i, t) puts t after index i, so 2 in "abcd" gives "abcXd"; -1 puts t first, and an
    // index past the end or below -1 appends it.
    s.Insert(2, "X");
    EXPECT_EQ(Text(s), "abcXd");
    s = "abcd";
    s.Insert(9, "X");
    EXPECT_EQ(Text(s), "abcdX");
    s = "abcd";
    s.Insert(-1, "X");
    EXPECT_EQ(Text(s), "Xabcd");
    s = "abcd";
    s.Insert(0, "X");
    EXPECT_EQ(Text(s), "aXbcd");
    s = "abcd";
    s.Insert(-7, "X");
    EXPECT_EQ(Text(s), "abcdX");
    s = "abcd";
    // Inserting the string's own buffer uses the text as it was before the insert: "ab" + "abcd" +
    // "cd".
    s.Insert(1, s.String());
    EXPECT_EQ(Text(s), "ababcdcd");
    s.PrePend(">");
    EXPECT_EQ(Text(s), ">ababcdcd");
}

TEST(LibString, IndexFindsFirstOccurrence)
{
    LibString s("abc");
    // An empty needle is found at 0 in non-empty text, but Index gives -1 for it in empty text.
    EXPECT_EQ(s.Index(""), 0);
    EXPECT_EQ(s.Index("cd"), -1);
    EXPECT_EQ(s.Index("bc"), 1);
    EXPECT_EQ(LibString("").Index(""), -1);
    EXPECT_EQ(LibString("abab").Index("ab"), 0);
    EXPECT_EQ(s.Index('c'), 2);
    EXPECT_EQ(s.Index('z'), -1);
    EXPECT_EQ(s.Index(LibString("b")), 1);
    EXPECT_TRUE(s.Contain("ab"));
    EXPECT_TRUE(s.Contain('a'));
    EXPECT_FALSE(s.Contain("abcd"));
}

TEST(LibString, RemoveDeletesInclusiveRanges)
{
    LibString s("abcdef");
    // Remove(a, b) deletes indexes a through b inclusive, so 1 to 2 in "abcdef" leaves "adef"; b
    // before a does nothing, b past the end cuts to the end, and a negative start or one at or
    // past the end does nothing.
    s.Remove(1, 2);
    EXPECT_EQ(Text(s), "adef");
    s.Remove(2, 1);
    EXPECT_EQ(Text(s), "adef");
    s.Remove(2, 99);
    EXPECT_EQ(Text(s), "ad");
    s.Remove(2, 5);
    EXPECT_EQ(Text(s), "ad");
    s.Remove(3, 5);
    s.Remove(-1, 0);
    s.Remove(0, -1);
    s.Remove(1, -3);
    EXPECT_EQ(Text(s), "ad");
    // RemoveChar deletes one index and ignores indexes out of range.
    s.RemoveChar(0);
    EXPECT_EQ(Text(s), "d");
    s.RemoveChar(5);
    s.RemoveChar(-1);
    EXPECT_EQ(Text(s), "d");

    s = "a--b---c";
    // Runs of the character shrink to a single one.
    s.RemoveRepeatingChar('-');
    EXPECT_EQ(Text(s), "a-b-c");
    s = "0123456";
    // ShiftFrom(1, 4) moves the text from index 4 down to index 1, dropping "123"; a source past
    // the end keeps only what lies before index 1.
    s.ShiftFrom(1, 4);
    EXPECT_EQ(Text(s), "0456");
    s.ShiftFrom(1, 10);
    EXPECT_EQ(Text(s), "0");
}

// #pragma mark - case and characters

TEST(LibString, UpperCaseModes)
{
    LibString s("hello big World");
    // kFirstWord capitalises the first letter and lowers the rest, while kEveryWord capitalises
    // the first letter after any whitespace.
    s.UpperCase(LibString::kWholeString);
    EXPECT_EQ(Text(s), "HELLO BIG WORLD");
    s.UpperCase(LibString::kFirstWord);
    EXPECT_EQ(Text(s), "Hello big world");
    s = " two\twords";
    s.UpperCase(LibString::kEveryWord);
    EXPECT_EQ(Text(s), " Two\tWords");
    s.LowerCase();
    EXPECT_EQ(Text(s), " two\twords");
}

TEST(LibString, CharacterAccessAndReplacement)
{
    LibString s("a.b.c");
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[4], 'c');
    // Indexes at the end or negative read as '\0'.
    EXPECT_EQ(s[5], '\0');
    EXPECT_EQ(s[-1], '\0');
    s.Replace('.', '/');
    EXPECT_EQ(Text(s), "a/b/c");
    s.Replace(1, '-');
    // Replace at an index outside the text does nothing.
    s.Replace(9, '-');
    s.Replace(-1, '-');
    EXPECT_EQ(Text(s), "a-b/c");
    // Writing '\0' at index 3 cuts the length to 3, and later appends continue from there.
    s.Replace(3, '\0');
    EXPECT_EQ(s.Length(), 3);
    s += "x";
    EXPECT_EQ(Text(s), "a-bx");
}

// #pragma mark - words

TEST(LibString, WordsAreRunsOfNonWhitespace)
{
    LibString s("  one two\tthree  ");
    // Words are runs of non-whitespace numbered from 1; index 0 or an index past the last word
    // fails.
    EXPECT_EQ(s.Words(), 3);
    LibString word("unchanged");
    EXPECT_TRUE(s.Word(2, word));
    EXPECT_EQ(Text(word), "two");
    EXPECT_TRUE(s.Word(3, word));
    EXPECT_EQ(Text(word), "three");
    EXPECT_FALSE(s.Word(0, word));
    EXPECT_FALSE(s.Word(4, word));
    EXPECT_EQ(LibString("").Words(), 0);
}

TEST(LibString, RemoveWordTakesTheSeparatorBeforeIt)
{
    LibString s("-lbe -lroot -lbe");
    // RemoveWord takes the first whole-word match together with the separator before it, so
    // removing the first "-lbe", which has none, leaves the following blank; "-l" matches no whole
    // word.
    EXPECT_TRUE(s.RemoveWord("-lroot"));
    EXPECT_EQ(Text(s), "-lbe -lbe");
    EXPECT_TRUE(s.RemoveWord("-lbe"));
    EXPECT_EQ(Text(s), " -lbe");
    EXPECT_FALSE(s.RemoveWord("-l"));
    s = "a b a c a";
    // RemoveAllWords repeats this: "a b a c a" becomes " b a c a", then " b c a", then " b c".
    s.RemoveAllWords("a");
    EXPECT_EQ(Text(s), " b c");
    EXPECT_FALSE(s.RemoveWord(""));
}

// #pragma mark - wildcards

TEST(LibString, WildCardPatterns)
{
    // '*' matches any run of characters and '?' matches exactly one; matching is case-sensitive,
    // and the whole text must match.
    EXPECT_TRUE(LibString("x.help").IsWildCard("*.h?lp"));
    EXPECT_FALSE(LibString("x.hel").IsWildCard("*.h?lp"));
    EXPECT_TRUE(LibString("a").IsWildCard("a*"));
    EXPECT_FALSE(LibString("").IsWildCard("*?"));
    EXPECT_TRUE(LibString("").IsWildCard("**"));
    EXPECT_TRUE(LibString("").IsWildCard(""));
    EXPECT_FALSE(LibString("a").IsWildCard(""));
    EXPECT_TRUE(LibString("abcabd").IsWildCard("*ab?"));
    EXPECT_TRUE(LibString("libbe.so").IsWildCard(LibString("lib*.so")));
    EXPECT_FALSE(LibString("libbe.so.1").IsWildCard("lib*.so"));
    EXPECT_FALSE(LibString("Abc").IsWildCard("a*"));
    // CompareWildCard matches the text it is given, not the string's own text.
    EXPECT_TRUE(LibString("a").CompareWildCard("xyz", "x*z"));
    // A hostile pattern must not take exponential time.
    std::string text(5000, 'a');
    std::string pattern;
    for (int i = 0; i < 40; i++)
        pattern += "*a";
    pattern += "*b";
    EXPECT_FALSE(LibString(text.c_str()).IsWildCard(pattern.c_str()));
}

// #pragma mark - numbers

TEST(LibString, NumericCheck)
{
    // Only digits, a single leading '-' and a single '.' are accepted; empty text counts as
    // numeric, while '+' and a space do not.
    EXPECT_TRUE(LibString("-1.5").IsNumeric());
    EXPECT_TRUE(LibString("").IsNumeric());
    EXPECT_TRUE(LibString(".5").IsNumeric());
    EXPECT_FALSE(LibString("1-5").IsNumeric());
    EXPECT_FALSE(LibString("1.2.3").IsNumeric());
    EXPECT_FALSE(LibString("+1").IsNumeric());
    EXPECT_FALSE(LibString(" 1").IsNumeric());
}

TEST(LibString, NumberGettersConvertOnlyValidText)
{
    double d = 9;
    float f = 9;
    int32 l = 9;
    int i = 9;
    LibString number("-12.75");
    // The integer getters drop the fraction, so -12.75 gives -12.
    EXPECT_TRUE(number.GetDouble(d));
    EXPECT_DOUBLE_EQ(d, -12.75);
    EXPECT_TRUE(number.GetFloat(f));
    EXPECT_FLOAT_EQ(f, -12.75f);
    EXPECT_TRUE(number.GetInt32(l));
    EXPECT_EQ(l, -12);
    EXPECT_TRUE(number.GetInteger(i));
    EXPECT_EQ(i, -12);

    LibString bad("12a");
    EXPECT_FALSE(bad.GetDouble(d));
    // On invalid text the getters return false and set the output to 0.
    EXPECT_EQ(d, 0);
    EXPECT_FALSE(bad.GetInt32(l));
    EXPECT_EQ(l, 0);

    // Empty text and a lone '-' convert to 0, and values beyond int32 saturate at INT32_MAX or
    // INT32_MIN.
    EXPECT_TRUE(LibString("").GetInt32(l));
    EXPECT_EQ(l, 0);
    EXPECT_TRUE(LibString("-").GetDouble(d));
    EXPECT_EQ(d, 0);
    EXPECT_TRUE(LibString(".5").GetDouble(d));
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_TRUE(LibString("99999999999").GetInt32(l));
    EXPECT_EQ(l, INT32_MAX);
    EXPECT_TRUE(LibString("-99999999999999999999999").GetInteger(i));
    EXPECT_EQ(i, INT32_MIN);
}

// #pragma mark - files and drawing

TEST(LibString, ReadAppendsAFileInPieces)
{
    scratch::Dir dir("read");
    std::string contents = "line one\nsecond line is longer\n\nlast";
    ASSERT_TRUE(scratch::WriteFile(dir / "text", contents));
    LibString s("> ");
    // Read appends the file to the text already there, with 4 as the piece size; a size of 0 still
    // reads the whole file.
    EXPECT_TRUE(s.Read((dir / "text").c_str(), 4));
    EXPECT_EQ(Text(s), "> " + contents);
    LibString tiny;
    EXPECT_TRUE(tiny.Read((dir / "text").c_str(), 0));
    EXPECT_EQ(Text(tiny), contents);
    LibString missing("kept");
    // A missing file returns false and keeps the existing text.
    EXPECT_FALSE(missing.Read((dir / "missing").c_str(), 100));
    EXPECT_EQ(Text(missing), "kept");
}

namespace
{
// These hold what the draw hook received, so the test can check the text and position without a
// real view.
float sDrawnX = 0, sDrawnY = 0;
std::string sDrawnText;
void RecordDraw(BView*, const char* text, float x, float y)
{
    sDrawnText = text;
    sDrawnX = x;
    sDrawnY = y;
}
} // namespace

TEST(LibString, DrawItemDrawsNearTheBottomLeft)
{
    // DrawItem passes its text and position to the hook, which ignores the view, and the hook is
    // cleared afterwards so other tests are unaffected.
    LibString::SetDrawTextHook(RecordDraw);
    LibString s("item");
    BRect rect(10, 20, 100, 40);
    s.DrawItem(reinterpret_cast<BView*>(&rect), rect);
    LibString::SetDrawTextHook(nullptr);
    EXPECT_EQ(sDrawnText, "item");
    // The text lands 5 right of the left edge (10 + 5 = 15) and 2 above the bottom (40 - 2 = 38).
    EXPECT_FLOAT_EQ(sDrawnX, 15);
    EXPECT_FLOAT_EQ(sDrawnY, 38);
}

TEST(LibString, PrintToStreamWritesTheText)
{
    testing::internal::CaptureStderr();
    LibString("abc").PrintToStream();
    LibString cleared("x");
    cleared.Clear();
    cleared.PrintToStream();
    // A cleared string prints with nothing between the brackets.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "LibString: <abc>\nLibString: <>\n");
}
