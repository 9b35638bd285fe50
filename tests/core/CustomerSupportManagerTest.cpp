// The help desk's addresses: the query keys in their order with the player's details, form
// encoding, the payer and platform mappings, an own key written over in place, the settings
// behind the addresses, and the one-instance rule.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/CustomerSupportManager.h"
#include "core/GameDataManager.h"
#include "core/ServerPicture.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/SceneRun.h"

namespace {

using Params = CustomerSupportManager::Params;

// Swaps the URL launcher for one that records, so an address that would leave the game lands in
// `opened` and can be compared as text. Every test starts with a fresh desk, a loaded bare scene
// and one known player.
class CustomerSupportManagerTest : public testing_support::GameServerRunTest {
protected:
    void SetUp() override {
        GameServerRunTest::SetUp();
        CustomerSupportManager::ResetForTest();
        h.LoadScene("Bare", [](engine::Scene&) {});
        h.StepFrame();
        // The launcher captures this fixture, so TearDown has to clear it before the fixture is
        // destroyed. Returning true reports the address as launched.
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        UserGameDataContainer record;
        // The id mixes a space, the query's own separators, a slash and a two-byte UTF-8 letter,
        // so a missed encoding would split or change the query. It has to come out as
        // a+b%26c%3Dd%2F%C3%A9.
        record.userInfo.hv_uid = "a b&c=d/é";
        record.userInfo.fb_uid = "2001";
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        Version_PL::Instance()->deviceText = "android";
    }
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        CustomerSupportManager::ResetForTest();
        GameServerRunTest::TearDown();
    }
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }
    // Drops the values, so a test can compare the order of the keys alone.
    static std::vector<std::string> Keys(const Params& params) {
        std::vector<std::string> keys;
        for (const auto& entry : params) keys.push_back(entry.first);
        return keys;
    }

    std::vector<std::string> opened;
};

TEST_F(CustomerSupportManagerTest, TheRequestAddressHoldsTheKeysInOrderFormEncoded) {
    engine::Settings::Set("support.request-url", "help.example.com/hc/en-us/requests/new");
    engine::Settings::Set("support.request-form-id", "360001");
    CustomerSupportManager::ShowSupportRequest();
    ASSERT_EQ(opened.size(), 1u);
    const std::string os = CustomerSupportManager::GetOSVersion();
    EXPECT_EQ(os.find('/'), std::string::npos);
    std::string osEncoded;
    // The expected text is built one byte at a time: a space becomes a plus by hand, as form
    // encoding wants, and every other byte goes through EncodeForUrl.
    for (const char c : os) osEncoded += c == ' ' ? std::string("+") : ServerPicture::EncodeForUrl(std::string(1, c));
    // The device id is empty here, yet its key stays as "dvid=" and is not dropped. The form id
    // comes after the player's details and before the game.
    EXPECT_EQ(opened[0], "https://help.example.com/hc/en-us/requests/new?hv_uid=a+b%26c%3Dd%2F%C3%A9&fb_uid=2001"
                         "&vip_grade=non-payer&platform=hv-android&g_version=" +
                             ServerPicture::EncodeForUrl(engine::Application::version()) + "&os_version=" + osEncoded +
                             "&dvid=&login_type=Guest&ticket_form_id=360001&game=dorvane");
}

TEST_F(CustomerSupportManagerTest, AnOwnKeyIsWrittenOverInPlaceAndNewOnesFollow) {
    CustomerSupportManager& desk = CustomerSupportManager::instance();
    // Two of the three keys already exist, so they keep their places: hv_uid stays at index 0 and
    // login_type at index 7. Only game is new, and it goes to the end at index 8, although it was
    // passed in second.
    const Params params = desk.BuildParameters({{"login_type", "Staff"}, {"game", "dorvane"}, {"hv_uid", "x"}});
    EXPECT_EQ(Keys(params), (std::vector<std::string>{"hv_uid", "fb_uid", "vip_grade", "platform", "g_version",
                                                      "os_version", "dvid", "login_type", "game"}));
    EXPECT_EQ(params[0].second, "x");
    EXPECT_EQ(params[7].second, "Staff");
    // A plus in the value must become %2B, because a bare plus already stands for a space: "a+b c"
    // gives "a%2Bb+c". An empty value still writes its key and equals sign.
    EXPECT_EQ(CustomerSupportManager::BuildURL("h.example/p", {{"k", "a+b c"}, {"e", ""}}),
              "https://h.example/p?k=a%2Bb+c&e=");
}

TEST_F(CustomerSupportManagerTest, PayerGradePlatformAndLoginType) {
    CustomerSupportManager& desk = CustomerSupportManager::instance();
    struct Vip {
        int payPrice;
        const char* grade;
        const char* expected;
    };
    // The price decides first: at 0 or -5 the grade "3" is ignored and the result is non-payer. At
    // 10 the grade is appended as it stands, so "3" gives vip_3 and an empty grade leaves just
    // "vip_".
    for (const Vip& c : {Vip{0, "3", "non-payer"}, Vip{-5, "3", "non-payer"}, Vip{10, "3", "vip_3"},
                         Vip{10, "", "vip_"}}) {
        SCOPED_TRACE(c.expected);
        User().pay_price = c.payPrice;
        User().vip_grade = c.grade;
        EXPECT_EQ(desk.GetVipGrade(), c.expected);
    }
    struct Platform {
        const char* device;
        const char* expected;
    };
    // The device text is matched exactly, including its case: "ios" is known but "IOS" is not. An
    // unknown text gives an empty platform, with no fallback to another one.
    for (const Platform& c : {Platform{"ios", "hv-ios"}, Platform{"android", "hv-android"},
                              Platform{"aws", "hv-amazon"}, Platform{"N/A", ""}, Platform{"IOS", ""}}) {
        SCOPED_TRACE(c.device);
        Version_PL::Instance()->deviceText = c.device;
        EXPECT_EQ(desk.GetPlatform(), c.expected);
    }
    FacebookManager::Instance()->isFBLogin = true;
    // Index 7 is login_type, which reads Guest without the social login.
    EXPECT_EQ(desk.BuildParameters({})[7].second, "Facebook");
    EXPECT_TRUE(desk.CanUseVipSupport());
}

TEST_F(CustomerSupportManagerTest, TheHelpCentreUsesTheGamesOwnDeskAndAnEmptyAddressOpensNothing) {
    // With no address set, both calls return false and the launcher is never reached.
    EXPECT_FALSE(CustomerSupportManager::instance().SendToSupportRequest());
    EXPECT_FALSE(CustomerSupportManager::instance().SendToHelpCenter());
    EXPECT_TRUE(opened.empty()) << "nothing is configured by default";

    // The desk used above came into being before the addresses were set, so it is dropped and the
    // next call starts from a new one.
    CustomerSupportManager::ResetForTest();
    // Both help centre addresses are set, so the check below can tell which one is used: the one
    // under the vip key opens.
    engine::Settings::Set("support.help-center-url", "maker.example.com/hc/en-us/categories/1-General");
    engine::Settings::Set("support.vip-help-center-url", "desk.example.com/hc/en-us/categories/7");
    CustomerSupportManager::ShowHelpCenter();
    ASSERT_EQ(opened.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // check.
    EXPECT_EQ(opened[0].rfind("https://desk.example.com/hc/en-us/categories/7?hv_uid=", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("&login_type=Guest&game=dorvane"), std::string::npos) << opened[0];
    // The form id belongs to the request address alone, so here game follows login_type directly.
    EXPECT_EQ(opened[0].find("ticket_form_id"), std::string::npos);
}

TEST_F(CustomerSupportManagerTest, ASecondInstanceRaisesItsError) {
    CustomerSupportManager& first = CustomerSupportManager::instance();
    try {
        // The constructor itself has to throw; the failure line after it is reached only if it
        // does not.
        CustomerSupportManager second;
        ADD_FAILURE() << "a second instance was made";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "CustomerSupportManager cannot have multiple instances.");
    }
    // The failed construction must not replace or clear the instance registered before it.
    EXPECT_EQ(&CustomerSupportManager::instance(), &first) << "the first one stays";
}

} // namespace
