/*
 * Tests reading the configuration resource from a file into a message. A good load replaces
 * whatever the target held. A missing file, a missing resource and an empty resource each fail and
 * print one line to standard error. Data that does not unflatten fails without printing anything.
 * Load captures standard error around a single call so each test can check the exact text beside
 * the status. PutConfiguration stores raw bytes as the configuration resource, which lets tests
 * plant a flattened message, a truncated one or plain junk.
 */
#include "ConfigurationLoader.h"

#include "Configuration.h"
#include "LibAppResource.h"
#include "Message.h"
#include "Scratch.h"

#include <gtest/gtest.h>

namespace
{

// Starts capturing before the call and collects after it, so the returned text is exactly what
// LoadConfiguration printed; the status goes out through status.
std::string Load(const std::string& file, BMessage* into, status_t* status)
{
    testing::internal::CaptureStderr();
    *status = LoadConfiguration(into, file.c_str());
    return testing::internal::GetCapturedStderr();
}

// Opens file for writing and adds bytes under the configuration resource's type, id and name; an
// ASSERT failing here returns only from this helper, not from the calling test.
void PutConfiguration(const std::string& file, const std::vector<uint8>& bytes)
{
    LibAppResource resources(file.c_str(), B_READ_WRITE);
    ASSERT_EQ(resources.AddResource(config::kConfigResourceType, config::kConfigResourceId,
                                    bytes.data(), bytes.size(), config::kConfigResourceName),
              B_OK);
}

} // namespace

TEST(ConfigurationLoader, LoadsTheConfigurationResource)
{
    scratch::Dir work;
    const std::string file = work / "installer";
    scratch::WriteFile(file, "");
    BMessage configuration(FourCC("conf"));
    configuration.AddString(config::kAppName, "Product");
    configuration.AddBool(config::kOptLog, true);
    PutConfiguration(file, configuration.Flatten());

    BMessage loaded;
    // A field put in the target beforehand; the HasString check below proves loading clears the
    // message instead of merging into it.
    loaded.AddString("stale", "field");
    status_t status = B_ERROR;
    EXPECT_EQ(Load(file, &loaded, &status), "");
    ASSERT_EQ(status, B_OK);
    EXPECT_EQ(loaded.GetString(config::kAppName), "Product");
    EXPECT_TRUE(loaded.GetBool(config::kOptLog));
    EXPECT_FALSE(loaded.HasString("stale"));
}

TEST(ConfigurationLoader, MissingResourceOrFileSaysSo)
{
    scratch::Dir work;
    const std::string file = work / "installer";
    scratch::WriteFile(file, "");
    BMessage loaded;
    status_t status = B_OK;
    // A file without resources and a path that does not exist give the same message and a failing
    // status.
    EXPECT_EQ(Load(file, &loaded, &status), "Does not have resource 2002\n");
    EXPECT_NE(status, B_OK);
    EXPECT_EQ(Load(work / "missing", &loaded, &status), "Does not have resource 2002\n");
    EXPECT_NE(status, B_OK);

    // The running test program carries no configuration.
    testing::internal::CaptureStderr();
    // Without a path the loader reads the running program and prints the same message, so it looks
    // for the same resource id.
    EXPECT_NE(LoadConfiguration(&loaded), B_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Does not have resource 2002\n");
}

TEST(ConfigurationLoader, EmptyResourceCannotBeRead)
{
    scratch::Dir work;
    const std::string file = work / "installer";
    scratch::WriteFile(file, "");
    // A resource that exists but holds zero bytes gives a different message from a missing one, so
    // the two failures can be told apart.
    PutConfiguration(file, {});
    BMessage loaded;
    status_t status = B_OK;
    EXPECT_EQ(Load(file, &loaded, &status), "Unable to read resource 2002\n");
    EXPECT_NE(status, B_OK);
}

TEST(ConfigurationLoader, MalformedDataFailsQuietly)
{
    scratch::Dir work;
    const std::string file = work / "installer";
    scratch::WriteFile(file, "");
    BMessage configuration(FourCC("conf"));
    configuration.AddString(config::kAppName, "Product");
    std::vector<uint8> bytes = configuration.Flatten();
    // Halving the flattened bytes cuts the message mid-field; loading must fail yet print nothing.
    bytes.resize(bytes.size() / 2);
    PutConfiguration(file, bytes);
    BMessage loaded;
    status_t status = B_OK;
    EXPECT_EQ(Load(file, &loaded, &status), "");
    EXPECT_NE(status, B_OK);

    // Four bytes that are no flattened message at all fail just as quietly.
    PutConfiguration(file, {'j', 'u', 'n', 'k'});
    EXPECT_EQ(Load(file, &loaded, &status), "");
    EXPECT_NE(status, B_OK);
    // A null target gives B_BAD_VALUE even though the file holds a resource.
    EXPECT_EQ(LoadConfiguration(nullptr, file.c_str()), B_BAD_VALUE);
}

TEST(ConfigurationLoader, AlertTextIsFixed)
{
    EXPECT_STREQ(kConfigurationErrorText, "Error obtaining configuration in installer. The "
                                          "installer was improperly built.");
}

TEST(ConfigurationLoader, InstallerConfigurationWithoutReadableItemsIsRefused)
{
    scratch::Dir work;
    BMessage meta;
    // The policy every item here shares: install to a destination the user picks.
    meta.AddString(config::kDestination, config::kUserSelected);
    BMessage item;
    item.AddString(config::kFileName, "/src/Doc");
    item.AddMessage(config::kInstallMeta, &meta);

    BMessage good;
    BMessage instructions;
    // The good configuration has one list holding one item that has both a name and a
    // message-typed install_meta.
    instructions.AddMessage(config::kInstallFile, &item);
    good.AddMessage(config::kInstallInstructions, &instructions);

    // Damage of the kind a flipped byte makes: a renamed list, a list of the wrong type,
    // an empty list, an item without its name, an item whose install_meta is no message.
    BMessage renamed;
    // One changed letter in the field name, so no list exists under the real name.
    renamed.AddMessage("install_instructXons", &instructions);
    BMessage wrongType;
    // The list field exists but holds a string, not a message.
    wrongType.AddString(config::kInstallInstructions, "text");
    BMessage empty;
    BMessage none;
    // The list is a message with no items in it.
    empty.AddMessage(config::kInstallInstructions, &none);
    BMessage nameless;
    BMessage badItem;
    badItem.AddMessage(config::kInstallMeta, &meta);
    BMessage badList;
    badList.AddMessage(config::kInstallFile, &item);
    // The first item is readable and the second lacks kFileName, so a single bad item is enough to
    // refuse the whole list.
    badList.AddMessage(config::kInstallFile, &badItem);
    nameless.AddMessage(config::kInstallInstructions, &badList);
    // An item whose policy is there but is no message.
    BMessage textMeta;
    BMessage textMetaItem;
    textMetaItem.AddString(config::kFileName, "/src/Doc");
    textMetaItem.AddString(config::kInstallMeta, "text");
    BMessage textMetaList;
    textMetaList.AddMessage(config::kInstallFile, &item);
    // Again a readable item beside a damaged one, this time with install_meta stored as a string.
    textMetaList.AddMessage(config::kInstallFile, &textMetaItem);
    textMeta.AddMessage(config::kInstallInstructions, &textMetaList);

    int index = 0;
    // Each damaged configuration gets its own file, named bad0 to bad4, and the file name is
    // streamed into any failure so the case can be identified.
    for (const BMessage* bad : {&renamed, &wrongType, &empty, &nameless, &textMeta}) {
        const std::string file = work / ("bad" + std::to_string(index++));
        scratch::WriteFile(file, "");
        PutConfiguration(file, bad->Flatten());
        BMessage loaded;
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadInstallerConfiguration(&loaded, file.c_str()), B_BAD_DATA) << file;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "The install items of resource 2002 cannot be read\n");
        // The installer loader leaves the target empty on refusal, so no half-read configuration
        // can be used afterwards.
        EXPECT_TRUE(loaded.IsEmpty());
        // A deinstaller's own configuration has no items and still loads.
        EXPECT_EQ(LoadConfiguration(&loaded, file.c_str()), B_OK);
    }

    const std::string file = work / "good";
    scratch::WriteFile(file, "");
    PutConfiguration(file, good.Flatten());
    BMessage loaded;
    // The undamaged configuration passes the installer loader, and HasReadableItems agrees with
    // it.
    EXPECT_EQ(LoadInstallerConfiguration(&loaded, file.c_str()), B_OK);
    EXPECT_TRUE(HasReadableItems(loaded));
}
