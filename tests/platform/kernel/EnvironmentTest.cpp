/*
 * Tests the Environment wrapper over the process environment. Get tells an unset variable from an
 * empty one, and Set may keep an existing value. Bad names and values are refused, and the user
 * database home does not follow HOME.
 */
#include "Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

constexpr const char* kName = "VELQUOR_ENVIRONMENT_TEST";

class EnvironmentTest : public ::testing::Test
{
protected:
    // Unsetting before and after keeps each test independent of the others and of the shell.
    void SetUp() override { unsetenv(kName); }
    void TearDown() override { unsetenv(kName); }
};

} // namespace

TEST_F(EnvironmentTest, UnsetAndEmptyAreTold)
{
    std::string value = "untouched";
    EXPECT_FALSE(Environment::Get(kName, &value));
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(Environment::Value(kName), "");

    ASSERT_EQ(Environment::Set(kName, ""), B_OK);
    EXPECT_TRUE(Environment::Get(kName, &value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(Environment::Get(nullptr, &value));
}

TEST_F(EnvironmentTest, SetKeepsAnExistingValueOnlyWhenAsked)
{
    ASSERT_EQ(Environment::Set(kName, "first"), B_OK);
    // Passing false keeps the value already set.
    ASSERT_EQ(Environment::Set(kName, "second", false), B_OK);
    EXPECT_EQ(Environment::Value(kName), "first");
    ASSERT_EQ(Environment::Set(kName, "third"), B_OK);
    EXPECT_EQ(Environment::Value(kName), "third");
    EXPECT_STREQ(getenv(kName), "third");

    EXPECT_EQ(Environment::Set(nullptr, "x"), B_BAD_VALUE);
    EXPECT_EQ(Environment::Set(kName, nullptr), B_BAD_VALUE);
    EXPECT_EQ(Environment::Set("A=B", "x"), B_BAD_VALUE);
}

TEST_F(EnvironmentTest, UserDatabaseHomeIgnoresHome)
{
    std::string home = Environment::Value("HOME");
    std::string before = Environment::UserDatabaseHome();
    ASSERT_EQ(Environment::Set("HOME", "/somewhere/else"), B_OK);
    std::string after = Environment::UserDatabaseHome();
    // HOME is put back before the checks, so a failing expectation cannot leave it changed for
    // later tests.
    ASSERT_EQ(Environment::Set("HOME", home.c_str()), B_OK);
    EXPECT_EQ(after, before);
    EXPECT_NE(before, "/somewhere/else");
}
