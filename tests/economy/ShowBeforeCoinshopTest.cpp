// The offers shown in front of the coin shop: the registry, and the turn of popup 3 in the
// lobby's pump (through the popup routes) and in a level's (through the level session).
#include <gtest/gtest.h>

#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/records/ShowBeforeCoinshop.h"
#include "economy/CoinShopPopup.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using Type = ShowBeforeCoinshop::USE_POPUP_TYPE;

// Checks how a request for the coin shop is turned into a queue of offers with the shop
// underneath. The first request pushes the shop and then the registered offers that suit the scene
// onto POPUP_DEFINE's list, and raises a flag in the registry. The list is emptied from its back,
// so the offers come out before the shop. When the shop's id is requested again with the flag up,
// the flag is cleared and the shop gets its turn. Registry, queue and scene name are global state,
// so each test resets them before and after.
class ShowBeforeCoinshopTest : public ::testing::Test {
protected:
    // The harness member is already constructed when this runs and still alive in TearDown, so
    // both resets happen with the engine in place.
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    // Returns the global registry itself, so entries added through it are the ones the popup
    // routes see.
    static ShowBeforeCoinshop& Registry() { return G::showBeforeCoinshop; }
    // The queue as it will be shown: its last entry first.
    static std::vector<int> ShownOrder() { return {D::listPopup.rbegin(), D::listPopup.rend()}; }

    // The player data is in place before the scene loads. The queue is cleared after the load and
    // before the first frame, so that frame has no leftover popup to show.
    void StartLobby() {
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        D::ResetForTest(); // the scene start's own popups are not looked at here
        h.StepFrame();
    }
    static void ShowThroughLobby(int popupID) { PopupManager::Instance()->Showpopup(popupID); }

    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
};

TEST_F(ShowBeforeCoinshopTest, TheRegistryKeepsOneEntryPerIdWithItsFirstType) {
    ShowBeforeCoinshop& registry = Registry();
    EXPECT_FALSE(registry.IsBeforePopupExist());
    registry.AddPopup(D::POPUP_EVENT_SALE, Type::LOBBY_ONLY);
    registry.AddPopup(D::POPUP_OPTIMOVE_TARGETING, Type::ALL);
    // A second registration of the same id is ignored: the size stays 2 and the type stays
    // LOBBY_ONLY.
    registry.AddPopup(D::POPUP_EVENT_SALE, Type::INGAME_ONLY);
    ASSERT_EQ(registry.listPopupID.size(), 2u);
    EXPECT_EQ(registry.listPopupID[0].popupID, D::POPUP_EVENT_SALE);
    EXPECT_EQ(registry.listPopupID[0].type, Type::LOBBY_ONLY);
    EXPECT_TRUE(registry.IsExist(D::POPUP_OPTIMOVE_TARGETING));

    registry.RemovePopup(D::POPUP_EVENT_SALE);
    registry.RemovePopup(D::POPUP_EVENT_SALE); // nothing left to remove
    EXPECT_FALSE(registry.IsExist(D::POPUP_EVENT_SALE));
    // One offer is left, so the registry still counts as filled. It turns empty only with the last
    // removal.
    EXPECT_TRUE(registry.IsBeforePopupExist());
    registry.RemovePopup(D::POPUP_OPTIMOVE_TARGETING);
    EXPECT_FALSE(registry.IsBeforePopupExist());
}

TEST_F(ShowBeforeCoinshopTest, InTheLobbyTheOffersShowLastRegisteredFirstThenTheShop) {
    StartLobby();
    reachability->SetOnline(true);
    Registry().AddPopup(D::POPUP_EVENT_SALE, Type::LOBBY_ONLY);
    Registry().AddPopup(D::POPUP_OPTIMOVE_TARGETING, Type::ALL);

    ShowThroughLobby(D::POPUP_COINSHOP);
    // The shop goes in first and the offers follow in the order they were registered. Taken from
    // the back, the targeted offer comes first, then the event sale, then the shop.
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_COINSHOP, D::POPUP_EVENT_SALE, D::POPUP_OPTIMOVE_TARGETING}));
    EXPECT_EQ(D::POPUP_STATE(), 0) << "no shop yet";
    EXPECT_TRUE(Registry().IsBeforePopupsPushed());
    EXPECT_EQ(G::specialPkgWhere, G::eSpecialPkgWhere::COIN_STORE);

    // The two offers are handed out first; then 3 comes back and the shop opens.
    EXPECT_EQ(D::GetNextPopup(), D::POPUP_OPTIMOVE_TARGETING);
    EXPECT_EQ(D::GetNextPopup(), D::POPUP_EVENT_SALE);
    ASSERT_EQ(D::GetNextPopup(), D::POPUP_COINSHOP);
    // GetNextPopup only hands out the id, so the test passes it on itself. With the flag up this
    // request opens the shop and does not queue the offers a second time, although both are still
    // registered.
    ShowThroughLobby(D::POPUP_COINSHOP);
    EXPECT_FALSE(Registry().IsBeforePopupsPushed());
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COINSHOP);
    EXPECT_TRUE(CoinShopPopup::Instance()->IsOpen()) << "the legacy shop answers while new_coin_shop is 0";
}

TEST_F(ShowBeforeCoinshopTest, TheShopOpensAtOnceWithoutOffersOrAfterALostRequest) {
    StartLobby();
    reachability->SetOnline(true);

    ShowThroughLobby(D::POPUP_COINSHOP);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COINSHOP) << "no offer registered";
    // Time passes before and after the close so that the popup state is back at 0. The second half
    // of the test needs that starting point.
    h.RunSeconds(1.0);
    CoinShopPopup::Instance()->Close();
    h.RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), 0);

    // The queued 3 is lost (the queue cleared): the flag stays set and the next request skips
    // the offers once.
    Registry().AddPopup(D::POPUP_OPTIMOVE_TARGETING, Type::ALL);
    ShowThroughLobby(D::POPUP_COINSHOP);
    ASSERT_TRUE(Registry().IsBeforePopupsPushed());
    D::ResetForTest();
    ShowThroughLobby(D::POPUP_COINSHOP);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COINSHOP);
    // The offer is still registered but was not queued. The flag is down again, so the skip holds
    // for this one request.
    EXPECT_TRUE(D::listPopup.empty());
    EXPECT_FALSE(Registry().IsBeforePopupsPushed());
}

TEST_F(ShowBeforeCoinshopTest, AnOfferAlreadyQueuedKeepsItsPlaceUnderTheShop) {
    StartLobby();
    reachability->SetOnline(true);
    D::Add(D::POPUP_OPTIMOVE_TARGETING);
    D::Add(D::POPUP_LEVELINFO);
    Registry().AddPopup(D::POPUP_OPTIMOVE_TARGETING, Type::ALL);

    ShowThroughLobby(D::POPUP_COINSHOP);
    // The offer was already at the bottom of the queue, so it is neither added again nor moved.
    // Only the shop is pushed on top, and here it shows before its offer.
    EXPECT_EQ(ShownOrder(), (std::vector<int>{D::POPUP_COINSHOP, D::POPUP_LEVELINFO, D::POPUP_OPTIMOVE_TARGETING}));
}

TEST_F(ShowBeforeCoinshopTest, OfflineTheConnectionPopupShowsAndTheRegistryIsUntouched) {
    StartLobby();
    reachability->SetOnline(false);
    Registry().AddPopup(D::POPUP_EVENT_SALE, Type::LOBBY_ONLY);

    ShowThroughLobby(D::POPUP_COINSHOP);
    // Being offline is dealt with before the offers: nothing is queued and the flag stays down, so
    // a later request online starts afresh.
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_CONNECTION);
    EXPECT_TRUE(D::listPopup.empty());
    EXPECT_FALSE(Registry().IsBeforePopupsPushed());
}

TEST_F(ShowBeforeCoinshopTest, InALevelTheLobbyOnlyOffersAreLeftOut) {
    reachability->SetOnline(true);
    // No scene is loaded in this test, so the current scene is set by hand.
    G::CURRENT_SCENE = G::INGAME_SCENE;
    auto* session = engine::GameObject::Create("IngameStateManager")->AddComponent<IngameStateManager>();
    // The session is disabled and driven only by direct calls to ShowQueuedPopup.
    session->setEnabled(false);

    // Offers are listed in the order they are registered; queued is the expected list with its
    // bottom entry first.
    struct Case {
        const char* name;
        std::vector<std::pair<int, Type>> offers;
        std::vector<int> queued;
    };
    // In the second case no offer suits a level, yet the shop is still queued and the flag raised,
    // so even then the shop opens only on the second request.
    const Case cases[] = {
        {"event sale and targeted offer",
         {{D::POPUP_EVENT_SALE, Type::LOBBY_ONLY}, {D::POPUP_OPTIMOVE_TARGETING, Type::ALL}},
         {D::POPUP_COINSHOP, D::POPUP_OPTIMOVE_TARGETING}},
        {"only the event sale", {{D::POPUP_EVENT_SALE, Type::LOBBY_ONLY}}, {D::POPUP_COINSHOP}},
        {"a level-only offer",
         {{D::POPUP_OPTIMOVE_TARGETING, Type::INGAME_ONLY}},
         {D::POPUP_COINSHOP, D::POPUP_OPTIMOVE_TARGETING}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D::ResetForTest();
        // A fresh registry drops the last case's offers together with its flag.
        Registry() = ShowBeforeCoinshop{};
        for (const auto& [id, type] : c.offers) Registry().AddPopup(id, type);
        session->ShowQueuedPopup(D::POPUP_COINSHOP);
        EXPECT_EQ(D::listPopup, c.queued);
        EXPECT_TRUE(Registry().IsBeforePopupsPushed());
        // 3 back from the queue: the flag clears and the shop's turn comes.
        D::ResetForTest();
        // Starts with an empty queue, so the empty list afterwards shows that the offers were not
        // pushed again.
        session->ShowQueuedPopup(D::POPUP_COINSHOP);
        EXPECT_FALSE(Registry().IsBeforePopupsPushed());
        EXPECT_TRUE(D::listPopup.empty());
    }
}

} // namespace
