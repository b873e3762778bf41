/*
 * Tests splitting text into fields with LibStringIterator. GetNextField returns true and moves its
 * read position past each separator it finds. When no separator remains it returns false with the
 * rest of the text in the field and leaves the position alone, so the caller reads the last field
 * from Position. GetIndexField looks ahead from the position without moving it. Text turns a null
 * buffer into "<null>" so that it can be told apart from an empty string.
 */
#include "LibStringIterator.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Text(const LibString& string)
{
    return string.String() ? string.String() : "<null>";
}

} // namespace

TEST(LibStringIterator, FieldsEndAtSeparatorsAndTheLastIsLeftOver)
{
    LibStringIterator it("a:b:c");
    LibString field;
    EXPECT_TRUE(it.GetNextField(':', field));
    EXPECT_EQ(Text(field), "a");
    EXPECT_TRUE(it.GetNextField(':', field));
    EXPECT_EQ(Text(field), "b");
    EXPECT_FALSE(it.GetNextField(':', field));
    EXPECT_EQ(Text(field), "c");
    // The position is 4, just past the second ':' of "a:b:c", because the call that returned false
    // did not move it.
    EXPECT_EQ(it.Position(), 4);
    // The caller takes the last field from the read position on.
    LibString rest(it);
    rest.From(it.Position());
    EXPECT_EQ(Text(rest), "c");
}

TEST(LibStringIterator, EmptyFieldsBetweenSeparators)
{
    LibStringIterator it("/a::/b");
    LibString field;
    EXPECT_TRUE(it.GetNextField(':', field));
    EXPECT_EQ(Text(field), "/a");
    EXPECT_TRUE(it.GetNextField(':', field));
    // Two separators in a row give an empty field.
    EXPECT_EQ(Text(field), "");
    EXPECT_FALSE(it.GetNextField(':', field));
    EXPECT_EQ(Text(field), "/b");

    LibStringIterator trailing("x:");
    EXPECT_TRUE(trailing.GetNextField(':', field));
    // "x:" has an empty last field, which comes back with false; a further call returns false
    // again.
    EXPECT_FALSE(trailing.GetNextField(':', field));
    EXPECT_EQ(Text(field), "");
    EXPECT_FALSE(trailing.GetNextField(':', field));
}

TEST(LibStringIterator, TextWithoutSeparatorIsOneUnendedField)
{
    LibStringIterator it("whole");
    LibString field;
    EXPECT_FALSE(it.GetNextField(';', field));
    EXPECT_EQ(Text(field), "whole");
    // With no separator in the text, the whole text comes back with false and the position stays
    // at 0; a zero separator finds nothing either.
    EXPECT_EQ(it.Position(), 0);
    EXPECT_FALSE(it.GetNextField('\0', field));
    EXPECT_EQ(Text(field), "whole");

    LibStringIterator none;
    EXPECT_FALSE(none.GetNextField(':', field));
    // A default iterator yields an empty field, not a null one.
    EXPECT_EQ(Text(field), "");
}

TEST(LibStringIterator, AnyOfSeveralSeparators)
{
    LibStringIterator it("a b\tc");
    LibString field;
    // When several separator characters are given, a field ends at any one of them.
    EXPECT_TRUE(it.GetNextField(" \t", field));
    EXPECT_EQ(Text(field), "a");
    EXPECT_TRUE(it.GetNextField(" \t", field));
    EXPECT_EQ(Text(field), "b");
    EXPECT_FALSE(it.GetNextField(" \t", field));
    EXPECT_EQ(Text(field), "c");
}

TEST(LibStringIterator, IndexFieldCountsFromTheReadPositionWithoutMoving)
{
    LibStringIterator it("a:b:c");
    LibString field;
    EXPECT_TRUE(it.GetIndexField(':', 1, field));
    EXPECT_EQ(Text(field), "b");
    EXPECT_EQ(it.Position(), 0);
    // Index 2 would be the leftover "c", which has no separator after it, so the lookup fails and
    // the field is emptied; a negative index fails as well.
    EXPECT_FALSE(it.GetIndexField(':', 2, field));
    EXPECT_EQ(Text(field), "");
    EXPECT_FALSE(it.GetIndexField(':', -1, field));
    ASSERT_TRUE(it.GetNextField(':', field));
    // After one GetNextField call, index 0 is the field at the new position, "b".
    EXPECT_TRUE(it.GetIndexField(':', 0, field));
    EXPECT_EQ(Text(field), "b");
}

TEST(LibStringIterator, AssignmentsResetOrCopyThePosition)
{
    LibStringIterator it("a:b");
    LibString field;
    ASSERT_TRUE(it.GetNextField(':', field));
    LibStringIterator copy(it);
    // Copying or assigning an iterator keeps its position, but assigning new text, as a C string
    // or as a LibString, resets the position to 0.
    EXPECT_EQ(copy.Position(), 2);
    LibStringIterator assigned;
    assigned = it;
    EXPECT_EQ(assigned.Position(), 2);
    assigned = "x:y";
    EXPECT_EQ(assigned.Position(), 0);
    it = LibString("p:q");
    EXPECT_EQ(it.Position(), 0);
    ASSERT_TRUE(it.GetNextField(':', field));
    EXPECT_EQ(Text(field), "p");
    LibStringIterator fromString(LibString("s"));
    EXPECT_EQ(fromString.Position(), 0);
}

TEST(LibStringIterator, PrintToStreamShowsThePosition)
{
    LibStringIterator it("a:b");
    LibString field;
    it.GetNextField(':', field);
    testing::internal::CaptureStderr();
    it.PrintToStream();
    // The output is the LibString line followed by a line with the position.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "LibString: <a:b>\nposition 2\n");
}
