#include "LibJsonObject.h"

#include <gtest/gtest.h>

TEST(LibJsonObject, QuoteEscapesControlsAndKeepsOnlyValidUtf8)
{
    struct Case {
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
        {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
        // A Latin-1 byte, a cut sequence, an overlong form and a surrogate are bytes.
        {"caf\xe9", "\"caf\\u00e9\""},
        {"\xe2\x82", "\"\\u00e2\\u0082\""},
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
    };
    for (const Case& item : cases)
        EXPECT_EQ(LibJsonObject::Quote(item.text), item.json) << item.json;
}

TEST(LibJsonObject, MembersKeepTheirOrderAndKinds)
{
    LibJsonObject inner;
    inner.Add("n", int64(-3));
    LibJsonObject object;
    object.Add("s", "x")
        .Add("b", false)
        .Add("list", std::vector<std::string>{"a", "b"})
        .Add("empty", std::vector<std::string>())
        .Add("inner", inner)
        .AddNull("none")
        .Merge(LibJsonObject().Add("more", true));
    EXPECT_EQ(object.Text(), "{\"s\":\"x\",\"b\":false,\"list\":[\"a\",\"b\"],\"empty\":[],"
                             "\"inner\":{\"n\":-3},\"none\":null,\"more\":true}");
    EXPECT_EQ(LibJsonObject().Merge(LibJsonObject()).Text(), "{}");
}
