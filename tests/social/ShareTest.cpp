// Sharing: the desktop share sheet, the share button's results, the share-reward claim and
// its popup, the share-your-result popup, and the share streaks the level ends feed.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/UIControls.h"
#include "events/MetaContentsManager.h"
#include "social/HWShareConditionManager.h"
#include "social/NativeShareManager.h"
#include "social/ShareRewardPopup.h"
#include "social/SocialFixture.h"
#include "social/SuccessSharePopup.h"
#include "social/UIShareButton.h"
#include "support/ScriptedShareSheet.h"

namespace social_tests {
namespace {

using D = POPUP_DEFINE;
using Result = platform::ShareSheet::Result;
using testing_support::GameServerDouble;

// Adds a player at level 40 with 100 coins, a scripted share sheet and a bare popup canvas to the
// social frame. Level 40 lies above the gate of the share streaks, so plays count towards them
// unless a test lowers the level.
class ShareTest : public SocialTest {
protected:
    // The base set-up runs first because it resets the singletons; a record stored before it would
    // be lost.
    void SetUp() override {
        SocialTest::SetUp();
        StartManager();
        UserGameDataContainer record;
        record.userInfo.game_level = 40;
        record.userInfo.coin = 100;
        // The tests read this record back through network->userInfo(), so 40 and 100 are the
        // values they expect wherever a reply must leave the record alone.
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }
    // A canvas with the popup root and blocker for both scenes; no popup is opened on its own.
    void LoadBareScene(int sceneID) {
        // The scene loaded is always the same bare one; only this ID tells the code under test
        // whether it is in the lobby or in a level, so it is set before anything is built.
        GameGlobalData::CURRENT_SCENE = sceneID;
        h.LoadScene("Share", [this](engine::Scene&) {
            canvas = engine::GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
            blocker->SetActive(false);
            engine::GameObject* root = engine::GameObject::CreateUI("Popups", canvas);
            // Both scenes get the same root and blocker, so one canvas serves whichever sceneID
            // the test passes.
            for (int scene : {GameGlobalData::LOBBY_SCENE, GameGlobalData::INGAME_SCENE})
                PopupSceneRegistry::Register(scene, root, blocker);
        });
        h.StepFrame();
    }
    // Creates an account on the server double and makes it the local player. Returns the ID so
    // that a test can look for it in the request.
    std::string Login() {
        const std::string id = server.CreateAccount();
        // The server starts from the same 100 coins as the local record. A later 130 can then only
        // be the 30 coins of a granted claim arriving from the server.
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.coin = 100; });
        LocalDataManager::Instance()->SetHVUID(id);
        return id;
    }
    // The flag is stored as a number: 1 means the reward has been taken, 0 means it can still be
    // claimed.
    void SetRewardReceived(bool received) { network->set_receiveHWShareReward(received ? 1 : 0); }
    // The share funnel's steps so far, in order.
    std::vector<std::string> Steps() const {
        // Other events, and share events without a STEPS parameter, are skipped, so the list can
        // be compared whole with the expected funnel.
        std::vector<std::string> steps;
        for (const auto& event : sdk->events)
            if (event.name == "HARDWARE_SHARE_M")
                if (const auto* step = event.parameters.Find("STEPS"))
                    steps.push_back(platform::EventValueText(*step));
        return steps;
    }
    // Tests set sheet->result before a share to choose the answer, and read sheet->shares for what
    // was handed over. The list grows over the whole test.
    testing_support::ScopedShareSheet sheet;
    // Both pointers stay null until LoadBareScene has run. The scene's objects are only referred
    // to here, not owned.
    engine::GameObject* canvas = nullptr;
    engine::GameObject* blocker = nullptr;
};

// ---- the desktop sheet ----

TEST_F(ShareTest, TheDesktopSheetSavesAPictureAsJpgAndAnswersUnknown) {
    // This test builds the real desktop sheet itself instead of going through the scripted one of
    // the fixture.
    std::unique_ptr<platform::ShareSheet> desktop = platform::ShareSheet::CreateDesktop();
    std::vector<Result> answers;
    // The answers are compared right after the four calls with no frame in between, so each call
    // has to raise its event before it returns.
    desktop->ShareCompleted.Add([&answers](Result r) { answers.push_back(r); });
    engine::RgbaImage picture;
    picture.width = 4;
    picture.height = 2;
    // Four bytes per pixel: 4 x 2 x 4 = 32 bytes, which must match width and height for the
    // encoder.
    picture.pixels.assign(4 * 2 * 4, 200);
    desktop->SharePicture(picture, "", "", "");
    desktop->SharePicture(picture, "", "", "");
    desktop->ShareText("", "", "");
    // The failed share must not leave a file either, which is why the folder below holds two files
    // and not three.
    desktop->SharePicture(engine::RgbaImage{}, "", "", "");   // nothing to encode
    EXPECT_EQ(answers, (std::vector<Result>{Result::Unknown, Result::Unknown, Result::Unknown, Result::Fail}));

    const std::filesystem::path folder = engine::FileSystem::persistentDataPath() / "shares";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 2u) << "two pictures in one second keep two files";
    for (const auto& file : files) {
        EXPECT_EQ(file.extension(), ".jpg");
        engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(file);
        ASSERT_TRUE(bytes);
        // The extension alone would not prove a readable picture, so the file is decoded again.
        // Only the size is compared, since JPEG does not keep exact pixel values.
        const std::optional<engine::RgbaImage> decoded = engine::DecodeImage(bytes.value());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 4);
        EXPECT_EQ(decoded->height, 2);
    }
}

// ---- the share button ----

// Claimable or not x the sheet's answer, and offline: what reaches the host, the funnel's
// completion step, and what is queued (the host again, the reward popup after it).
TEST_F(ShareTest, TheShareButtonResultTable) {
    // One row of the table: the state before the click, then everything the click must leave
    // behind.
    struct Case {
        bool claimable;
        std::optional<Result> sheetAnswer;   // none: offline
        SharingResult toHost;
        bool completedStep;
        std::vector<int> queue;   // the last one shows next
    };
    // The popup the button sits on. It has to be queued again when the reward popup cuts in, so
    // that the player can come back to it.
    const int host = D::POPUP_RANKING;
    // With the reward claimable, Unknown counts as a success, because it is the answer the desktop
    // sheet gives after a normal share. Once the reward is taken, the sheet's answer goes to the
    // host unchanged and nothing is queued. Cancel and Fail never earn the reward.
    const std::vector<Case> cases = {
        {true, Result::Unknown, SharingResult::SuccessWithReward, true, {D::POPUP_SHAREREWARD, host}},
        {true, Result::Success, SharingResult::SuccessWithReward, true, {D::POPUP_SHAREREWARD, host}},
        {true, Result::Cancel, SharingResult::Cancel, false, {}},
        {true, Result::Fail, SharingResult::Fail, false, {}},
        {false, Result::Unknown, SharingResult::Unknown, false, {}},
        {false, Result::Success, SharingResult::Success, false, {}},
        {false, Result::Cancel, SharingResult::Cancel, false, {}},
        {true, std::nullopt, SharingResult::NotwrkNotReachable, false, {D::POPUP_CONNECTION}},
    };
    LoadBareScene(GameGlobalData::LOBBY_SCENE);
    UIShareButton* button = UIShareButton::Build(*canvas, {0.f, 0.f});
    std::vector<SharingResult> results;
    button->SetAfterSharingAction([&results](SharingResult r) { results.push_back(r); });
    for (const Case& c : cases) {
        // Offline rows have no answer and are traced as -1.
        SCOPED_TRACE(testing::Message() << "claimable " << c.claimable << ", answer "
                                        << (c.sheetAnswer ? static_cast<int>(*c.sheetAnswer) : -1));
        SetRewardReceived(!c.claimable);
        reachability->SetOnline(c.sheetAnswer.has_value());
        if (c.sheetAnswer) sheet->result = *c.sheetAnswer;
        // The queue is emptied before the host popup becomes the current one, so nothing queued by
        // the previous row can count in this one.
        D::Clear();
        D::POPUP_STATE(host);
        results.clear();
        sdk->events.clear();
        // The sheet's list is not cleared between rows, so each row compares against the length it
        // started with.
        const std::size_t sharesBefore = sheet->shares.size();

        button->OnClickShareButton();

        // No frame is stepped after the click: the host must hear the result exactly once, before
        // the click returns.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.toHost);
        EXPECT_EQ(D::listPopup, c.queue);
        EXPECT_EQ(sheet->shares.size(), sharesBefore + (c.sheetAnswer ? 1u : 0u));
        const std::vector<std::string> steps = Steps();
        const bool completed = std::count(steps.begin(), steps.end(), "4. Share Completed") == 1;
        EXPECT_EQ(completed, c.completedStep);
        // Offline, the button stops before the funnel's first step, so a click without a
        // connection does not count as a share attempt.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "1. Share Button Click"), c.sheetAnswer ? 1 : 0);
        EXPECT_FALSE(network->isNetWorking) << "the wait display is down again";
    }
    // The offline row comes last and adds no share, so back() is the share of the Cancel row
    // before it.
    ASSERT_FALSE(sheet->shares.empty());
    EXPECT_FALSE(sheet->shares.back().picture);
    EXPECT_EQ(sheet->shares.back().message, "") << "the shares carry no text";
}

TEST_F(ShareTest, TheShareIntroIsNotQueuedAgainAndTheCoinIconFollowsTheReward) {
    LoadBareScene(GameGlobalData::LOBBY_SCENE);
    UIShareButton* button = UIShareButton::Build(*canvas, {0.f, 0.f});
    int results = 0;
    button->SetAfterSharingAction([&results](SharingResult) { ++results; });
    // The intro popup is now the current one in place of an ordinary host. Compared with the
    // table's first rows, the queue holds the reward popup alone.
    D::POPUP_STATE(D::POPUP_SHAREINTRO);
    button->OnClickShareButton();
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_SHAREREWARD}) << "the intro is not brought back";

    // The text moves right once when the coin icon is off, however often it is enabled.
    engine::GameObject* text = button->textShare.get();
    ASSERT_NE(text, nullptr);
    // Has to be read while the coin icon is still on, because this is the position before any
    // shift.
    const float origin = text->transform().rectData().anchoredPosition.x;
    EXPECT_TRUE(engine::ActiveSelf(button->iconCoin));
    SetRewardReceived(true);
    // Enabling the button applies the layout. Two rounds show that the shift is taken from the
    // original position: if it added up, the text would end at origin + 2 x kTextShift.
    for (int i = 0; i < 2; ++i) {
        button->gameObject()->SetActive(false);
        button->gameObject()->SetActive(true);
    }
    EXPECT_FALSE(engine::ActiveSelf(button->iconCoin));
    EXPECT_FLOAT_EQ(text->transform().rectData().anchoredPosition.x, origin + UIShareButton::kTextShift);

    // Without a host callback the result is logged.
    button->SetAfterSharingAction(nullptr);
    button->OnClickShareButton();
    // The earlier click had a callback and logged nothing, so exactly one line is expected.
    EXPECT_EQ(CountLog("afterSharingAction == null"), 1);
}

// ---- the claim ----

TEST_F(ShareTest, ClaimsWithTheirRepliesAndFailures) {
    const std::string id = Login();
    // Two optionals instead of one code, because the same number could come through either
    // callback; an empty one proves that callback did not run.
    struct Outcome {
        std::optional<int> success;
        std::optional<int> fail;
    };
    // Turns the pair of callbacks into a plain return value by pumping frames until one of them
    // has run, so the cases below read in sequence.
    const auto claim = [this] {
        Outcome outcome;
        bool done = false;
        network->ClaimShareReward([&](int s) { outcome.success = s, done = true; },
                                  [&](int s) { outcome.fail = s, done = true; });
        EXPECT_TRUE(PumpUntil([&] { return done; }));
        return outcome;
    };

    // Refused: the record stays, the reward stays claimable.
    server.ScriptShareClaim(false, -5);
    // The server's own refusal code, -5, must reach the caller unchanged, apart from the fixed
    // code used when the request itself fails.
    Outcome refused = claim();
    EXPECT_EQ(refused.fail, -5);
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(network->userInfo()->coin, 100);

    // The request fails: 9999.
    server.FailTransport("set_claim_hwshare");
    // Without retries the first failed attempt is reported to the callback. The setting stays at 0
    // for the rest of the test.
    network->retry = 0;
    Outcome failed = claim();
    EXPECT_EQ(failed.fail, NetworkManager::kClaimRequestFailed);
    // The transport failure lasts until it is lifted, and the claims below need a working
    // connection.
    server.FailTransport("set_claim_hwshare", false);

    // A granted claim whose reply has no user record (no item 1, or one without a result): the
    // record is kept, the claim counts.
    for (const bool userInfoItem : {false, true}) {
        SCOPED_TRACE(userInfoItem ? "item 1 without a result" : "no item 1");
        // The claim itself answers 0, granted; only the user record that should come with it is
        // unusable.
        server.QueueShareClaimWithoutRecord(0, userInfoItem);
        Outcome withoutRecord = claim();
        EXPECT_EQ(withoutRecord.success, 0);
        EXPECT_EQ(network->userInfo()->coin, 100) << "the record was kept";
        EXPECT_EQ(network->userInfo()->game_level, 40);
    }
    EXPECT_EQ(CountLog("no user record in the reply"), 2);

    // Granted with the record: the server's coins arrive.
    server.ScriptShareClaim(true, 0);
    Outcome granted = claim();
    EXPECT_EQ(granted.success, 0);
    // 100 + 30 = 130, taken from the record in the reply and not added up locally.
    EXPECT_EQ(network->userInfo()->coin, 130);
    // The refused claim, the failed request and the two queued replies do not count as granted on
    // the double.
    EXPECT_EQ(server.ShareClaims(), 1);
    // The claim and the request for the user record travel together in one envelope. The record is
    // the second command with ID 1, which is the "item 1" the reply is searched for.
    const auto envelopes = server.Envelopes();
    ASSERT_FALSE(envelopes.empty());
    ASSERT_EQ(envelopes.back().size(), 2u);
    EXPECT_EQ(envelopes.back()[0].cmd, "set_claim_hwshare");
    EXPECT_EQ(envelopes.back()[1].cmd, "user_info");
    EXPECT_EQ(envelopes.back()[1].id, 1);
    EXPECT_EQ(envelopes.back()[0].params.value("hv_uid", ""), id);
}

TEST_F(ShareTest, AClaimWithoutAnAccountSendsNothingAndTheRewardPopupStaysOpen) {
    // "none" is the stored value for a player without an account.
    LocalDataManager::Instance()->SetHVUID("none");
    LoadBareScene(GameGlobalData::INGAME_SCENE);
    ShareRewardPopup* popup = ShareRewardPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    h.RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_SHAREREWARD);
    popup->OnClickClaimButton();
    // A request that must not be sent cannot be waited for, so a fixed run of frames gives it time
    // to show up.
    PumpFrames(30);
    const std::vector<std::string> sent = server.CommandNames();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "set_claim_hwshare"), 0);
    EXPECT_FALSE(network->isNetWorking);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_SHAREREWARD);
    EXPECT_EQ(network->receiveHWShareReward(), 0);
}

TEST_F(ShareTest, TheRewardPopupClaimsOnceAndClosesOnSuccessOrFailure) {
    Login();
    LoadBareScene(GameGlobalData::INGAME_SCENE);
    ShareRewardPopup* popup = ShareRewardPopup::Instance();
    ASSERT_NE(popup, nullptr);

    // Refused: closes, the reward stays claimable.
    server.ScriptShareClaim(false, 2);
    popup->ShowPopup();
    h.RunSeconds(1.0);
    popup->OnClickClaimButton();
    // State 0 means that no popup is open.
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }));
    // Because the refusal leaves the flag at 0, the same popup can claim again in the next step.
    EXPECT_EQ(network->receiveHWShareReward(), 0);
    EXPECT_FALSE(blocker->activeSelf());

    // Granted: received, closed 2 s later; in a level no coins fly.
    server.ScriptShareClaim(true, 0);
    popup->ShowPopup();
    h.RunSeconds(1.0);
    popup->OnClickClaimButton();
    // Waits for the flag and not for the popup to close, since the next check needs the moment
    // between the two.
    ASSERT_TRUE(PumpUntil([this] { return network->receiveHWShareReward() == 1; }));
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_SHAREREWARD) << "the coins get their time";
    // Three seconds cover the two-second delay and leave time for closing.
    h.RunSeconds(3.0);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_EQ(network->userInfo()->coin, 130);

    // Received: the claim button does nothing.
    popup->ShowPopup();
    h.RunSeconds(1.0);
    // Counted by the claim command: on a device's first run the session timer posts its own.
    const auto claims = [this] {
        const std::vector<std::string> names = server.CommandNames();
        return std::count(names.begin(), names.end(), "set_claim_hwshare");
    };
    // The commands of the two earlier claims are still recorded, so the count is compared with
    // this starting value and not with zero.
    const auto claimsBefore = claims();
    popup->OnClickClaimButton();
    PumpFrames(10);
    EXPECT_EQ(claims(), claimsBefore);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_SHAREREWARD);
}

// ---- the share-your-result popup ----

TEST_F(ShareTest, TheResultPopupShowsItsKindAndSharesThePicture) {
    LoadBareScene(GameGlobalData::INGAME_SCENE);
    SuccessSharePopup* popup = SuccessSharePopup::Instance();
    ASSERT_NE(popup, nullptr);
    int closed = 0;
    // Kind 1 after 4 tries. Kinds count from 0 and the pictures from 1, so kind 1 shows picture 2,
    // and the 4 goes into the text.
    popup->ShowPopup(1, 4, [&closed] { ++closed; });
    h.RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_SUCCESS_SHARE);
    UIShareSuccessPopup* view = popup->ui.get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->img->sprite, "img_ShareSuccess_2");
    EXPECT_EQ(view->txtDesc->text, "Cleared after 4 tries! Share your win.");
    EXPECT_FLOAT_EQ(view->txtDesc->lineSpacing, 0.75f);
    EXPECT_EQ(Steps(), std::vector<std::string>{"0-8. Continuous Failure Popup Opened"});

    // Cancelled in the sheet: stays open. The picture went, without text.
    sheet->result = Result::Cancel;
    // Goes through the button's own event and not a direct call, so the wiring of the view is
    // tested as well.
    view->btnShare->onClick.Invoke();
    ASSERT_EQ(sheet->shares.size(), 1u);
    EXPECT_TRUE(sheet->shares[0].picture);
    EXPECT_EQ(sheet->shares[0].width, 480);
    EXPECT_EQ(sheet->shares[0].subject, "");
    // A second of frames gives the popup the chance to close wrongly; checking at once would prove
    // little.
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_SUCCESS_SHARE);
    EXPECT_EQ(closed, 0);

    // The desktop's answer (Unknown) closes it and goes on.
    sheet->result = Result::Unknown;
    view->btnShare->onClick.Invoke();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_EQ(closed, 1);
    // Both shares log a click, but only the second logs a completion, because the first was
    // cancelled.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"0-8. Continuous Failure Popup Opened", "1. Share Button Click",
                                                 "1. Share Button Click", "4. Share Completed"}));
    EXPECT_EQ(network->receiveHWShareReward(), 0) << "it never grants the reward";
    EXPECT_TRUE(D::listPopup.empty()) << "nor queues the reward popup";
}

TEST_F(ShareTest, TheResultPopupOfflineAndItsCloseButton) {
    LoadBareScene(GameGlobalData::INGAME_SCENE);
    SuccessSharePopup* popup = SuccessSharePopup::Instance();
    ASSERT_NE(popup, nullptr);
    int closed = 0;
    popup->ShowPopup(7, 3, [&closed] { ++closed; });   // an unknown kind shows as kind 0
    h.RunSeconds(1.0);
    EXPECT_EQ(popup->ui->img->sprite, "img_ShareSuccess_1");
    reachability->SetOnline(false);
    popup->ui->btnShare->onClick.Invoke();
    // Read straight after the click, before the popup has had any frames to close.
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    h.RunSeconds(1.0);
    // Offline the popup closes and runs its callback, so the game goes on even though nothing was
    // shared.
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(sheet->shares.empty());

    reachability->SetOnline(true);
    // Removes the connection popup queued by the offline click, so the next popup starts from an
    // empty queue.
    D::Clear();
    popup->ShowPopup(2, 0, [&closed] { ++closed; });
    h.RunSeconds(1.0);
    // The picture missing from the package: the popup stays, the wait display is down.
    engine::Resources::SetRoot(h.dataDir());
    popup->ui->btnShare->onClick.Invoke();
    // The changed root lasts only for the click, so the rest of the test finds its resources
    // again.
    engine::Resources::SetRoot({});
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_SUCCESS_SHARE);
    EXPECT_FALSE(network->isNetWorking);
    EXPECT_TRUE(sheet->shares.empty());
    popup->ui->btnClose->onClick.Invoke();
    h.RunSeconds(1.0);
    // One call from the offline share and one from the close button. The missing picture must not
    // have added a third.
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(Steps().back(), "3. Close Button Click");
}

// ---- the streaks ----

class ShareStreakTest : public ShareTest {
protected:
    // Returns a reference, so a test can also assign a new manager through it to start with clean
    // streaks.
    HWShareConditionManager& Share() { return MetaContentsManager::Instance()->hwShareManager; }
    void SetLevel(int level) { network->userInfo()->game_level = level; }
    // A play of the frontier level (the player's level reached) through the level-end report.
    void Play(bool cleared, int movesLeft = 5) {
        // Read anew for each play, so the play stays at the frontier even when an earlier clear
        // has moved the level.
        const int level = network->userInfo()->game_level;
        GameGlobalData::NowPlayLevel = level;
        // A clear with movesLeft 0 counts as a last-move clear; the default of 5 keeps that kind
        // out of tests about the other streaks.
        network->GameResult(cleared, 1000, level, movesLeft, 0, 0, 0, 0, 0, 0, 0);
    }
    // What the clear popup would offer now: kind and count, or -1.
    std::pair<int, int> Offer() {
        // Kind 0 is a success streak, 1 a clear after failures and 2 a last-move clear. -1 can
        // therefore never be mistaken for a kind.
        const auto offer = Share().ChooseShareKind(HWShareConditionManager::LevelKind::Normal);
        return offer ? std::make_pair(static_cast<int>(offer->kind), offer->count) : std::make_pair(-1, 0);
    }
    // Clear and ask, as the clear popup does when it closes.
    std::pair<int, int> ClearAndAsk(int movesLeft = 5) {
        // The play has to be reported first, because the offer is chosen from the counters it
        // leaves behind.
        Play(true, movesLeft);
        return Offer();
    }
};

TEST_F(ShareStreakTest, SuccessStreaksOfferAtEveryMultipleOfTheTarget) {
    LocalDataManager::Instance()->SetHVUID("none");   // the reports queue offline
    std::vector<std::pair<int, int>> offers;
    // With a target of 3, the third and sixth clears make an offer. The second one carries 6,
    // which shows that an offer does not restart the count.
    for (int i = 0; i < 6; ++i) offers.push_back(ClearAndAsk());
    const std::pair<int, int> none{-1, 0};
    EXPECT_EQ(offers, (std::vector<std::pair<int, int>>{none, none, {0, 3}, none, none, {0, 6}}));
}

TEST_F(ShareStreakTest, TheStreakTable) {
    LocalDataManager::Instance()->SetHVUID("none");
    const std::pair<int, int> none{-1, 0};
    // failAfter is the failure count left once the final clear has been asked about; it is 0 in
    // each row because a clear ends the run of failures.
    struct Case {
        const char* name;
        int level;
        std::vector<bool> before;   // plays before the asked clear (true: cleared)
        int lastMoves;
        std::pair<int, int> offer;
        int failAfter;
    };
    // The rows also fix the order when two kinds apply: failures win over a last-move clear,
    // giving {1, 3}, and a last-move clear wins over a success streak, giving {2, 3}. A last-move
    // clear alone carries the count 0, although one level was cleared.
    const std::vector<Case> cases = {
        {"below the gate", 30, {true, true}, 0, none, 0},
        {"three failures then a clear", 40, {false, false, false}, 5, {1, 3}, 0},
        {"two failures then a clear", 40, {false, false}, 5, none, 0},
        {"a last-move clear completing three", 40, {true, true}, 0, {2, 3}, 0},
        {"three failures then a last-move clear", 40, {false, false, false}, 0, {1, 3}, 0},
        {"a last-move clear alone", 40, {}, 0, {2, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row, as the clears of one row would otherwise lengthen the streak
        // of the next.
        Share() = HWShareConditionManager();
        SetLevel(c.level);
        for (bool cleared : c.before) Play(cleared);
        EXPECT_EQ(ClearAndAsk(c.lastMoves), c.offer);
        EXPECT_EQ(Share().NormalFail().Count(), c.failAfter);
        // The gate level itself still counts as below: streaks start at the level after it.
        if (c.level <= GameGlobalData::share_function_popup_level) {
            EXPECT_EQ(Share().NormalSuccess().Count(), 0) << "no streak below the gate";
            EXPECT_FALSE(Share().IsNoMoreMoveClear());
        }
    }
}

TEST_F(ShareStreakTest, OptionsSwitchOffersAndTargets) {
    LocalDataManager::Instance()->SetHVUID("none");
    // Off: the counters still move, nothing is offered.
    Share().SetActivated(false);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ClearAndAsk().first, -1);
    // The three clears made while switched off are kept, so switching on continues from 3 and not
    // from 0.
    EXPECT_EQ(Share().NormalSuccess().Count(), 3);

    // A success target of 0: the success kind never comes.
    Share().SetActivated(true);
    Share().ChangeSuccessConditionCount(0);
    // Only kind 0 is ruled out. A target of 0 has no multiples to reach, so it has to switch the
    // kind off and not match each clear.
    for (int i = 0; i < 6; ++i) EXPECT_NE(ClearAndAsk().first, 0);

    // Replays below the frontier leave the streaks alone but set the last-move flag.
    Share().ChangeSuccessConditionCount(3);
    // Taken from the counter itself, so the check does not depend on how the clears above were
    // counted.
    const int before = Share().NormalSuccess().Count();
    GameGlobalData::NowPlayLevel = 12;
    // Level 12 lies below the player's level, and the fourth argument, 0 moves left, makes it a
    // last-move clear.
    network->GameResult(true, 1000, 12, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Share().NormalSuccess().Count(), before);
    EXPECT_TRUE(Share().IsNoMoreMoveClear());
    network->GameResult(false, 1000, 12, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Share().NormalSuccess().Count(), before) << "a failed replay resets nothing";
}

} // namespace
} // namespace social_tests
