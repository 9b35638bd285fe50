// Cross promotion headless: our game server's shipped options show no lobby icon and no studio
// popup, whatever the promotion service lists; with the double's options, the promotion list from a loopback service (JSON and XML
// "BANNER" replies), its pictures, the lobby icon and popup 42 with its impression log and
// analytics steps, the store link's check, no host at all, and the studio popup 95 with its
// stored picture, its steps and its store button without network.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/ServerPicture.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Settings.h"
#include "engine/image/ImageCodec.h"
#include "events/CrossPromotionManager.h"
#include "events/CrossPromotionPopup.h"
#include "lobby/Lobby.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"
#include "support/LoopbackServer.h"
#include "support/SceneRun.h"
#include "support/TestPictures.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::Received;
using testing_support::Reply;

// Runs cross promotion against a loopback promotion service, with a game server supplying the
// options that switch the icon and the studio popup on. A test usually sets the host, the served
// list and the options first, then enters the lobby, since entering is what starts the requests.
// The manager keeps the fetched list and pictures, and the lobby button and both popups read them
// from there. Results are checked on three records: requests received by the service, addresses
// handed to the launcher, and analytics steps.
engine::Json Option(const char* id, const char* value) {
    return {{"oid", 1}, {"option_id", id}, {"option_value", value}};
}

// The base fixture is a parameter, so the same promotion service and helpers work with either game
// server. Because the base depends on the template argument, its members have to be reached
// through "this->".
template <class Run>
class CrossPromotionRun : public Run {
protected:
    void SetUp() override {
        Run::SetUp();
        // The server must be listening before its address is asked for. A fatal failure here also
        // keeps the test body from running.
        ASSERT_TRUE(promo.Start());
        promo.On("GET", "/icon.png", Reply::Bytes(testing_support::SolidPng(8, 8), "image/png"));
        promo.On("GET", "/banner.png", Reply::Bytes(testing_support::SolidPng(16, 16), "image/png"));
        // Store links are recorded here in place of being opened. The captured fixture must
        // outlive the launcher, so TearDown clears it first.
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        Run::TearDown();
    }

    // The store address is a parameter so a test can serve an unacceptable one. The id is a number
    // here, while the manager and the log carry it as the text "41".
    void ServeJsonList(const std::string& storeUrl) {
        const engine::Json list = engine::Json::array({{{"destination_app", "VUK2"},
                                                        {"store_url", storeUrl},
                                                        {"icon_url", promo.Url("/icon.png")},
                                                        {"image_url", promo.Url("/banner.png")},
                                                        {"id", 41}}});
        promo.On("GET", std::string(CrossPromotionManager::kListPath), Reply::Json(engine::DumpJson(list)));
    }
    // Closes what the lobby's start put up (the share intro above level 35) with the back key.
    bool Idle() {
        // At most five rounds: wait for quiet, press back, let a second pass. False means that
        // something still stood open after the last press.
        for (int tries = 0; tries < 5; ++tries) {
            if (this->PumpUntil([] { return D::GetNowPopupState() == 0 && D::IsEmpty(); }, 3.0)) return true;
            this->h.PressBack();
            this->PumpUntil([] { return false; }, 1.0);
        }
        return false;
    }
    // Dereferences without a check, so it may be used only once the manager exists; PicturesIn
    // does its own null test.
    static CrossPromotionManager& Manager() { return *CrossPromotionManager::Instance(); }
    bool PicturesIn() {
        return this->PumpUntil([] {
            const CrossPromotionManager* m = CrossPromotionManager::Instance();
            // Both pictures are needed, since they arrive by separate requests: the small one is
            // for the lobby button, the large one for the popup.
            return m && !m->CM_SmallIcon.empty() && !m->CM_LageIconIcon.empty();
        }, 10.0);
    }
    // Matches the path exactly and keeps the order of arrival, which lets tests index the log
    // requests as a sequence.
    std::vector<Received> Requests(const std::string& path) const {
        std::vector<Received> found;
        for (const Received& r : promo.Requests())
            if (r.path == path) found.push_back(r);
        return found;
    }
    bool Logged(std::size_t count) {
        // Waits for at least this many, so a surplus request does not fail here; tests that care
        // check the entries or the exact size themselves.
        return this->PumpUntil([&] { return Requests(std::string(CrossPromotionManager::kLogPath)).size() >= count; }, 5.0);
    }

    // The "STEP" of every event of that promotion popup so far, in order.
    std::vector<std::string> Steps(const std::string& event) const {
        std::vector<std::string> steps;
        for (const auto& logged : this->sdk->events)
            if (logged.name == event) {
                const platform::EventValue* step = logged.parameters.Find("STEP");
                // An event without the parameter still adds an entry, "?", so it shows up as a
                // mismatch instead of vanishing from the list.
                steps.push_back(step ? platform::EventValueText(*step) : std::string("?"));
            }
        return steps;
    }

    testing_support::LoopbackServer promo;
    std::vector<std::string> opened;
};

// The two fixtures differ in the game server behind them: this one takes the options as shipped,
// the other uses a double whose options each test can set.
class CrossPromotionRunTest : public CrossPromotionRun<testing_support::GameServerRunTest> {};
class CrossPromotionRunFaultTest : public CrossPromotionRun<testing_support::SceneRunTest> {};

TEST_F(CrossPromotionRunTest, TheShippedOptionsShowNoLobbyIconAndNoStudioPopup) {
    engine::Settings::Set(CrossPromotionManager::kHostSetting, promo.Url(""));
    ServeJsonList("https://store.example.com/app/vuk2");
    ASSERT_TRUE(EnterLobbyAs(60));
    ASSERT_TRUE(CloseUntilQuiet());
    // The service's list may come in; without "is_on_crosspromotion" the lobby shows no icon.
    ASSERT_TRUE(PicturesIn());
    EXPECT_EQ(G::isShowCrossPromotion, 0);
    // Run again by hand, because the pictures may have come in after the lobby's own start had
    // already read them.
    Lobby::Existing()->InitCrossPromotion();
    EXPECT_FALSE(Lobby::Existing()->crossPromotionButton->activeSelf());
    EXPECT_TRUE(Manager().texStudioCrossPromotionImage.empty());
    GreyfenCrossPromotionPopup::Instance()->ShowPopup();
    h.StepFrames(2);
    EXPECT_NE(D::GetNowPopupState(), D::POPUP_STUDIO_CROSSPROMOTION) << "the studio popup is off";
    // A refused showing must not be counted as shown, so no step may be recorded either.
    EXPECT_TRUE(Steps("CROSS_PROMOITON_PELLORA").empty());
}

TEST_F(CrossPromotionRunFaultTest, AJsonListGivesTheLobbyIconWhosePopupLogsAndOpensTheStore) {
    engine::Settings::Set(CrossPromotionManager::kHostSetting, promo.Url(""));
    ServeJsonList("https://store.example.com/app/vuk2");
    // The option has to be in the game data before the lobby is entered, as it is read from what
    // the server sends at that point.
    server.SetGameData("optionList", engine::Json::array({Option("is_on_crosspromotion", "1")}));
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(PicturesIn());

    const std::vector<Received> asked = Requests(std::string(CrossPromotionManager::kListPath));
    // One entry into the lobby asks for the list once; a second request would mean the start-up
    // runs it twice.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Query("from"), "VUK");
    EXPECT_EQ(asked[0].Query("display"), "all");
    EXPECT_EQ(asked[0].Query("data"), "json");
    EXPECT_EQ(Manager().TargetProjectCode, "VUK2");
    EXPECT_EQ(Manager().TargetProjectID, "41");
    EXPECT_TRUE(Manager().isCrossPromotionSuceess);

    // The lobby reads the icon at its start.
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    lobby->InitCrossPromotion();
    ASSERT_TRUE(lobby->crossPromotionButton->activeSelf());
    EXPECT_EQ(lobby->crossPromotionIcon->sprite, Manager().CM_SmallIcon);

    ASSERT_TRUE(Idle());
    ASSERT_TRUE(Press("CrossPromotionButton"));
    ASSERT_TRUE(Shown(D::POPUP_CROSSPROMOTION));
    EXPECT_EQ(CrossPromotionPopup::Instance()->MainImage->sprite, Manager().CM_LageIconIcon);
    // Opening the popup alone sends the impression. It is awaited before any press so that it is
    // surely the first entry of the log.
    ASSERT_TRUE(Logged(1));
    ASSERT_TRUE(Press("StoreButton"));
    // A second press is not swallowed: each one opens the store and logs a hit, giving 1
    // impression + 2 hits = 3 requests.
    ASSERT_TRUE(Press("StoreButton"));
    ASSERT_TRUE(Logged(3));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/app/vuk2",
                                                "https://store.example.com/app/vuk2"}));
    const std::vector<Received> log = Requests(std::string(CrossPromotionManager::kLogPath));
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].Field("origin"), "PL");
    EXPECT_EQ(log[0].Field("target"), "VUK2");
    EXPECT_EQ(log[0].Field("id"), "41");
    EXPECT_EQ(log[0].Field("platform"), "android");
    EXPECT_EQ(log[0].Field("action"), "impression");
    EXPECT_EQ(log[0].Field("device_key"), accountId);
    EXPECT_EQ(log[1].Field("action"), "hit");
    EXPECT_EQ(log[2].Field("action"), "hit");
    // The account id goes to the service as device_key but must not appear in any captured log
    // line.
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find(accountId), std::string::npos) << line.text;
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 3.0));
    // Two presses give two equal steps; repeated steps are recorded and not merged.
    EXPECT_EQ(Steps("CROSS_PROMOITON_HALVIND"),
              (std::vector<std::string>{
                  "0: SHOW_HALVIND_CROSS_PROMOTION_POPUP", "1: CLICK_HALVIND_CROSS_PROMOTION_MARKET_LINK",
                  "1: CLICK_HALVIND_CROSS_PROMOTION_MARKET_LINK", "2: CLICK_HALVIND_CROSS_PROMOTION_CLOSE"}));

    // The store build tells the service so.
    Version_PL::Instance()->isAmazon = true;
    // Sent directly, without the popup, so the fourth request differs from the first only through
    // the build flag: "aws" in place of "android".
    NetworkManager::Instance()->SendCrossPromotionImpression("impression");
    ASSERT_TRUE(Logged(4));
    EXPECT_EQ(Requests(std::string(CrossPromotionManager::kLogPath))[3].Field("platform"), "aws");
}

TEST_F(CrossPromotionRunFaultTest, AStoreLinkThatIsNoWebLinkIsRefused) {
    engine::Settings::Set(CrossPromotionManager::kHostSetting, promo.Url(""));
    // The pictures are still valid, so the promotion loads as usual and only the link's scheme can
    // stop the store from opening.
    ServeJsonList("file:///etc/passwd");
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(PicturesIn());
    CrossPromotionPopup* popup = CrossPromotionPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    h.RunSeconds(1.0);
    // Calls the button's handler itself, so the refusal is tested where the link is opened and not
    // through the state of the button.
    popup->ClickAppStore();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(engine::Debug::HasLine("[X_PROMO] the promotion's store_url is not a web link: not opened"));
}

TEST_F(CrossPromotionRunFaultTest, AnXmlReplyGivesOneDictionaryPerBanner) {
    engine::Settings::Set(CrossPromotionManager::kHostSetting, promo.Url(""));
    promo.On("GET", std::string(CrossPromotionManager::kListPath), Reply::Text("[]"));
    server.SetGameData("optionList", engine::Json::array({Option("is_on_crosspromotion", "1")}));
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(PumpUntil([this] { return !Requests(std::string(CrossPromotionManager::kListPath)).empty(); }, 5.0));
    // The request above is seen when it arrives at the service, which is before the manager has
    // handled the reply; this gives it the time.
    h.RunSeconds(0.5);
    EXPECT_FALSE(Manager().isCrossPromotionSuceess) << "an empty JSON list promotes nothing";
    Lobby::Existing()->InitCrossPromotion();
    EXPECT_FALSE(Lobby::Existing()->crossPromotionButton->activeSelf());

    // The second banner has no pictures on purpose. Each banner still becomes a dictionary, while
    // the target address and the pictures come from the first.
    const std::string xml = "<?xml version=\"1.0\"?><LIST>"
                            "<BANNER><store_url>https://store.example.com/x</store_url>"
                            "<icon_url>" + promo.Url("/icon.png") + "</icon_url>"
                            "<image_url>" + promo.Url("/banner.png") + "</image_url></BANNER>"
                            "<BANNER><store_url>https://store.example.com/y</store_url></BANNER></LIST>";
    // Replaces the empty list on the same path, so the next call gets the XML without entering the
    // lobby again.
    promo.On("GET", std::string(CrossPromotionManager::kListPath), Reply::Text(xml));
    Manager().callAppInfo("VUK", "all", "android", "xml");
    ASSERT_TRUE(PicturesIn());
    ASSERT_EQ(Manager().crossPromotionObj.size(), 2u);
    EXPECT_EQ(Manager().crossPromotionObj[1].at("store_url"), "https://store.example.com/y");
    EXPECT_EQ(Manager().TargetAppUrl, "https://store.example.com/x");
    EXPECT_TRUE(Manager().isCrossPromotionSuceess);

    // A document type (and with it any entity) is refused.
    Manager().crossPromotionObj.clear();
    Manager().xmlParsingForCrossPromotion("<!DOCTYPE LIST [<!ENTITY a \"aaaa\">]><LIST><BANNER>"
                                          "<store_url>&a;</store_url></BANNER></LIST>");
    EXPECT_TRUE(Manager().crossPromotionObj.empty());
    EXPECT_FALSE(Manager().isCrossPromotionSuceess);
}

TEST_F(CrossPromotionRunFaultTest, WithoutAHostNothingIsAskedAndNoIconShows) {
    // The icon option is on, so the missing host is the one reason left for the button to stay
    // hidden.
    server.SetGameData("optionList", engine::Json::array({Option("is_on_crosspromotion", "1")}));
    ASSERT_TRUE(EnterLobbyAs(20));
    h.RunSeconds(1.0);
    // Counts requests to every path, so it covers the list, the pictures and the log alike.
    EXPECT_EQ(promo.RequestCount(), 0u);
    EXPECT_TRUE(Manager().BannerURL.empty());
    EXPECT_FALSE(Lobby::Existing()->crossPromotionButton->activeSelf());
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        EXPECT_EQ(line.text.find("cross promotion data"), std::string::npos) << line.text;
}

TEST_F(CrossPromotionRunFaultTest, TheStudioPictureIsStoredOnceUnderItsPlainNameAndThePopupKeepsToItsLevel) {
    // No promotion host is set in this test: the studio picture is fetched from the full address
    // in its own option.
    promo.On("GET", "/art/studio_1.png", Reply::Bytes(testing_support::SolidPng(12, 12), "image/png"));
    server.SetGameData("optionList",
                       engine::Json::array({Option("gv_crosspromotion_show", "1"),
                                            Option("gv_crosspromotion_url_aos", "https://store.example.com/s?id=1"),
                                            Option("gv_crosspromotion_img", promo.Url("/art/studio_1.png").c_str()),
                                            Option("gv_crosspromotion_level", "60")}));
    // One level below the option's 60, so the picture is fetched although the popup may not show
    // yet.
    ASSERT_TRUE(EnterLobbyAs(59));
    ASSERT_TRUE(PumpUntil([] { return !Manager().texStudioCrossPromotionImage.empty(); }, 10.0));
    // The file takes the last part of the picture's address as its name, inside the manager's own
    // folder.
    const engine::FileSystem::path file =
        engine::FileSystem::persistentDataPath() / std::string(CrossPromotionManager::kStudioImageFolder) / "studio_1.png";
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(Manager().PATH_STUDIO_CROSS_PROMOTION_IMG, file.string());
    // The campaign parameter is added behind the query the address already has, so the stored link
    // is the one opened later.
    EXPECT_EQ(Manager().greyfenCrossPromotion.urlAOS, "https://store.example.com/s?id=1&c=pellora");

    // Below the promotion's level the popup leaves no trace.
    ASSERT_TRUE(Idle());
    GreyfenCrossPromotionPopup::Instance()->ShowPopup();
    h.StepFrames(2);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_TRUE(Steps("CROSS_PROMOITON_PELLORA").empty());
    // The bound is inclusive: 59 is refused above, and 60 itself is enough.
    NetworkManager::Instance()->userInfo()->game_level = 60;
    GreyfenCrossPromotionPopup::Instance()->ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_STUDIO_CROSSPROMOTION));
    ASSERT_TRUE(Press("StoreButton"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/s?id=1&c=pellora"}));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 3.0));
    // Exactly three steps, which also proves that the refused showing at level 59 added none
    // afterwards.
    EXPECT_EQ(Steps("CROSS_PROMOITON_PELLORA"),
              (std::vector<std::string>{"0: SHOW_PELLORA_CROSS_PROMOTION_POPUP",
                                        "1: CLICK_PELLORA_CROSS_PROMOTION_MARKET_LINK",
                                        "2: CLICK_PELLORA_CROSS_PROMOTION_CLOSE"}));

    // Without network the store button leads to the connection popup instead of the store.
    reachability->SetOnline(false);
    GreyfenCrossPromotionPopup::Instance()->ShowPopup();
    ASSERT_TRUE(Shown(D::POPUP_STUDIO_CROSSPROMOTION));
    ASSERT_TRUE(Press("StoreButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_CONNECTION; }, 5.0));
    // Still the one address from the press made online; the offline press added nothing.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(GreyfenCrossPromotionPopup::Instance()->IsOpen());
    // Back online before Idle, so the connection popup can be closed and stay closed for the last
    // part.
    reachability->SetOnline(true);
    ASSERT_TRUE(Idle());

    // A later run finds the file and asks for nothing.
    promo.ClearRequests();
    // A new run is imitated by resetting the done flag and the picture in memory, while the stored
    // file stays. Were the flag left set, the check could pass over its work.
    Manager().checkStudioCrossPromition = false;
    Manager().texStudioCrossPromotionImage.clear();
    Manager().CheckStudioCrossPromotion();
    // Nothing is pumped after the call, so the picture must be read from the file during the call
    // itself.
    EXPECT_FALSE(Manager().texStudioCrossPromotionImage.empty());
    EXPECT_EQ(promo.RequestCount(), 0u);
}

TEST_F(CrossPromotionRunFaultTest, AStudioPictureNameThatIsNoPlainNameStaysInMemory) {
    // Both spellings of the path are served, so the picture arrives whether the space is sent
    // encoded or as it is.
    promo.On("GET", "/art/a%20b.png", Reply::Bytes(testing_support::SolidPng(12, 12), "image/png"));
    promo.On("GET", "/art/a b.png", Reply::Bytes(testing_support::SolidPng(12, 12), "image/png"));
    CrossPromotionManager* manager = CrossPromotionManager::Instance();
    ASSERT_NE(manager, nullptr);
    // Written directly into the manager, since no lobby is entered here and so no options arrive
    // to fill it.
    manager->greyfenCrossPromotion.urlImage = promo.Url("/art/a b.png");
    manager->CheckStudioCrossPromotion();
    ASSERT_TRUE(PumpUntil([manager] { return !manager->texStudioCrossPromotionImage.empty(); }, 10.0));
    EXPECT_TRUE(manager->PATH_STUDIO_CROSS_PROMOTION_IMG.empty());
    // The folder itself must be absent: a name with a space is turned down before anything is
    // created on disk, and the picture is used from memory.
    EXPECT_FALSE(std::filesystem::exists(engine::FileSystem::persistentDataPath() /
                                            std::string(CrossPromotionManager::kStudioImageFolder)));
}

} // namespace
