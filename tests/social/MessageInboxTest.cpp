// The inbox (popup 10) in both scenes over the double and the scripted social SDK: taking a
// life, answering a request, dismissing, the row limit, rows that dismiss only, the panels,
// and the privacy notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeManager.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "social/InGameMessagePopup.h"
#include "social/MessageItem.h"
#include "social/MessagePopup.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using namespace std::chrono_literals;
using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;
using SdkResult = platform::SocialNetwork::Result;

// Fills a server double's inbox, opens the lobby popup or its play-scene twin, presses row
// buttons, and compares the network's message list, the receipts the server took, the app requests
// the SDK was given and the popup queue. A test first loads a scene, since the popups need its
// registered root, then sets the inbox, since the rows come from the fetch that an opening starts.
// Replies and slides take frames, so the tests pump before reading results. Lives, queue and
// records carry over between the cases of one test, and the loops reset what they depend on.
class MessageInboxTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // Without retries a failed receipt is a single request, which lets the tests expect
        // exactly one message_receipt even when the transport fails.
        network->retry = 0;
        D::ResetForTest();
        // The account must exist on the server double before its id is stored as this device's
        // own, because the inbox is fetched for that account.
        id = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(id);
        // A returning device: the first run's session timer would post its counts between the cases.
        LocalDataManager::Instance()->SetAppEventFirstLaunchFunnel();
        GameDataManager::Instance()->gameDataContainer.emplace();
        social = FacebookManager::Instance();
        // One frame passes before the login state is written, so the manager's first frame comes
        // before the values the tests rely on.
        h.StepFrame();
        sdk->loggedIn = true;
        social->isFBLogin = true;
        // The default is a logged-in player with the friends permission. The panels test takes
        // away the permission first and the login second.
        social->Permission_User_Friends = true;
        lives = LifeManager::Instance();
        // Records the address instead of opening a browser and reports success. The lambda holds
        // this fixture's pointer, so TearDown has to remove it before the fixture goes.
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        D::ResetForTest();
        ServerTest::TearDown();
    }

    // Builds the least a popup needs: a canvas, a hidden blocker and a popup root registered under
    // the scene's id. It may be called again within a test to change scene, after which popups and
    // rows must be looked up anew.
    void LoadScene(int sceneID) {
        G::CURRENT_SCENE = sceneID;
        // No popup pump: the tests read what the inbox queues.
        h.LoadScene("Scene" + std::to_string(sceneID), [sceneID](engine::Scene&) {
            engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            blocker->AddComponent<engine::Image>();
            blocker->SetActive(false);
            PopupSceneRegistry::Register(sceneID, engine::GameObject::CreateUI("Popups", canvas), blocker);
        });
        h.StepFrame();
    }

    // Opens the scene's twin and waits for the fetch to fill it: the server having the fetch is not enough,
    // the rows of an earlier opening stay until its reply has been read.
    template <class T>
    T* Open(std::size_t rows) {
        T* popup = T::Instance();
        EXPECT_NE(popup, nullptr);
        if (!popup) return nullptr;
        // Taken before ShowPopup, because the wait below looks for a change: if one fetch was
        // recorded earlier, it holds out for the second.
        const int before = Fetches();
        // A copy of the references, not of the rows: get() turns null once a row object is
        // destroyed, which is how the wait knows that the old rows have been replaced.
        const std::vector<engine::Ref<engine::GameObject>> earlier = popup->listObj;
        popup->ShowPopup();
        EXPECT_TRUE(PumpUntil([&] {
            const bool earlierGone =
                std::none_of(earlier.begin(), earlier.end(), [](const auto& row) { return row.get(); });
            // An empty list would match rows == 0 before the reply was read, so for zero rows the
            // wait also needs the "no message" text to be showing.
            return !popup->isTween && Fetches() > before && earlierGone && popup->listObj.size() == rows &&
                   (rows > 0 || engine::ActiveSelf(popup->NoMessageText));
        }));
        return popup;
    }
    // Counts within the server's current record, so ClearRecord starts the count again from zero.
    int Sent(const std::string& cmd) const {
        const auto names = server.CommandNames();
        return static_cast<int>(std::count(names.begin(), names.end(), cmd));
    }
    int Fetches() const { return Sent("message_get"); }
    template <class T>
    MessageItem* Row(T* popup, std::size_t index) {
        // Gives null for a missing popup, an index past the end or a destroyed row, so a test can
        // check one pointer. Rows are rebuilt after a slide, so call this again instead of keeping
        // an earlier result.
        if (!popup || index >= popup->listObj.size()) return nullptr;
        engine::GameObject* object = popup->listObj[index].get();
        return object ? object->GetComponent<MessageItem>() : nullptr;
    }
    // Reads the network's list in its order, not the rows on screen; the two can differ while a
    // row is still sliding out.
    std::vector<int> Mids() const {
        std::vector<int> mids;
        for (const MessageInfo_Json& m : *network->messageList()) mids.push_back(m.mid);
        return mids;
    }
    // Lets answered rows slide out.
    void Settle() { PumpFrames(45); }

    std::string id;
    FacebookManager* social = nullptr;
    LifeManager* lives = nullptr;
    std::vector<std::string> opened;
    // As a member it is constructed before SetUp runs, so the scripted SDK is there when SetUp
    // first asks for the FacebookManager, and it outlives TearDown.
    testing_support::ScopedSocialNetwork sdk;
};

TEST_F(MessageInboxTest, TakingAGivenLifeByLivesAndReceipt) {
    struct Case {
        const char* name;
        int life;
        int freeLife;
        bool receiptOk;
        int lifeAfter;
        bool sent;       // the receipt and the thank-you dialog
        bool rowGone;
    };
    // A life is taken when there are fewer than 5 and they are not unlimited. With 4 lives a
    // served receipt gives 4 + 1 = 5, a failed one leaves 4 and the row. The refused cases run
    // with both receipt outcomes, to show that the refusal comes before the server is asked.
    const Case cases[] = {
        {"4 lives, receipt ok", 4, 0, true, 5, true, true},
        {"4 lives, receipt failed", 4, 0, false, 4, true, false},
        {"5 lives", 5, 0, true, 5, false, false},
        {"5 lives, receipt would fail", 5, 0, false, 5, false, false},
        {"unlimited", 2, 1, true, 2, false, false},
        {"unlimited, receipt would fail", 2, 1, false, 2, false, false},
    };
    LoadScene(G::LOBBY_SCENE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queue, server record and app requests are emptied for each case, so the counts of 1 and
        // 0 below belong to this case alone.
        D::ResetForTest();
        server.ClearRecord();
        sdk->appRequests.clear();
        // Message 31 is the life to take. Message 32 stays behind so that the inbox is not closed
        // by its last row leaving.
        server.SetInbox({GameServerDouble::InboxMessage(31, 1, "1031", "Ann"),
                         GameServerDouble::InboxMessage(32, 2, "1032", "Bo")});
        // The flag is set in both directions, since the setting of the case before would otherwise
        // still hold.
        server.FailTransport("message_receipt", !c.receiptOk);
        lives->life = c.life;
        lives->isFreeLife = c.freeLife;
        MessagePopup* inbox = Open<MessagePopup>(2);
        ASSERT_NE(inbox, nullptr);
        MessageItem* row = Row(inbox, 0);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->messageType, 1);
        row->OnPressMessageButton();
        if (c.sent) {
            EXPECT_TRUE(row->IsSendPending());
            EXPECT_FALSE(row->BasicBtnReceive->interactable) << "the send button waits for the reply";
            EXPECT_EQ(lives->life, c.life) << "nothing is added before the server has taken the message";
            // The two outcomes need different signs: success shows in the lives, while a failure
            // changes nothing but the pending mark. On success the row is not read again, as it
            // may already have been destroyed.
            ASSERT_TRUE(PumpUntil([&] { return c.receiptOk ? lives->life != c.life : !row->IsSendPending(); }));
            Settle();
            // The thank-you request goes out once whether or not the receipt arrives. Sent counts
            // the attempt, while Receipts lists what the server took, so a failed case has 1
            // attempt and no receipt.
            ASSERT_EQ(sdk->appRequests.size(), 1u);
            EXPECT_EQ(sdk->appRequests[0].recipients, std::vector<std::string>{"1031"});
            EXPECT_EQ(Sent("message_receipt"), 1);
            EXPECT_EQ(server.Receipts(), c.receiptOk ? std::vector<int>{31} : std::vector<int>{});
            EXPECT_TRUE(D::listPopup.empty());
            EXPECT_TRUE(inbox->IsOpen());
        } else {
            // A refusal starts no request that could be waited for, so frames are pumped to give
            // an unwanted one time to show up.
            Settle();
            EXPECT_EQ(Sent("message_receipt"), 0);
            EXPECT_TRUE(sdk->appRequests.empty());
            EXPECT_FALSE(inbox->IsOpen());
            EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_MESSAGE, D::POPUP_FULLLIFE}))
                << "the lives-full popup first, then the inbox again";
        }
        EXPECT_EQ(lives->life, c.lifeAfter);
        EXPECT_EQ(Mids(), (c.rowGone ? std::vector<int>{32} : std::vector<int>{31, 32}));
        // A refused press has already closed the inbox; after a sent one it is still open and must
        // be closed before the next case opens it again.
        if (inbox->IsOpen()) {
            inbox->Close();
            Settle();
        }
        D::listPopup.clear();
        lives->isFreeLife = 0;
    }
    // The last case leaves the failure switched on, so it is switched off after the loop.
    server.FailTransport("message_receipt", false);
}

TEST_F(MessageInboxTest, AFailedReceiptLeavesTheMessageForOneLifeLater) {
    LoadScene(G::LOBBY_SCENE);
    server.SetInbox({GameServerDouble::InboxMessage(35, 1, "1035", "Ann"),
                     GameServerDouble::InboxMessage(36, 2, "1036", "Bo")});
    // Three lives leave room for two more, so the failed receipt is the sole reason the first
    // attempt adds nothing. The second attempt then gives 3 + 1 = 4.
    lives->life = 3;
    server.FailTransport("message_receipt");
    MessagePopup* inbox = Open<MessagePopup>(2);
    MessageItem* row = Row(inbox, 0);
    ASSERT_NE(row, nullptr);
    row->OnPressMessageButton();
    ASSERT_TRUE(PumpUntil([&] { return !row->IsSendPending(); }));
    EXPECT_EQ(lives->life, 3);
    // Reopening fetches the list again, and message 35 is still in it because the server never
    // took its receipt.
    inbox->Close();
    Settle();

    // Taken again after the failure: one life, once.
    server.FailTransport("message_receipt", false);
    inbox = Open<MessagePopup>(2);
    Row(inbox, 0)->OnPressMessageButton();
    // Waits for message 35 to leave the list, which happens after the reply. The failed attempt is
    // not among the receipts, so 35 appears there once.
    ASSERT_TRUE(PumpUntil([&] { return Mids() == std::vector<int>{36}; }));
    Settle();
    EXPECT_EQ(lives->life, 4);
    EXPECT_EQ(server.Receipts(), std::vector<int>{35});
}

TEST_F(MessageInboxTest, ALifeOnItsWayCountsAgainstTheRoomForAnother) {
    LoadScene(G::LOBBY_SCENE);
    server.SetInbox({GameServerDouble::InboxMessage(37, 1, "1037", "Ann"),
                     GameServerDouble::InboxMessage(38, 1, "1038", "Bo")});
    // Room for exactly one life. After the first press, 4 lives plus 1 on its way make 5, so the
    // second press must be treated as a press on full lives.
    lives->life = 4;
    MessagePopup* inbox = Open<MessagePopup>(2);
    ASSERT_NE(inbox, nullptr);
    // Both presses before the first reply: the second would be used up on full lives.
    Row(inbox, 0)->OnPressMessageButton();
    Row(inbox, 1)->OnPressMessageButton();
    ASSERT_TRUE(PumpUntil([&] { return lives->life == 5 && Mids() == std::vector<int>{38}; }));
    Settle();
    // Message 38 was never sent, so it stays in the list and can be taken later. The second press
    // went the way of full lives: both popups are queued.
    EXPECT_EQ(server.Receipts(), std::vector<int>{37});
    EXPECT_EQ(Sent("message_receipt"), 1);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_MESSAGE, D::POPUP_FULLLIFE}));
}

TEST_F(MessageInboxTest, OverlappingReceiptsEachTakeTheirOwnRow) {
    LoadScene(G::LOBBY_SCENE);
    server.SetInbox({GameServerDouble::InboxMessage(91, 1, "1091", "Na"),
                     GameServerDouble::InboxMessage(92, 1, "1092", "Ol"),
                     GameServerDouble::InboxMessage(93, 2, "1093", "Pa")});
    // Two lives leave room for both receipts at once: the second press sees 2 + 1 on its way = 3,
    // still below 5.
    lives->life = 2;
    MessagePopup* inbox = Open<MessagePopup>(3);
    ASSERT_NE(inbox, nullptr);
    Row(inbox, 0)->OnPressMessageButton();
    Row(inbox, 1)->OnPressMessageButton();
    // Waits for both receipts and both lives before looking at the rows, as the replies may end in
    // different frames. Two settles follow, one for each row that slides out.
    ASSERT_TRUE(PumpUntil([&] { return server.Receipts().size() == 2u && lives->life == 4; }));
    Settle();
    Settle();
    EXPECT_EQ(lives->life, 4);
    // A reply has to remove its message by id, not by position. Once 91 is gone the list is 92,
    // 93, and removing index 1 for the second reply would take 93 by mistake.
    EXPECT_EQ(Mids(), std::vector<int>{93}) << "both served messages leave the list";
    ASSERT_EQ(inbox->listObj.size(), 1u);
    EXPECT_EQ(Row(inbox, 0)->message.mid, 93);
    EXPECT_TRUE(inbox->IsOpen());
    inbox->Close();
    Settle();

    // A receipt still on its way when another row's slide rebuilds the rows: the rebuilt row
    // waits for it and cannot be taken a second time.
    server.ClearRecord();
    server.SetInbox({GameServerDouble::InboxMessage(94, 1, "1094", "Qi"),
                     GameServerDouble::InboxMessage(95, 1, "1095", "Ru"),
                     GameServerDouble::InboxMessage(96, 2, "1096", "Sa")});
    // The second half also starts from 2 lives. Both messages are worth one each, so 4 at the end
    // means neither was counted twice.
    lives->life = 2;
    inbox = Open<MessagePopup>(3);
    Row(inbox, 0)->OnPressMessageButton();
    ASSERT_TRUE(PumpUntil([&] { return lives->life == 3; }));
    // The second reply comes late, well after the first row's slide of 30 frames.
    network->timeout = 60.0;
    // Queued after the first reply has arrived, so the delay falls on the receipt for 95. The
    // raised timeout keeps these three seconds from being taken for a failure.
    server.QueueDelay(3000ms);
    Row(inbox, 1)->OnPressMessageButton();
    ASSERT_TRUE(
        PumpUntil([&] { return inbox->listObj.size() == 2u && Row(inbox, 0) && Row(inbox, 0)->message.mid == 95; }));
    // Looked up after the rebuild, because the row object that was pressed may be gone. The new
    // one must get its pending state from the receipt still under way.
    MessageItem* rebuilt = Row(inbox, 0);
    EXPECT_TRUE(rebuilt->IsSendPending());
    EXPECT_FALSE(rebuilt->BasicBtnReceive->interactable);
    // The press must be ignored. If it sent a second receipt, 95 would be listed twice or the
    // lives would pass 4.
    rebuilt->OnPressMessageButton();
    // A longer limit than usual, since the reply is held back for 3000 ms before message 95 can
    // leave the list.
    ASSERT_TRUE(PumpUntil([&] { return Mids() == std::vector<int>{96}; }, 10000ms));
    Settle();
    EXPECT_EQ(lives->life, 4);
    EXPECT_EQ(server.Receipts(), (std::vector<int>{94, 95}));
    ASSERT_EQ(inbox->listObj.size(), 1u);
    EXPECT_EQ(Row(inbox, 0)->message.mid, 96);
}

TEST_F(MessageInboxTest, AnsweredAndCancelledRequestsBothSendTheReceipt) {
    LoadScene(G::LOBBY_SCENE);
    // One answer in which the request was sent and one in which the player cancelled the dialog.
    // Both must end in a receipt, so the message does not come back.
    const SdkResult outcomes[] = {{"", R"({"request":"r1","to":["1041"]})"}, {"", R"({"cancelled":true})"}};
    int mid = 40;
    for (const SdkResult& outcome : outcomes) {
        SCOPED_TRACE(outcome.rawResult);
        // A new id per round, 41 and then 42, so a receipt left from the first round cannot
        // satisfy the second.
        ++mid;
        server.ClearRecord();
        sdk->appRequests.clear();
        server.SetInbox({GameServerDouble::InboxMessage(mid, 2, "1041", "Cy"),
                         GameServerDouble::InboxMessage(99, 2, "1099", "Di")});
        MessagePopup* inbox = Open<MessagePopup>(2);
        MessageItem* row = Row(inbox, 0);
        ASSERT_NE(row, nullptr);
        // The server's type 2 becomes row type 0, while its type 1 stays 1 in the life tests. The
        // order differs too: here the dialog comes first and the receipt follows its result.
        ASSERT_EQ(row->messageType, 0);
        row->OnPressMessageButton();
        EXPECT_TRUE(server.Receipts().empty()) << "the receipt waits for the dialog";
        ASSERT_EQ(sdk->appRequests.size(), 1u);
        EXPECT_EQ(sdk->appRequests[0].recipients, std::vector<std::string>{"1041"});
        // Index 0 is right in both rounds because the requests were cleared at the start of the
        // round. Completing it is what releases the receipt.
        ASSERT_TRUE(sdk->CompleteAppRequest(0, outcome));
        ASSERT_TRUE(PumpUntil([&] { return Mids() == std::vector<int>{99}; }));
        EXPECT_EQ(server.Receipts(), std::vector<int>{mid});
        inbox->Close();
        Settle();
    }
}

TEST_F(MessageInboxTest, ADismissedMessageReturnsWithTheNextFetchAndTheLastRowCloses) {
    LoadScene(G::LOBBY_SCENE);
    server.SetInbox({GameServerDouble::InboxMessage(51, 1, "1051", "Ed"),
                     GameServerDouble::InboxMessage(52, 2, "1052", "Fa")});
    MessagePopup* inbox = Open<MessagePopup>(2);
    // Dismissing takes the message out of the local list alone; the slide then rebuilds the rows,
    // so message 52 moves up to index 0.
    Row(inbox, 0)->OnPressCloseButton();
    Settle();
    EXPECT_EQ(Mids(), std::vector<int>{52});
    ASSERT_EQ(inbox->listObj.size(), 1u);
    EXPECT_EQ(Row(inbox, 0)->message.mid, 52);
    Row(inbox, 0)->OnPressCloseButton();
    Settle();
    EXPECT_FALSE(inbox->IsOpen()) << "the last row closes the inbox";
    EXPECT_TRUE(server.Receipts().empty()) << "a dismissal tells the server nothing";

    // The server still holds both messages because no receipt was sent, so the new fetch brings
    // back 51 and 52.
    Open<MessagePopup>(2);
    EXPECT_EQ(Mids(), (std::vector<int>{51, 52}));
}

TEST_F(MessageInboxTest, TwentyRowObjectsServeTwentyFiveMessages) {
    LoadScene(G::LOBBY_SCENE);
    std::vector<engine::Json> messages;
    for (int mid = 1; mid <= 25; ++mid)
        messages.push_back(GameServerDouble::InboxMessage(mid, 1, "20" + std::to_string(mid), "F" + std::to_string(mid)));
    server.SetInbox(messages);
    // Waits for 20 rows although 25 messages were sent: row objects stop at 20, and the rest are
    // reached by giving an existing object a new index.
    MessagePopup* inbox = Open<MessagePopup>(20);
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(inbox->listObj.size(), 20u);
    EXPECT_FALSE(engine::ActiveSelf(inbox->NoMessageText));
    engine::GameObject* recycled = inbox->listObj.front().get();
    // The index counts messages from zero, so 24 is the 25th, with id 25 and name F25. The same
    // object must come back refilled, not a new one.
    ASSERT_EQ(inbox->GetReplaceObject(recycled, 24), recycled);
    EXPECT_EQ(recycled->GetComponent<MessageItem>()->message.mid, 25);
    EXPECT_EQ(recycled->GetComponent<MessageItem>()->BasicTitle->text, "F25");
    // Index 25 is one past the last message, so there is nothing to fill the row with and the
    // answer is null.
    EXPECT_EQ(inbox->GetReplaceObject(recycled, 25), nullptr);
}

TEST_F(MessageInboxTest, RowsOfOtherKindsOrUnsafeSendersOfferDismissOnly) {
    LoadScene(G::LOBBY_SCENE);
    // Four different reasons to refuse: 61 carries an extra value of 3, 62 has a sender that is a
    // path and not an id, 63 is of type 3, and 64 has an empty sender.
    server.SetInbox({GameServerDouble::InboxMessage(61, 1, "1061", "Gi", 3),
                     GameServerDouble::InboxMessage(62, 1, "../../etc", "Ha"),
                     GameServerDouble::InboxMessage(63, 3, "1063", "Io"),
                     GameServerDouble::InboxMessage(64, 2, "", "Jo")});
    // One life leaves plenty of room, so full lives cannot be the reason that nothing is taken.
    lives->life = 1;
    MessagePopup* inbox = Open<MessagePopup>(4);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        MessageItem* row = Row(inbox, i);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->IsAnswerable());
        EXPECT_FALSE(row->BasicBtnReceive->gameObject()->activeSelf());
        // The button is hidden, but the handler is called directly: it has to refuse by itself and
        // not rely on the button being out of reach.
        row->OnPressMessageButton();
    }
    PumpFrames(20);
    EXPECT_TRUE(server.Receipts().empty());
    EXPECT_TRUE(sdk->appRequests.empty());
    EXPECT_EQ(lives->life, 1);
    // The sender's text must not be used to ask for a picture; the row falls back to the default
    // one.
    EXPECT_EQ(server.PictureRequests("../../etc"), 0);
    EXPECT_FALSE(Row(inbox, 1)->ImageProfile->sprite.empty()) << "the default picture";
    // Dismissing works on such a row too, and the remaining messages keep their order.
    Row(inbox, 1)->OnPressCloseButton();
    Settle();
    EXPECT_EQ(Mids(), (std::vector<int>{61, 63, 64}));
}

TEST_F(MessageInboxTest, PanelsForLoggedOutPlayersAndMissingPermission) {
    LoadScene(G::LOBBY_SCENE);
    server.SetInbox({GameServerDouble::InboxMessage(71, 1, "1071", "Ka")});
    // Message 70 exists only in the local list, while the server holds 71. Seeing 70 therefore
    // means that the list was kept, not fetched again.
    MessageInfo_Json held;
    held.mid = 70;
    *network->messageList() = {held};
    social->Permission_User_Friends = false;
    MessagePopup* inbox = MessagePopup::Instance();
    // Open would wait for a fetch, and here none may happen, so the popup is shown directly and a
    // fixed number of frames is pumped.
    inbox->ShowPopup();
    PumpFrames(40);
    EXPECT_TRUE(engine::ActiveSelf(inbox->goPermission));
    EXPECT_FALSE(engine::ActiveSelf(inbox->GuestLoginObject));
    EXPECT_EQ(Fetches(), 0);
    inbox->Close();
    PumpFrames(40);

    // A logged-out player's lobby inbox empties the run's list; the level's keeps it.
    social->isFBLogin = false;
    inbox->ShowPopup();
    PumpFrames(40);
    EXPECT_TRUE(engine::ActiveSelf(inbox->GuestLoginObject));
    EXPECT_TRUE(network->messageList()->empty());
    inbox->Close();
    PumpFrames(40);

    *network->messageList() = {held};
    // The held message is put back first because the lobby inbox has just emptied the list. The
    // play-scene twin shows the same login panel but must leave message 70 in place.
    LoadScene(G::INGAME_SCENE);
    InGameMessagePopup* level = InGameMessagePopup::Instance();
    level->ShowPopup();
    PumpFrames(40);
    EXPECT_TRUE(engine::ActiveSelf(level->GuestLoginObject));
    EXPECT_EQ(Mids(), std::vector<int>{70});
}

TEST_F(MessageInboxTest, ThePrivacyNoticeByCountryAndAcceptance) {
    struct Case {
        bool lobby;
        bool eu;
        bool accepted;
        bool shown;
    };
    // In the lobby the notice needs an EU player who has not accepted. In a level the country does
    // not matter: the same player elsewhere sees it there but not in the lobby.
    const Case cases[] = {
        {true, true, false, true},    {true, true, true, false},  {true, false, false, false},
        {false, false, false, true},  {false, true, false, true}, {false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lobby ? "lobby" : "level") + (c.eu ? " eu" : " elsewhere") +
                     (c.accepted ? " accepted" : " not accepted"));
        LoadScene(c.lobby ? G::LOBBY_SCENE : G::INGAME_SCENE);
        CoppaGDPRChecker::Instance()->isEU = c.eu;
        if (c.accepted) {
            engine::Prefs::SetInt(CoppaGDPRChecker::SavePPKey, 1);
        } else {
            // The key is removed instead of being set to 0, which is the state of a device that
            // has never stored an acceptance.
            engine::Prefs::DeleteKey(CoppaGDPRChecker::SavePPKey);
        }
        // The two popups are separate types, so the shared checks go through their common base and
        // a reference to the notice strip.
        PopupParts* popup = nullptr;
        engine::Ref<engine::GameObject> strip;
        if (c.lobby) {
            MessagePopup* inbox = Open<MessagePopup>(0);
            popup = inbox;
            strip = inbox->goTopGDPRNotice;
        } else {
            InGameMessagePopup* inbox = Open<InGameMessagePopup>(0);
            popup = inbox;
            strip = inbox->goTopGDPRNotice;
        }
        EXPECT_EQ(engine::ActiveSelf(strip), c.shown);
        if (c.lobby) {
            MessagePopup::Instance()->Close();
        } else {
            InGameMessagePopup::Instance()->Close();
        }
        PumpFrames(40);
        EXPECT_FALSE(popup->IsOpen());
    }
}

TEST_F(MessageInboxTest, ReadingTheNoticeStoresTheAcceptanceOnceAndTheLinkOpensOncePerPress) {
    LoadScene(G::LOBBY_SCENE);
    CoppaGDPRChecker::Instance()->isEU = true;
    engine::Prefs::DeleteKey(CoppaGDPRChecker::SavePPKey);
    MessagePopup* inbox = nullptr;
    // Opens three times and leaves the third open. A listener added again at each opening would
    // answer one press three times, which the single opened page below rules out.
    for (int i = 0; i < 3; ++i) {
        inbox = Open<MessagePopup>(0);
        if (i < 2) {
            inbox->Close();
            PumpFrames(40);
        }
    }
    ASSERT_TRUE(engine::ActiveSelf(inbox->goTopGDPRNotice));
    // Cleared after the openings, so the set_gdpr count below starts with the presses. The button
    // is pressed twice, yet the acceptance may reach the server once.
    server.ClearRecord();
    inbox->btnReadMore->onClick.Invoke();
    inbox->btnReadMore->onClick.Invoke();
    EXPECT_EQ(engine::Prefs::GetInt(CoppaGDPRChecker::SavePPKey, 0), 1);
    EXPECT_FALSE(engine::ActiveSelf(inbox->goTopGDPRNotice));
    EXPECT_TRUE(engine::ActiveSelf(inbox->goGDPRInfo));
    inbox->btnPolicyLink->onClick.Invoke();
    EXPECT_EQ(opened.size(), 1u) << "one page for one press, after three openings";
    inbox->btnGDPRClose->onClick.Invoke();
    EXPECT_FALSE(engine::ActiveSelf(inbox->goGDPRInfo));
    // The acceptance is stored locally at once, but its request needs frames to reach the server,
    // so it is waited for.
    ASSERT_TRUE(PumpUntil([this] {
        const auto names = server.CommandNames();
        return std::count(names.begin(), names.end(), "set_gdpr") == 1;
    }));

    std::vector<std::string> steps;
    // The events are collected over the whole test and not cleared, so the list also shows that
    // three openings and two presses log a single "Opened" step.
    for (const auto& event : sdk->events)
        if (event.name == "GDPR_CONFIRMED_M") steps.push_back(platform::EventValueText(*event.parameters.Find("POPUP_INFO")));
    EXPECT_EQ(steps, (std::vector<std::string>{"Privacy Policy Update Popup Opened",
                                               "Privacy Policy Update Popup URL Clicked",
                                               "Privacy Policy Update Popup URL Closed"}));
}

TEST_F(MessageInboxTest, ThePlaySceneRowsAnswerThePlaySceneTwin) {
    LoadScene(G::INGAME_SCENE);
    server.SetInbox({GameServerDouble::InboxMessage(81, 1, "1081", "La"),
                     GameServerDouble::InboxMessage(82, 1, "1082", "Mo")});
    // Below full lives, so the press takes the life: 3 + 1 = 4. The row has to report to the
    // play-scene popup, whose own list must shrink to one row.
    lives->life = 3;
    InGameMessagePopup* inbox = Open<InGameMessagePopup>(2);
    ASSERT_NE(inbox, nullptr);
    Row(inbox, 0)->OnPressMessageButton();
    ASSERT_TRUE(PumpUntil([this] { return lives->life == 4; }));
    Settle();
    EXPECT_EQ(Mids(), std::vector<int>{82});
    ASSERT_EQ(inbox->listObj.size(), 1u);

    // Offline, a dismissal must not remove anything: the inbox closes, queues itself to return,
    // and message 82 is still in the list.
    reachability->SetOnline(false);
    Row(inbox, 0)->OnPressCloseButton();
    Settle();
    EXPECT_FALSE(inbox->IsOpen());
    // The connection popup is queued over the inbox (the play scene may have shown it already).
    ASSERT_FALSE(D::listPopup.empty());
    EXPECT_EQ(D::listPopup.front(), D::POPUP_MESSAGE);
    // The log line remains even when the queued popup has already been shown and has left the
    // list, so it is checked instead of the list.
    EXPECT_TRUE(engine::Debug::HasLine("[POPUP] Add : 4"));
    EXPECT_EQ(Mids(), std::vector<int>{82});
}

} // namespace
