/*
 * Tests xmlTag's content buffer, which drops leading blanks and strips trailing whitespace on
 * request, and its deep copying and assignment. It also covers name-only, case-sensitive equality,
 * lookup of tags in a LinkList by name, and the stderr dump of a tag tree.
 */
#include "xmlTag.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Maps a null String() to "<null>", so a test can tell an unset string from an empty one.
std::string Text(const LibString& string)
{
    return string.String() ? string.String() : "<null>";
}

} // namespace

TEST(xmlTag, ContentDropsLeadingBlanksAndStripsTrailingWhitespace)
{
    xmlTag tag;
    for (char c : std::string(" \t a b \t"))
        tag.AddContent(c);
    // Leading spaces and tabs are dropped until the first other character, while trailing
    // whitespace stays until StripTrailingContent removes it.
    EXPECT_EQ(Text(tag.Content()), "a b \t");
    tag.StripTrailingContent();
    EXPECT_EQ(Text(tag.Content()), "a b");
    xmlTag carriage;
    // A carriage return is not treated as a leading blank, and the space after it is kept once
    // content has started.
    carriage.AddContent('\r');
    carriage.AddContent(' ');
    EXPECT_EQ(Text(carriage.Content()), "\r ");
}

TEST(xmlTag, CopiesAreDeepAndCompareByName)
{
    xmlTag child;
    child.SetName("BR");
    child.SetParentLocation(3);
    xmlTag parent;
    parent.SetName("PAGE");
    parent.AddContent('x');
    parent.Modifiers().AddString("NAME", "a");
    parent.AddChild(child);
    // Renaming the local child after AddChild leaves the parent's stored child as "BR", so
    // AddChild keeps its own copy.
    child.SetName("changed");

    xmlTag copy(parent);
    // Renaming the parent's child after the copy is made must not reach the copy, which shows that
    // the children are copied deeply.
    parent.Children().First()->SetName("other");
    ASSERT_EQ(copy.Children().Size(), 1);
    EXPECT_EQ(Text(copy.Children().ItemAt(0)->Name()), "BR");
    EXPECT_EQ(copy.Children().ItemAt(0)->ParentLocation(), 3);
    EXPECT_TRUE(copy.Modifiers().HasString("NAME"));
    EXPECT_EQ(Text(copy.Content()), "x");

    xmlTag assigned;
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    xmlTag named;
    named.SetName("PAGE");
    // Equality looks only at the name, and the comparison is case-sensitive.
    EXPECT_TRUE(named == copy);
    named.SetName("page");
    EXPECT_FALSE(named == copy);

    assigned.Clear();
    // Clear leaves an empty name, not a null one, so Text yields "" rather than "<null>".
    EXPECT_EQ(Text(assigned.Name()), "");
    EXPECT_EQ(assigned.Children().Size(), 0);
    EXPECT_TRUE(assigned.Modifiers().IsEmpty());
    EXPECT_EQ(assigned.ParentLocation(), 0);
}

TEST(xmlTag, ListsFindTagsByName)
{
    LinkList<xmlTag> list;
    auto tag = std::make_unique<xmlTag>();
    tag->SetName("B");
    list.Insert(std::move(tag));
    xmlTag wanted;
    wanted.SetName("B");
    EXPECT_TRUE(list.InList(&wanted));
}

TEST(xmlTag, PrintToStreamShowsTheTree)
{
    xmlTag parent;
    parent.SetName("P");
    parent.AddContent('t');
    xmlTag child;
    child.SetName("C");
    child.SetParentLocation(1);
    parent.AddChild(child);
    testing::internal::CaptureStderr();
    parent.PrintToStream();
    std::string out = testing::internal::GetCapturedStderr();
    // The parent and then its child are each printed as their name, their contents and their
    // parent location.
    EXPECT_NE(out.find("xmlTag: <P>\n\tcontents <t>\n\tParent Local : 0\n"), std::string::npos);
    EXPECT_NE(out.find("xmlTag: <C>\n\tcontents <>\n\tParent Local : 1\n"), std::string::npos);
}
