/*
 * Checks how the service addresses are put together from environment variables: the built-in
 * defaults, a value set for each variable, and a value set to nothing. The environment is shared
 * by the whole process, so the fixture clears it around every test. An address is asked for only
 * after its variables are set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/GameConstant.h"
#include "core/ServiceSettings.h"
#include "engine/HttpRedaction.h"
#include "engine/StringFormat.h"

namespace {

// The service settings come from the environment; each test starts and ends without them.
class ServiceAddressTest : public ::testing::Test {
protected:
    // A variable that a test sets must be listed here, or its value would leak into later tests.
    static constexpr const char* kVariables[] = {"DORVANE_IP_API_HOST", "DORVANE_IP_API_KEY",
                                                 "DORVANE_LANGUAGE_STORE", "DORVANE_POLICY_HOST"};
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        for (const char* name : kVariables) unsetenv(name);
    }
};

TEST_F(ServiceAddressTest, DefaultsCarryNoKey) {
    // Without a key the query still ends in "key=" with nothing after it.
    EXPECT_EQ(GameConstant::IP_API_URL(),
              std::string(ServiceSettings::kDefaultIpApiHost) + "/json/?fields=49155&key=");
    EXPECT_EQ(GameConstant::urlPolicy(), std::string(ServiceSettings::kDefaultPolicyHost) + "/pp.html");
}

TEST_F(ServiceAddressTest, SettingsShapeTheAddresses) {
    // This host ends in a slash and the others do not; the joined address must still have a single
    // slash before json.
    setenv("DORVANE_IP_API_HOST", "https://geo.test/", 1);
    setenv("DORVANE_IP_API_KEY", "Ab3dE5gH7jK9mN1", 1);
    setenv("DORVANE_LANGUAGE_STORE", "https://store.test/bucket", 1);
    setenv("DORVANE_POLICY_HOST", "https://brand.test", 1);

    EXPECT_EQ(GameConstant::IP_API_URL(), "https://geo.test/json/?fields=49155&key=Ab3dE5gH7jK9mN1");
    EXPECT_EQ(GameConstant::urlPolicy(), "https://brand.test/pp.html");
    // The path is a pattern, and Format puts the language code "fr" in as the file name.
    EXPECT_EQ(engine::Format(GameConstant::LOCALE_LANGUAGE_PACK_PATH_DEV_FORAMT(), "fr"),
              "https://store.test/bucket/dorvane/language/dev/fr.txt");
    EXPECT_EQ(engine::Format(GameConstant::LOCALE_LANGUAGE_PACK_PATH_REAL_FORAMT(), "fr"),
              "https://store.test/bucket/dorvane/language/real/fr.txt");

    // Whatever logs the request address masks the key.
    EXPECT_EQ(engine::HttpRedaction::Url(GameConstant::IP_API_URL()).find("Ab3dE5gH7jK9mN1"), std::string::npos);
}

TEST_F(ServiceAddressTest, AnEmptySettingCountsAsUnset) {
    // The variable exists but is empty, which differs from unset: getenv returns an empty string
    // here, not null. Testing for null alone would give the address "/pp.html" with no host.
    setenv("DORVANE_POLICY_HOST", "", 1);
    EXPECT_EQ(GameConstant::urlPolicy(), std::string(ServiceSettings::kDefaultPolicyHost) + "/pp.html");
}

} // namespace
