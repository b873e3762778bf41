#include "LibStringView.h"

#include "WidgetTestSupport.h"

TEST(LibStringView, TruncatingTheBeginningKeepsTheEndOfAPath)
{
    REQUIRE_DISPLAY();
    LibStringView view(BRect(0, 0, 120, 15), "destination", "none choosen");
    std::string path = "/home/user";
    while (path.size() < 300)
        path += "/folder";
    path += "/Final";
    view.SetTruncatedText(path.c_str(), B_TRUNCATE_BEGINNING);
    std::string shown = view.Text();
    EXPECT_EQ(shown.rfind("\xE2\x80\xA6", 0), 0u);
    EXPECT_EQ(shown.substr(shown.size() - 6), "/Final");
    EXPECT_LE(view.StringWidth(shown.c_str()), 120);
    EXPECT_EQ(std::string(view.FullText()), path);
    view.SetTruncatedText("/short", B_TRUNCATE_BEGINNING);
    EXPECT_STREQ(view.Text(), "/short");
}
