/*
 * Tests LibNode's string-attribute writing by reading the attributes back through a plain BNode
 * rather than through LibNode. AttrBytes fetches an attribute's raw bytes and type and returns an
 * empty vector on any failure. CountAttrs walks the attribute names and counts how often one name
 * occurs. Each test works in its own scratch folder.
 */
#include "LibNode.h"

#include "Scratch.h"
#include "TypeConstants.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

std::vector<uint8> AttrBytes(const std::string& path, const char* name, type_code* type)
{
    BNode node(path.c_str());
    std::vector<uint8> data;
    // Any read failure gives an empty vector, so a missing attribute and an empty value look
    // alike; the test that expects an empty value checks the type as well.
    if (node.ReadAttrData(name, type, &data) != B_OK)
        data.clear();
    return data;
}

int32 CountAttrs(const std::string& path, const char* wanted)
{
    BNode node(path.c_str());
    // Rewinding first makes the walk start at the first attribute name.
    node.RewindAttrs();
    char name[B_ATTR_NAME_LENGTH];
    int32 count = 0;
    while (node.GetNextAttrName(name) == B_OK)
        count += std::string(name) == wanted ? 1 : 0;
    return count;
}

} // namespace

TEST(LibNode, WriteStringAttrStoresBytesWithoutTerminatorAsString)
{
    scratch::Dir dir("libnode");
    std::string file = dir / "file";
    ASSERT_TRUE(scratch::WriteFile(file, "data"));
    LibNode node(file.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    EXPECT_EQ(node.WriteStringAttr("InstallBy", "abc"), B_OK);

    type_code type = 0;
    std::vector<uint8> data = AttrBytes(file, "InstallBy", &type);
    EXPECT_EQ(type, type_code(B_STRING_TYPE));
    // The stored value is exactly three bytes with no terminating zero, although its type is the
    // string type.
    EXPECT_EQ(std::string(data.begin(), data.end()), "abc");
}

TEST(LibNode, WriteStringAttrReplacesLongerValueEntirely)
{
    scratch::Dir dir("libnode");
    std::string file = dir / "file";
    ASSERT_TRUE(scratch::WriteFile(file, ""));
    LibNode node(file.c_str());
    ASSERT_EQ(node.WriteStringAttr("InstallBy", "a much longer value;"), B_OK);
    // The shorter second value must not keep the tail of the first: "short;" is 6 bytes against
    // 20.
    ASSERT_EQ(node.WriteStringAttr("InstallBy", "short;"), B_OK);

    type_code type = 0;
    std::vector<uint8> data = AttrBytes(file, "InstallBy", &type);
    EXPECT_EQ(std::string(data.begin(), data.end()), "short;");
    EXPECT_EQ(CountAttrs(file, "InstallBy"), 1);
}

TEST(LibNode, WriteStringAttrReplacesAttributeOfAnotherType)
{
    scratch::Dir dir("libnode");
    std::string file = dir / "file";
    ASSERT_TRUE(scratch::WriteFile(file, ""));
    LibNode node(file.c_str());
    int32 number = 7;
    // WriteAttr returns the number of bytes written, so a positive result means the int32 was
    // stored.
    ASSERT_GT(node.WriteAttr("InstallBy", B_INT32_TYPE, 0, &number, sizeof(number)), 0);
    // Writing an empty string over an int32 attribute must change the attribute's type as well as
    // its bytes.
    ASSERT_EQ(node.WriteStringAttr("InstallBy", ""), B_OK);

    type_code type = 0;
    std::vector<uint8> data = AttrBytes(file, "InstallBy", &type);
    EXPECT_EQ(type, type_code(B_STRING_TYPE));
    EXPECT_TRUE(data.empty());
}

TEST(LibNode, SymbolicLinkIsTaggedAsItselfNotItsTarget)
{
    scratch::Dir dir("libnode");
    std::string target = dir / "target";
    std::string link = dir / "link";
    ASSERT_TRUE(scratch::WriteFile(target, "x"));
    // symlink makes link point at target; a LibNode opened on the link path must tag the link
    // itself.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

    LibNode node(link.c_str());
    ASSERT_EQ(node.InitCheck(), B_OK);
    ASSERT_EQ(node.WriteStringAttr("InstallBy", "tag;"), B_OK);

    type_code type = 0;
    std::vector<uint8> onLink = AttrBytes(link, "InstallBy", &type);
    EXPECT_EQ(std::string(onLink.begin(), onLink.end()), "tag;");
    // The target has no such attribute, so the write did not follow the link.
    EXPECT_TRUE(AttrBytes(target, "InstallBy", &type).empty());
}

TEST(LibNode, UnopenedNodeAndBadArgumentsAreRefused)
{
    scratch::Dir dir("libnode");
    LibNode missing((dir / "absent").c_str());
    EXPECT_NE(missing.InitCheck(), B_OK);
    // A node whose path does not exist fails InitCheck, and writes through it fail as well.
    EXPECT_NE(missing.WriteStringAttr("InstallBy", "x"), B_OK);

    LibNode unset;
    // A default-constructed node was never opened, so it refuses writes too.
    EXPECT_NE(unset.WriteStringAttr("InstallBy", "x"), B_OK);

    std::string file = dir / "file";
    ASSERT_TRUE(scratch::WriteFile(file, ""));
    LibNode node(file.c_str());
    // A null name or a null value gives B_BAD_VALUE specifically.
    EXPECT_EQ(node.WriteStringAttr(nullptr, "x"), B_BAD_VALUE);
    EXPECT_EQ(node.WriteStringAttr("InstallBy", nullptr), B_BAD_VALUE);
}
