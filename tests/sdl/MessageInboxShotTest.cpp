#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/RuntimeSprites.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/MessageItem.h"
#include "social/MessagePopup.h"

namespace sdl_test {
namespace {

MessageInfo_Json Message(int mid, int form, std::string fb_uid, std::string fname, int type = 1) {
    MessageInfo_Json m;
    m.mid = mid;
    m.message_type = type;
    m.message_form = form;
    m.fb_uid = std::move(fb_uid);
    m.fname = std::move(fname);
    return m;
}

// The lobby inbox with four rows (a life given with its sender's photo, a life asked for, a
// sender without an id, a message of another kind) under the privacy notice, kept as
// inbox-rows.png; then the notice's details, kept as inbox-policy.png.
TEST(MessageInboxShot, TheInboxShowsItsRowsUnderThePrivacyNotice) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    engine::Settings::Set(NetworkManager::kDevUrlSetting, "http://127.0.0.1:9");
    engine::Settings::Set(NetworkManager::kLiveUrlSetting, "http://127.0.0.1:9");
    LoadLobbyStandIn(s.harness());
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    GameDataManager::Instance()->gameDataContainer.emplace();
    NetworkManager* network = NetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    engine::RgbaImage image;
    image.width = image.height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.pixels.insert(image.pixels.end(),
                                {static_cast<std::uint8_t>(x * 32), 90, static_cast<std::uint8_t>(y * 32), 255});
    network->userPictureDictionary["1001"] = engine::RuntimeSprites::Add("inbox-ann", image);
    *network->messageList() = {Message(1, 1, "1001", "Ann"), Message(2, 2, "1002", "Bo"),
                               Message(3, 1, "", "Cy"), Message(4, 1, "1004", "Di", 3)};
    FacebookManager* social = FacebookManager::Instance();
    CoppaGDPRChecker::Instance()->isEU = true;
    engine::Prefs::DeleteKey(CoppaGDPRChecker::SavePPKey);
    s.harness().RunSeconds(0.2);   // the managers start
    social->isFBLogin = true;
    social->Permission_User_Friends = true;

    MessagePopup* inbox = MessagePopup::Instance();
    ASSERT_NE(inbox, nullptr);
    inbox->ShowPopup();
    inbox->LoadMessageList();   // the fetch goes nowhere here; the rows come from the list held
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(inbox->listObj.size(), 4u);
    EXPECT_TRUE(engine::ActiveSelf(inbox->goTopGDPRNotice));
    EXPECT_TRUE(s.Capture("inbox-rows.png"));

    inbox->OnPressReadMore();
    s.harness().RunSeconds(0.3);
    EXPECT_TRUE(s.Capture("inbox-policy.png"));
}

} // namespace
} // namespace sdl_test
