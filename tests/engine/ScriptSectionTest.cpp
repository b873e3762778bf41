#include "ScriptSection.h"

#include <gtest/gtest.h>
#include <random>

TEST(ScriptSection, FindsOnlyFinishedSectionsOfTheirOwnTag)
{
    EXPECT_TRUE(ScriptSection::Has("#BEGIN_A\nx\n#END_A\n", "A"));
    EXPECT_TRUE(ScriptSection::Has("#BEGIN_A\r\n#END_A", "A")); // no final line end
    EXPECT_FALSE(ScriptSection::Has("#BEGIN_AB\nx\n#END_AB\n", "A"));
    EXPECT_FALSE(ScriptSection::Has("#BEGIN_A\nx\n", "A"));
    EXPECT_FALSE(ScriptSection::Has("#END_A\n#BEGIN_A\n", "A"));
    EXPECT_FALSE(ScriptSection::Has("echo #BEGIN_A\n#END_A\n", "A"));
    EXPECT_TRUE(ScriptSection::HasAny("x\n#BEGIN_B\n#BEGIN_A\n#END_A\n"));
    EXPECT_FALSE(ScriptSection::HasAny("#BEGIN_A\n#END_B\n#BEGIN_B\n"));
    EXPECT_FALSE(ScriptSection::HasAny(""));
}

TEST(ScriptSection, EditsKeepEveryOtherLineWhateverTheText)
{
    // Texts made of marker lines of two tags, near-markers and plain lines: an edit of
    // tag A must leave its section at the end, keep the text when it held no finished
    // section of A, and be undone by removing A again.
    const char* pieces[] = {"#BEGIN_A\n",   "#END_A\n",    "#BEGIN_AB\n", "#END_AB\n",
                            "x #BEGIN_A\n", "#BEGIN_A \n", "plain\n",     "no end"};
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; round++) {
        std::string text;
        int count = int(random() % 9);
        for (int index = 0; index < count; index++)
            text += pieces[random() % 8];

        bool removed = false;
        std::string edited = ScriptSection::Edit(text, "A", "new", &removed);
        std::string section = "#BEGIN_A\nnew\n#END_A\n";
        ASSERT_GE(edited.size(), section.size());
        EXPECT_EQ(edited.substr(edited.size() - section.size()), section) << text;
        std::string rest = edited.substr(0, edited.size() - section.size());
        EXPECT_EQ(removed, ScriptSection::Has(text, "A")) << text;
        if (!removed) {
            std::string expected = text;
            if (!expected.empty() && expected.back() != '\n')
                expected += '\n';
            EXPECT_EQ(rest, expected) << text;
        }
        // A begin line that another begin line left unfinished can meet a later stray end
        // line once the section between them is gone; such a pair is a section from then
        // on. Otherwise the edit is undone by removing the tag and repeats unchanged.
        if (ScriptSection::Has(rest, "A"))
            continue;
        EXPECT_EQ(ScriptSection::Edit(edited, "A", nullptr), rest) << text;
        EXPECT_EQ(ScriptSection::Edit(edited, "A", "new"), edited) << text;
    }
}

TEST(ScriptSection, QuotesPathsThatAreNotOnePlainWord)
{
    EXPECT_EQ(ScriptSection::Quoted("/home/u/.config/boot/UserBootscript"),
              "/home/u/.config/boot/UserBootscript");
    EXPECT_EQ(ScriptSection::Quoted("/home/a b/it's"), "'/home/a b/it'\\''s'");
    EXPECT_EQ(ScriptSection::Quoted(""), "''");
}
