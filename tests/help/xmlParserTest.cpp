/*
 * Tests xmlParser at three levels. The first is the character stream: Advance, Current, Lookahead,
 * Rewind and Line. The second is tag scanning with NextTag. The third is FindTag, which builds an
 * xmlTag holding a name, trimmed content, attribute values in Modifiers, and children with their
 * ParentLocation offsets. Page gives each case its own scratch folder and a parser already opened
 * on the file. The last group checks the limits on names, attributes, depth, element count and
 * content length against large or malformed input.
 */
#include "xmlParser.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string Text(const LibString& string)
{
    // A null String() shows as "<null>", so it never compares equal to an empty value.
    return string.String() ? string.String() : "<null>";
}

std::vector<std::string> Values(const xmlTag& tag, const char* name)
{
    std::vector<std::string> values;
    const char* value = nullptr;
    // FindString is read by index until it fails, collecting every value of a repeated attribute
    // in order.
    for (int32 i = 0; tag.Modifiers().FindString(name, i, &value) == B_OK; i++)
        values.push_back(value);
    return values;
}

// A parser over a help file with the given text, kept in its own scratch folder.
class Page
{
public:
    // fDir is declared before fParser, so the folder exists before the body writes the file and
    // opens the parser on it.
    explicit Page(const std::string& text) : fDir("xml")
    {
        EXPECT_TRUE(scratch::WriteFile(Path(), text));
        fParser.Open(Path().c_str());
    }
    std::string Path() const { return fDir / "page.help"; }
    xmlParser& Parser() { return fParser; }

private:
    scratch::Dir fDir;
    xmlParser fParser;
};

using Strings = std::vector<std::string>;

} // namespace

// #pragma mark - the character stream

TEST(xmlParser, StreamJoinsLinesWithoutSeparators)
{
    // Line separators vanish: "agree\nment" joins as "agreement", the empty line adds nothing, and
    // the "\r" of "\r\n" is kept, giving "agreement\rx".
    Page page("agree\nment\n\n\r\nx");
    xmlParser& parser = page.Parser();
    std::string seen;
    while (parser.Advance())
        seen += parser.Current();
    EXPECT_EQ(seen, "agreement\rx");
    EXPECT_FALSE(parser.Advance());
}

TEST(xmlParser, LongLinesArriveInPiecesThatJoin)
{
    // The 5000-character line must come back whole after its newline is dropped, with no character
    // lost or repeated where the pieces join.
    std::string line(5000, 'a');
    line[1022] = 'X';
    line[1023] = 'Y';
    Page page(line + "\nend");
    xmlParser& parser = page.Parser();
    std::string seen;
    while (parser.Advance())
        seen += parser.Current();
    EXPECT_EQ(seen, line + "end");
}

TEST(xmlParser, LookaheadStaysInsideTheBufferedLine)
{
    Page page("ab\nc");
    xmlParser& parser = page.Parser();
    ASSERT_TRUE(parser.Advance());
    // Lookahead sees only the buffered line: after "b" it gives '\0', not the "c" of the next
    // line.
    EXPECT_EQ(parser.Lookahead(), 'b');
    ASSERT_TRUE(parser.Advance());
    EXPECT_EQ(parser.Lookahead(), '\0');
}

TEST(xmlParser, RewindStartsAgainAtTheFirstCharacter)
{
    Page page("xyz\nw");
    xmlParser& parser = page.Parser();
    ASSERT_TRUE(parser.Advance());
    ASSERT_TRUE(parser.Advance());
    parser.Rewind();
    ASSERT_TRUE(parser.Advance());
    EXPECT_EQ(parser.Current(), 'x');
    // Rewind restarts at the first character, and the line count starts at 1.
    EXPECT_EQ(parser.Line(), 1);
}

TEST(xmlParser, UnopenedOrMissingFilesReadNothing)
{
    xmlParser none;
    xmlTag tag;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.Advance());
    EXPECT_FALSE(none.ReadLine());
    EXPECT_FALSE(none.FindTag("PAGE", tag));
    none.Rewind();

    scratch::Dir dir("missing");
    xmlParser missing((dir / "nothing.help").c_str());
    EXPECT_FALSE(missing.IsValid());
    EXPECT_FALSE(missing.FindTag("PAGE", tag));
    EXPECT_FALSE(missing.Open(nullptr));

    Page page("<A>x</A>");
    // Init puts the parser back in the unopened state, and Open then makes it usable again.
    page.Parser().Init();
    EXPECT_FALSE(page.Parser().IsValid());
    EXPECT_TRUE(page.Parser().Open(page.Path().c_str()));
    EXPECT_TRUE(page.Parser().FindTag("A", tag));
}

// #pragma mark - tag names

TEST(xmlParser, NextTagSkipsDeclarationsAndComments)
{
    // "<?xml ...>" and "<! Contents >" are skipped entirely, but "<!--" comes back as a tag named
    // "!--".
    Page page("<?xml VERSION='1.0'><! Contents > text <!-- x --><BR/><PAGE NAME='a'></PAGE>");
    xmlParser& parser = page.Parser();
    char name[xmlParser::kNameSize];
    bool attributes = true;
    ASSERT_TRUE(parser.NextTag(name, attributes));
    EXPECT_STREQ(name, "!--");
    EXPECT_TRUE(attributes);
    ASSERT_TRUE(parser.NextTag(name, attributes));
    // An empty element keeps its slash in the name, has no attributes, and leaves Current on '>'.
    EXPECT_STREQ(name, "BR/");
    EXPECT_FALSE(attributes);
    EXPECT_EQ(parser.Current(), '>');
    ASSERT_TRUE(parser.NextTag(name, attributes));
    EXPECT_STREQ(name, "PAGE");
    EXPECT_TRUE(attributes);
    // For a tag with attributes, Current stops on the blank before them.
    EXPECT_EQ(parser.Current(), ' ');
    ASSERT_TRUE(parser.NextTag(name, attributes));
    EXPECT_STREQ(name, "/PAGE");
    EXPECT_FALSE(parser.NextTag(name, attributes));
}

TEST(xmlParser, LongNamesAreCut)
{
    std::string longName(300, 'N');
    Page page("<" + longName + " A='1'>text</" + longName + ">");
    xmlParser& parser = page.Parser();
    char name[xmlParser::kNameSize];
    bool attributes = false;
    ASSERT_TRUE(parser.NextTag(name, attributes));
    // A 300-character name is cut to its first 79 characters.
    EXPECT_EQ(std::string(name), std::string(79, 'N'));
    parser.Rewind();
    xmlTag tag;
    // Searching with the cut name finds the element, because its end tag is cut the same way.
    ASSERT_TRUE(parser.FindTag(std::string(79, 'N').c_str(), tag));
    EXPECT_EQ(Text(tag.Content()), "text");
    EXPECT_EQ(Values(tag, "A"), Strings{"1"});
}

TEST(xmlParser, UnterminatedTagNameEndsTheSearch)
{
    Page page("text <PAGE");
    char name[xmlParser::kNameSize];
    bool attributes = false;
    // A tag name with no closing '>' before the end of the file yields no tag.
    EXPECT_FALSE(page.Parser().NextTag(name, attributes));
}

// #pragma mark - attributes

TEST(xmlParser, RepeatedAttributesKeepEveryValueInOrder)
{
    Page page("<CONTENT PAGE='x' VIEW='w/a' VIEW='w/b'>Title</CONTENT>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("CONTENT", tag));
    EXPECT_EQ(Text(tag.Content()), "Title");
    EXPECT_EQ(Values(tag, "PAGE"), Strings{"x"});
    EXPECT_EQ(Values(tag, "VIEW"), (Strings{"w/a", "w/b"}));
}

TEST(xmlParser, AttributeDelimitersFollowTheQuirks)
{
    // Unquoted first value ends at a blank; the delimiter then stays a blank.
    Page page("<T A=one B=\"two words\" C=x>"
              "<U A='1' B=2' C=\"3\" D=''x'>"
              "<V A=a=b E='has > inside'>"
              "<W A='x\ny'>");
    xmlParser& parser = page.Parser();
    xmlTag tag;
    ASSERT_TRUE(parser.FindTag("T", tag));
    EXPECT_EQ(Values(tag, "A"), Strings{"one"});
    EXPECT_EQ(Values(tag, "B"), Strings{"two words"});
    EXPECT_EQ(Values(tag, "C"), Strings{"x"});

    parser.Rewind();
    ASSERT_TRUE(parser.FindTag("U", tag));
    EXPECT_EQ(Values(tag, "A"), Strings{"1"});
    // After a quoted value, an unquoted one still ends at that quote.
    EXPECT_EQ(Values(tag, "B"), Strings{"2"});
    EXPECT_EQ(Values(tag, "C"), Strings{"3"});
    // An empty quoted value is not possible: the second quote is its first character.
    EXPECT_EQ(Values(tag, "D"), Strings{"'x"});

    parser.Rewind();
    ASSERT_TRUE(parser.FindTag("V", tag));
    // In "A=a=b" the value kept is "b". In a quoted value, '>' still ends the tag, so E keeps only
    // "has ".
    EXPECT_EQ(Values(tag, "A"), Strings{"b"});
    EXPECT_EQ(Values(tag, "E"), Strings{"has "});

    parser.Rewind();
    ASSERT_TRUE(parser.FindTag("W", tag));
    // The newline inside the quoted value is dropped, so "x\ny" reads as "xy".
    EXPECT_EQ(Values(tag, "A"), Strings{"xy"});
}

TEST(xmlParser, LongAttributeNamesAndValuesAreCut)
{
    std::string name(200, 'k');
    std::string value(500, 'v');
    Page page("<T " + name + "='" + value + "' B='ok'>c</T>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("T", tag));
    // Both the attribute name and its value are cut to 79 characters, and the attributes and
    // content after them still parse.
    EXPECT_EQ(Values(tag, std::string(79, 'k').c_str()), Strings{std::string(79, 'v')});
    EXPECT_EQ(Values(tag, "B"), Strings{"ok"});
    EXPECT_EQ(Text(tag.Content()), "c");
}

TEST(xmlParser, AttributeCountIsBounded)
{
    std::string tagText = "<T";
    // There are kMaxAttributes + 100 attributes, but only kMaxAttributes values are kept, and the
    // content after the tag is still read.
    for (int i = 0; i < xmlParser::kMaxAttributes + 100; i++)
        tagText += " A='x'";
    Page page(tagText + ">c</T>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("T", tag));
    EXPECT_EQ(Values(tag, "A").size(), size_t(xmlParser::kMaxAttributes));
    EXPECT_EQ(Text(tag.Content()), "c");
}

// #pragma mark - elements

TEST(xmlParser, PageWithEmptyElementAndParentLocation)
{
    Page page("<PAGE NAME='a'>one<BR/>two</PAGE>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("PAGE", tag));
    EXPECT_EQ(Text(tag.Name()), "PAGE");
    // Content holds only the element's own text, "onetwo", with the BR child left out.
    EXPECT_EQ(Text(tag.Content()), "onetwo");
    EXPECT_EQ(Values(tag, "NAME"), Strings{"a"});
    ASSERT_EQ(tag.Children().Size(), 1);
    const xmlTag* br = tag.Children().ItemAt(0);
    EXPECT_EQ(Text(br->Name()), "BR");
    // ParentLocation 3 is the length of "one", the point in the parent's content where BR sits.
    EXPECT_EQ(br->ParentLocation(), 3);
    EXPECT_EQ(Text(br->Content()), "");
    EXPECT_EQ(br->Children().Size(), 0);
}

TEST(xmlParser, SplitLinesReadLikeOneLine)
{
    Page split("<PAGE NAME='p'>\n\tThe first \n\tpart<B>bold\n</B> and\n\tmore\t\n</PAGE>");
    Page joined("<PAGE NAME='p'>The first \tpart<B>bold</B> and\tmore</PAGE>");
    xmlTag a, b;
    ASSERT_TRUE(split.Parser().FindTag("PAGE", a));
    ASSERT_TRUE(joined.Parser().FindTag("PAGE", b));
    EXPECT_EQ(Text(a.Content()), Text(b.Content()));
    // A newline is dropped while a tab in the middle is kept, and blanks at the start and end of
    // the content are trimmed.
    EXPECT_EQ(Text(a.Content()), "The first \tpart and\tmore");
    ASSERT_EQ(a.Children().Size(), 1);
    // 15 is the length of "The first \tpart", counting the tab as one character.
    EXPECT_EQ(a.Children().ItemAt(0)->ParentLocation(), 15);
    EXPECT_EQ(Text(a.Children().ItemAt(0)->Content()), "bold");
}

TEST(xmlParser, NestedElementsOfTheSameName)
{
    Page page("<CONTENTS><CONTENT PAGE='a'>A<CONTENT PAGE='b'>B</CONTENT>"
              "<CONTENT PAGE='c'>C</CONTENT></CONTENT><CONTENT PAGE='d'>D</CONTENT></CONTENTS>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("CONTENTS", tag));
    // Nested CONTENT elements of the same name become children, so the first child's own content
    // is just "A".
    ASSERT_EQ(tag.Children().Size(), 2);
    const xmlTag* first = tag.Children().ItemAt(0);
    EXPECT_EQ(Text(first->Content()), "A");
    ASSERT_EQ(first->Children().Size(), 2);
    EXPECT_EQ(Values(*first->Children().ItemAt(1), "PAGE"), Strings{"c"});
    EXPECT_EQ(Text(tag.Children().ItemAt(1)->Content()), "D");
}

TEST(xmlParser, EmptyElementNeedsTheSlashInItsName)
{
    // <BR /> is an ordinary element whose content runs to the next end tag.
    Page page("<PAGE>a<BR />b</PAGE>c</X>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("PAGE", tag));
    // The BR here took "b" and its end tag, so PAGE runs on to "</X>" and its content is "ac".
    EXPECT_EQ(Text(tag.Content()), "ac");
    ASSERT_EQ(tag.Children().Size(), 1);
    EXPECT_EQ(Text(tag.Children().ItemAt(0)->Name()), "BR");
    EXPECT_EQ(Text(tag.Children().ItemAt(0)->Content()), "b");
}

TEST(xmlParser, DeclarationsAndCommentsAreNeverFound)
{
    Page page("<?xml VERSION='1.0'>\n<! Contents >\n<A>x<! inner note >y</A>");
    xmlParser& parser = page.Parser();
    xmlTag tag;
    // Names starting with "!" or "?" are never returned by FindTag.
    EXPECT_FALSE(parser.FindTag("!", tag));
    parser.Rewind();
    EXPECT_FALSE(parser.FindTag("?xml", tag));
    parser.Rewind();
    ASSERT_TRUE(parser.FindTag("A", tag));
    // A "<! ...>" inside content is skipped: neither a child nor text.
    EXPECT_EQ(Text(tag.Content()), "xy");
    EXPECT_EQ(tag.Children().Size(), 0);
}

TEST(xmlParser, AnyEndTagClosesAndMissingEndRunsToTheEnd)
{
    Page page("<A>one</B>two<C>three <D>four");
    xmlParser& parser = page.Parser();
    xmlTag tag;
    ASSERT_TRUE(parser.FindTag("A", tag));
    // Any end tag closes the open element, so "</B>" ends A.
    EXPECT_EQ(Text(tag.Content()), "one");
    ASSERT_TRUE(parser.FindTag("C", tag));
    EXPECT_EQ(Text(tag.Content()), "three");
    ASSERT_EQ(tag.Children().Size(), 1);
    // With no end tags at all, D's content "four" runs to the end of the file, and C's trailing
    // blank is trimmed from "three".
    EXPECT_EQ(Text(tag.Children().ItemAt(0)->Content()), "four");
    EXPECT_FALSE(parser.FindTag("C", tag));
    // A failed search leaves the tag empty, with an empty name.
    EXPECT_EQ(Text(tag.Name()), "");
}

TEST(xmlParser, SearchesContinueAndRewindFindsTheFirstAgain)
{
    Page page("<HEADER><VERSION>1</VERSION></HEADER><PAGE NAME='a'>A</PAGE>"
              "<PAGE NAME='b'>B</PAGE>");
    xmlParser& parser = page.Parser();
    xmlTag tag;
    ASSERT_TRUE(parser.FindTag("PAGE", tag));
    EXPECT_EQ(Values(tag, "NAME"), Strings{"a"});
    ASSERT_TRUE(parser.FindTag("PAGE", tag));
    EXPECT_EQ(Values(tag, "NAME"), Strings{"b"});
    EXPECT_FALSE(parser.FindTag("PAGE", tag));
    parser.Rewind();
    ASSERT_TRUE(parser.FindTag("PAGE", tag));
    EXPECT_EQ(Values(tag, "NAME"), Strings{"a"});
    EXPECT_EQ(Text(tag.Content()), "A");
    // Tag names are matched case-sensitively.
    EXPECT_FALSE(parser.FindTag("page", tag));
}

// #pragma mark - hostile files

TEST(xmlParser, DeepNestingIsBounded)
{
    std::string text;
    for (int i = 0; i < 20000; i++)
        text += "<a>";
    text += "core";
    Page page(text);
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("a", tag));
    int depth = 1;
    const xmlTag* node = &tag;
    while (node->Children().Size() > 0) {
        node = node->Children().ItemAt(0);
        depth++;
    }
    // Nesting stops at kMaxDepth levels, and the deepest kept element still holds "core".
    EXPECT_EQ(depth, xmlParser::kMaxDepth);
    EXPECT_EQ(Text(node->Content()), "core");
}

TEST(xmlParser, ManyElementsAreBounded)
{
    std::string text = "<PAGE>";
    for (int i = 0; i < xmlParser::kMaxElements + 500; i++)
        text += "x<BR/>";
    Page page(text + "</PAGE>");
    xmlTag tag;
    ASSERT_TRUE(page.Parser().FindTag("PAGE", tag));
    // Children are capped at kMaxElements, but every "x" stays in the content: kMaxElements + 500
    // characters.
    EXPECT_EQ(tag.Children().Size(), xmlParser::kMaxElements);
    EXPECT_EQ(tag.Content().Length(), xmlParser::kMaxElements + 500);
}

TEST(xmlParser, HugePageContentIsCut)
{
    std::string text = "<PAGE NAME='big'>";
    text.append(10 * 1024 * 1024, 'w');
    Page page(text + "</PAGE><PAGE NAME='next'>n</PAGE>");
    xmlParser& parser = page.Parser();
    xmlTag tag;
    ASSERT_TRUE(parser.FindTag("PAGE", tag));
    // The 10 MiB content is cut to kMaxContentLength, and the next search still finds the
    // following PAGE.
    EXPECT_EQ(tag.Content().Length(), xmlParser::kMaxContentLength);
    ASSERT_TRUE(parser.FindTag("PAGE", tag));
    EXPECT_EQ(Text(tag.Content()), "n");
}

TEST(xmlParser, BinaryJunkIsReadWithoutHarm)
{
    std::string junk;
    uint32 seed = 12345;
    for (int i = 0; i < 200000; i++) {
        // A fixed seed makes the junk the same on every run.
        seed = seed * 1103515245 + 12345;
        junk += char(seed >> 16);
        if (i % 97 == 0)
            junk += "<A x='";
        if (i % 131 == 0)
            junk += "</";
    }
    Page page(junk);
    xmlParser& parser = page.Parser();
    xmlTag tag;
    int found = 0;
    // The 100000 cap ends the loop even if FindTag kept succeeding.
    while (parser.FindTag("A", tag) && found < 100000)
        found++;
    EXPECT_GT(found, 0);
}

TEST(xmlParser, PrintToStreamReportsThePosition)
{
    Page page("abc");
    page.Parser().Advance();
    page.Parser().Advance();
    testing::internal::CaptureStderr();
    page.Parser().PrintToStream();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "xmlParser: line 1, column 1\nbuffer <abc>\n");
}
