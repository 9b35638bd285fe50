// The birth-date picker and the consent popup, shown in a scene of their own with a popup
// root, driven through the real input path where a press or a drag is what matters.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/CoppaPopup2.h"
#include "analytics/consent/GDPR_Popup.h"
#include "analytics/consent/PolicyPages.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/Settings.h"
#include "engine/UIControls.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using engine::Prefs;

// Exercises the birth-date picker, the wheel snapping, the consent popup and the policy links
// against a scripted social network and a harness clock fixed at the start of 2026. A popup test
// first loads a bare scene with a registered popup root, then fetches the popup by its singleton
// and shows it. From there it either calls the stop handlers directly with row numbers or sends
// pointer events, and reads the result from the popup's fields, the consent gate, the stored
// preferences and the logged analytics events. Singletons and static state are reset before and
// after a test, so the cases do not depend on their order.
class ConsentPopupsTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the reset happens with the scripted
    // network and the harness in place, and the network is initialised after it.
    ConsentPopupsTest() {
        Reset();
        sdk->Init([] {}, [](bool) {});
    }
    // The launcher a test installs may capture that test's local variables by reference, so it is
    // removed here, before anything could call it again. The reset runs while the harness and the
    // network still exist, because members are destroyed after this body.
    ~ConsentPopupsTest() override {
        engine::Application::SetUrlLauncher(nullptr);
        Reset();
    }
    static void Reset() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        engine::Settings::ResetForTest();
        FacebookManager::ResetStaticsForTest();
    }

    // A scene with nothing but a canvas and the popup root of the given scene kind.
    void LoadPopupScene(int sceneID = GameGlobalData::MAIN_SCENE) {
        // Registration and the current scene number are set inside the scene builder, so both are
        // in place before the frame below is stepped and before a test asks for a popup. The
        // number matters to the consent popup, whose sorting order follows it.
        h.LoadScene("ConsentPopups", [sceneID](engine::Scene&) {
            engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
            PopupLayout::Stretch(*canvas);
            canvas->AddComponent<engine::Canvas>();
            engine::GameObject* root = engine::GameObject::CreateUI("PopupRoot", canvas);
            PopupLayout::Stretch(*root);
            PopupSceneRegistry::Register(sceneID, root, nullptr);
            GameGlobalData::CURRENT_SCENE = sceneID;
        });
        FacebookManager::Instance();
        // The built-in English table, for the texts the popups show.
        LocaleManager::Instance()->Initialize(nullptr);
        h.StepFrame();
    }

    // Searches depth first: a child's whole subtree is tried before its next sibling, and the
    // first match wins if a name occurs twice. The root itself is not compared, and null comes
    // back when nothing matches.
    static engine::GameObject* Child(engine::GameObject& root, std::string_view name) {
        for (const auto& child : root.children()) {
            if (child->name() == name) return child.get();
            if (engine::GameObject* found = Child(*child, name)) return found;
        }
        return nullptr;
    }

    // Appends the picker's answer to `answers`, so a test that opens it twice clears the list in
    // between. Half a second of game time passes before the picker is handed back.
    CoppaPopup2& OpenPicker() {
        CoppaPopup2* picker = CoppaPopup2::Instance();
        EXPECT_NE(picker, nullptr);
        picker->ShowPopup([this](bool accepted) { answers.push_back(accepted); });
        h.RunSeconds(0.5);
        return *picker;
    }

    // A press and release at the centre of the object, through the input path.
    bool Press(engine::GameObject* object) {
        const auto rect = object ? engine::RectLayout::ScreenRect(*object) : std::nullopt;
        // False means there was nothing to press: a null object or one without a screen rectangle.
        // True says just that the pointer events were sent, not that a control reacted, so tests
        // check the effect separately.
        if (!rect) return false;
        const engine::Vector2 centre{rect->x + rect->width / 2.f, rect->y + rect->height / 2.f};
        h.PointerDown(centre);
        h.PointerUp(centre);
        return true;
    }

    // Drags the wheel's content by `rows` rows (up is positive) in even steps, holds still
    // for `holdFrames` frames and lets go.
    void DragWheel(engine::ScrollRect* wheel, float rows, int steps, int holdFrames, float itemHeight) {
        const auto rect = engine::RectLayout::ScreenRect(*wheel->gameObject());
        // A failed assertion here leaves this helper but not the calling test, which then goes on
        // without a drag.
        ASSERT_TRUE(rect);
        // The wheel's visible height is taken as five rows. A wheel 500 pixels high with rows of
        // 50 units gives 500 / 250 = 2 pixels per unit, so one row is 100 pixels of drag.
        const float pixelsPerUnit = rect->height / (itemHeight * 5.f);
        const engine::Vector2 start{rect->x + rect->width / 2.f, rect->y + rect->height / 2.f};
        // The first move only crosses the drag threshold; the content follows from there.
        const float threshold = 12.f * (rows > 0 ? 1.f : -1.f);
        h.PointerDown(start);
        h.PointerMove({start.x, start.y + threshold});
        engine::Vector2 at{start.x, start.y + threshold};
        for (int i = 1; i <= steps; ++i) {
            // Computed from the start rather than by adding up steps, so the last move lands on
            // exactly `rows` rows beyond the threshold whatever the step count.
            at = {start.x, start.y + threshold + rows * itemHeight * pixelsPerUnit * static_cast<float>(i) / steps};
            h.PointerMove(at);
        }
        // The hold decides what the release means: with 0 frames the pointer lifts straight after
        // the last move, as in a fling, while a longer hold lets go of a wheel at rest.
        h.StepFrames(holdFrames);
        h.PointerUp(at);
    }

    // Scroll position of a wheel's content. For rows from 0 up, the centre of row r lies at (r +
    // 0.5) * itemHeight, so 74.5 row heights means row 74.
    static float Offset(engine::GameObject* content) { return content->transform().rectData().anchoredPosition.y; }

    // Returns matches in the order they were logged, as pointers into the network's own event log.
    // They must not be used after that log is cleared.
    std::vector<const testing_support::ScriptedSocialNetwork::LoggedEvent*> Events(const std::string& name) const {
        std::vector<const testing_support::ScriptedSocialNetwork::LoggedEvent*> found;
        for (const auto& event : sdk->events)
            if (event.name == name) found.push_back(&event);
        return found;
    }
    // A missing key and a value that is not a string both give an empty string, so a wrong
    // parameter type shows up as a failed comparison instead of an exception.
    static std::string Text(const platform::EventParameters& parameters, const char* key) {
        const platform::EventValue* value = parameters.Find(key);
        return value && std::holds_alternative<std::string>(*value) ? std::get<std::string>(*value) : std::string();
    }

    // Declared before the harness, so the scripted network is there first and is destroyed after
    // the harness.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h; // 2026-01-01 on its clock
    // One entry per answer from the picker: true after OK, false after the close button.
    std::vector<bool> answers;
};

// ---- the picker ----

TEST_F(ConsentPopupsTest, ThePickerOpensOnTheNoChoiceRowsWithOKGreyedAndYearsUpToThisYear) {
    LoadPopupScene();
    CoppaPopup2& picker = OpenPicker();
    // The last year comes from the harness clock, so the row count and the expected rows below
    // hold for 2026 and move with that date.
    EXPECT_EQ(picker.YEAR_MAX, 2026);
    EXPECT_FLOAT_EQ(Offset(picker.contentMonth), picker.itemHeight * 0.5f);
    EXPECT_FLOAT_EQ(Offset(picker.contentYear), picker.itemHeight * 74.5f);
    EXPECT_EQ(picker.selectedMonth, 0);
    EXPECT_EQ(picker.selectedYear, 0);
    // With no choice the year is 0 but the row index is 74, the "----" row, so the index alone
    // does not tell whether a year was chosen.
    EXPECT_EQ(picker.indexSelectedYear, 74);
    EXPECT_FALSE(picker.btnON->activeSelf());
    EXPECT_TRUE(picker.btnOFF->activeSelf());

    ASSERT_EQ(picker.listMonthSlot.size(), 13u);
    EXPECT_EQ(picker.listMonthSlot[0]->txt->text, "----");
    EXPECT_EQ(picker.listMonthSlot[1]->txt->text, "Jan");
    EXPECT_EQ(picker.listMonthSlot[12]->txt->text, "Dec");
    // Two empty rows at each end, 1900 to 1971, "----", 1972 to this year.
    ASSERT_EQ(picker.listYearSlot.size(), 132u);
    // The total is 2 empty rows + 72 years (1900 to 1971) + 1 "----" + 55 years (1972 to 2026) + 2
    // empty rows = 132. Rows before the split hold 1900 + row - 2, rows after it 1972 + row - 75,
    // so row 121 is 2018.
    const std::vector<std::pair<int, std::string>> rows = {
        {0, ""},      {1, ""},       {2, "1900"},   {73, "1971"}, {74, "----"},
        {75, "1972"}, {121, "2018"}, {129, "2026"}, {130, ""},    {131, ""},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(picker.listYearSlot[row]->txt->text, text) << row;
    EXPECT_EQ(picker.listYearSlot[74]->txt->color, picker.colorLine);
    EXPECT_EQ(picker.listYearSlot[75]->txt->color, picker.colorText);

    const auto opened = Events("AGE_POPUP_M");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(Text(opened[0]->parameters, "POPUP_INFO"), "Age Popup Opened");
}

// The month wheel has no ends, so a stop index can be negative or beyond 12. It is reduced modulo
// 13 to a non-negative row: 27 - 26 = 1, and -14 + 26 = 12. Row 0 is "----" and rows 1 to 12 are
// the months.
TEST_F(ConsentPopupsTest, MonthStopsWrapRoundTheThirteenRows) {
    LoadPopupScene();
    CoppaPopup2& picker = OpenPicker();
    const std::vector<std::pair<int, int>> stops = {{0, 0},   {1, 1},   {12, 12}, {13, 0},   {14, 1},
                                                    {-1, 12}, {-12, 1}, {-13, 0}, {-14, 12}, {27, 1}};
    for (const auto& [index, month] : stops) {
        picker.OnMonthStopped(index);
        EXPECT_EQ(picker.selectedMonth, month) << index;
        // The stored index is the wrapped one, not the raw stop.
        EXPECT_EQ(picker.indexSelectedMonth, month) << index;
        EXPECT_TRUE(picker.listMonthSlot[static_cast<std::size_t>(month)]->IsBold()) << index;
    }
    EXPECT_TRUE(engine::Debug::HasLine("REAL : 12"));
}

TEST_F(ConsentPopupsTest, YearStopsChooseTheirRowsAndOnlyAPastMonthLightsOK) {
    LoadPopupScene();
    CoppaPopup2& picker = OpenPicker();
    picker.OnMonthStopped(7);
    // A month by itself is not enough: OK needs both parts of the date.
    EXPECT_FALSE(picker.btnON->activeSelf()) << "no year yet";
    struct Stop {
        int row;
        int year; // what selectedYear holds after the stop
        bool ok;
    };
    // The order of the stops matters, since a stop on an empty row keeps whatever the previous
    // stop left. Row 1 therefore still shows 1972 with OK lit, and row 130 still shows 2026 with
    // OK grey.
    const std::vector<Stop> stops = {
        {75, 1972, true},   {1, 1972, true}, // before the first year: nothing changes
        {2, 1900, true},    {73, 1971, true},
        {121, 2018, true},  {74, 0, false}, // "----" clears the year and greys OK again
        {129, 2026, false},                 // July of this year is still to come
        {130, 2026, false},                 // the empty row past the end changes nothing
    };
    for (const Stop& s : stops) {
        picker.OnYearStopped(s.row);
        EXPECT_EQ(picker.selectedYear, s.year) << s.row;
        EXPECT_EQ(picker.btnON->activeSelf(), s.ok) << s.row;
        // The lit and the grey OK are two objects, and exactly one of them is active after a stop.
        EXPECT_NE(picker.btnOFF->activeSelf(), s.ok) << s.row;
    }
    // The ignored stop on row 130 did not move the index either.
    EXPECT_EQ(picker.indexSelectedYear, 129);
    // The comparison with today is by month, and the current month counts as reached, so OK lights
    // although the clock stands on its first day.
    picker.OnMonthStopped(1); // January 2026: this month
    EXPECT_TRUE(picker.btnON->activeSelf());
    EXPECT_TRUE(engine::Debug::HasLine("Year : ---"));
    EXPECT_TRUE(engine::Debug::HasLine("Year : 1971"));
}

TEST_F(ConsentPopupsTest, OKStoresTheBirthMonthAndCloseStoresNothing) {
    LoadPopupScene();
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    {
        // This first showing makes a complete, valid choice before closing, which proves that it
        // is the close button, not a missing date, that keeps the month from being stored.
        CoppaPopup2& picker = OpenPicker();
        picker.OnMonthStopped(7);
        picker.OnYearStopped(picker.YearSplitRow() - 2); // 1970
        Press(picker.listMonthSlot[0]->gameObject());    // a row is no button
        ASSERT_TRUE(answers.empty());
        ASSERT_TRUE(Press(Child(*picker.gameObject(), "CloseButton")));
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_FALSE(picker.IsOpen());
        EXPECT_FALSE(Prefs::HasKey(CoppaGDPRChecker::kCoppaYearKey));
        EXPECT_FALSE(gate->syncToServer);
    }
    answers.clear();
    // Drops the events of the closed showing, so the count below covers the second one alone: one
    // for opening and one for OK.
    sdk->events.clear();
    CoppaPopup2& picker = OpenPicker();
    EXPECT_EQ(picker.selectedMonth, 0) << "each showing starts without a choice";
    picker.OnMonthStopped(7);
    // Row 74 + 1 + 32 = 107, the row of 2004.
    picker.OnYearStopped(picker.YearSplitRow() + 1 + (2004 - 1972));
    ASSERT_EQ(picker.selectedYear, 2004);
    ASSERT_TRUE(Press(picker.btnON));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(picker.IsOpen());
    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaYearKey), 2004);
    EXPECT_EQ(Prefs::GetInt(CoppaGDPRChecker::kCoppaMonthKey), 7);
    // OK marks the birth month for upload; the sending itself is left to a later sync.
    EXPECT_TRUE(gate->syncToServer);
    // 2026 - 2004 is 22, less one because July has not come yet in January, so 21. The same number
    // goes out in the event's PLAYER_AGE as an integer.
    EXPECT_EQ(gate->UserAge, 21);
    EXPECT_TRUE(gate->IsOver13());
    const auto events = Events("AGE_POPUP_M");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Text(events[1]->parameters, "POPUP_INFO"), "Age Popup OK Button Clicked");
    EXPECT_EQ(*events[1]->parameters.Find("PLAYER_AGE"), platform::EventValue(21));
}

// A fling snaps the wheel onto the centre of one row and chooses that row.
TEST_F(ConsentPopupsTest, AFlingOfTheYearWheelSnapsOntoARow) {
    LoadPopupScene();
    CoppaPopup2& picker = OpenPicker();
    // Starts at 74.5 rows and drags 6.3 up without a hold, which leaves the content between row
    // centres and still moving, so the snap has work to do.
    DragWheel(picker.scrollYear, 6.3f, 6, 0, picker.itemHeight);
    h.RunSeconds(3.0);
    const ScrollSnaper* snaper = picker.scrollYear->GetComponent<ScrollSnaper>();
    EXPECT_FALSE(snaper->IsGliding());
    const float y = Offset(picker.contentYear);
    // A settled offset is a row number plus a half, so cutting off the fraction gives the row. The
    // next check converts it back, which would fail if the wheel had stopped between rows.
    const int row = static_cast<int>(y / picker.itemHeight);
    EXPECT_FLOAT_EQ(y, ScrollSnaper::indexToPosition(picker.itemHeight, row));
    EXPECT_GT(row, 75) << "moved up past 1972";
    EXPECT_EQ(picker.selectedYear, picker.YearOfRow(row));
    EXPECT_EQ(picker.indexSelectedYear, row);
    // Leftover velocity would carry the content off the row again after the snap.
    EXPECT_EQ(picker.scrollYear->velocity, engine::Vector2{});
}

// Pulled down by one row from "----", the month wheel reads on past its start: December.
TEST_F(ConsentPopupsTest, TheMonthWheelWrapsFromNoChoiceToDecember) {
    LoadPopupScene();
    CoppaPopup2& picker = OpenPicker();
    // From half a row, a pull of 1.2 rows leads to about -0.7 rows, past the start of the list.
    // The 30 held frames make this a slow release rather than a fling.
    DragWheel(picker.scrollMonth, -1.2f, 8, 30, picker.itemHeight);
    h.RunSeconds(2.0);
    // The content stays at the negative position instead of jumping to row 12's usual place; the
    // selected month is the wrapped one.
    EXPECT_FLOAT_EQ(Offset(picker.contentMonth), ScrollSnaper::indexToPosition(picker.itemHeight, -1));
    EXPECT_EQ(picker.selectedMonth, 12);
    // December's row is the one under the middle of the wheel.
    EXPECT_FLOAT_EQ(picker.listMonthSlot[12]->transform().rectData().anchoredPosition.y,
                    -ScrollSnaper::indexToPosition(picker.itemHeight, -1));
}

// Works on a bare component without a scene or a wheel. With rows of 100 units, row 2 is centred
// at 250 and row 3 at 350, so 270 goes to row 2 whichever way it moves, while 300 is equally far
// from both and the sign of the velocity decides.
TEST_F(ConsentPopupsTest, TheSnapPicksTheNearerRowAndTheNeighbourOnATie) {
    ScrollSnaper& snaper = *engine::GameObject::Create("Snap")->AddComponent<ScrollSnaper>();
    snaper.itemHeight = 100.f;
    struct Case {
        float y, velocity;
        int row;
    };
    const std::vector<Case> cases = {
        {270.f, 10.f, 2},   {270.f, -10.f, 2},  {300.f, 10.f, 3}, {300.f, -10.f, 2}, // y = 300 is a tie of 2 and 3 ...
        {200.f, -10.f, 1},  {200.f, 10.f, 2},                                        // ... and 200 of 1 and 2
        {-50.f, -10.f, -1}, {-150.f, 10.f, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(snaper.StopRow(c.y, c.velocity), c.row) << c.y << " " << c.velocity;
    // The clamp is applied to the chosen row, not to the position: 50 would give row 0 and becomes
    // 2, and 12490 would give row 124 and becomes 122. With the clamp off, negative rows are
    // allowed, as the month wheel needs.
    snaper.useClamp = true;
    snaper.clampMin = 2;
    snaper.clampMax = 122;
    EXPECT_EQ(snaper.StopRow(50.f, -10.f), 2);
    EXPECT_EQ(snaper.StopRow(12490.f, 10.f), 122);
}

// ---- the consent popup ----

TEST_F(ConsentPopupsTest, TheAcceptButtonFlipsTheBoxAndMovesThePulse) {
    LoadPopupScene();
    GDPR_Popup* popup = GDPR_Popup::Instance();
    ASSERT_NE(popup, nullptr);
    int accepted = 0;
    popup->ShowPopup([&] { ++accepted; });
    h.RunSeconds(0.6);
    UIGDPRPopup& ui = *popup->ui;
    EXPECT_FALSE(ui.ToggleAccept()->isOn());
    EXPECT_FALSE(ui.goButtonOK_On->activeSelf());
    EXPECT_TRUE(ui.goButtonOK_Off->activeSelf());
    engine::GameObject* accept = ui.BtnAccept()->gameObject();
    engine::GameObject* ok = ui.BtnOK_On()->gameObject();
    EXPECT_TRUE(engine::tween::IsTweening(accept->transform()));

    ASSERT_TRUE(Press(accept));
    EXPECT_TRUE(ui.ToggleAccept()->isOn());
    EXPECT_TRUE(ui.goButtonOK_On->activeSelf());
    EXPECT_FALSE(ui.goButtonOK_Off->activeSelf());
    EXPECT_TRUE(engine::tween::IsTweening(ok->transform()));
    EXPECT_FALSE(engine::tween::IsTweening(accept->transform()));
    // A stopped pulse has to put the scale back to 1, or the button would keep whatever size it
    // had when the tween was cut off.
    EXPECT_EQ(accept->transform().localScale.x, 1.f);

    ASSERT_TRUE(Press(accept));
    EXPECT_FALSE(ui.ToggleAccept()->isOn());
    EXPECT_FALSE(ui.goButtonOK_On->activeSelf());
    EXPECT_TRUE(engine::tween::IsTweening(accept->transform()));
    EXPECT_FALSE(engine::tween::IsTweening(ok->transform()));
    EXPECT_EQ(accepted, 0);

    // The box itself, then OK: consent stored and asked to be uploaded, the callback once.
    ASSERT_TRUE(Press(ui.ToggleAccept()->gameObject()));
    ASSERT_TRUE(ui.ToggleAccept()->isOn());
    ASSERT_TRUE(Press(ok));
    EXPECT_EQ(accepted, 1);
    EXPECT_FALSE(popup->IsOpen());
    EXPECT_TRUE(CoppaGDPRChecker::CheckAcceptPP_Local());
    EXPECT_TRUE(GameGlobalData::UploadGDPR);
    const auto events = Events("GDPR_USER_CHECKED");
    // The box was flipped three times but just two events were logged, so flipping it sends none.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(*events[0]->parameters.Find("GDPR_POPUP"), platform::EventValue(0));
    EXPECT_EQ(*events[1]->parameters.Find("GDPR_POPUP"), platform::EventValue(1));
    // No country lookup runs in this test, which is why the event carries this placeholder instead
    // of a country.
    EXPECT_EQ(Text(events[1]->parameters, "COUNTRY_INFO"), "OFFLINE");
}

TEST_F(ConsentPopupsTest, TheServerTextsReplaceOnlyWhatTheyHoldAndTheOrderFollowsTheScene) {
    struct Case {
        int scene;
        std::string text1, text2;
        bool headerReplaced, footerReplaced;
        int order;
    };
    const std::vector<Case> cases = {
        {GameGlobalData::MAIN_SCENE, "", "Footer from the server", false, true, 4},
        {GameGlobalData::LOBBY_SCENE, "Header from the server", "Footer", true, true, 12},
        {GameGlobalData::INGAME_SCENE, "", "", false, false, 4},
    };
    // Nothing is reset between the cases: the gate is the same one throughout, and its policy data
    // is overwritten on each pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        LoadPopupScene(c.scene);
        CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
        Halvind::GDPR::GDPR_Json data;
        data.gdpr_halvind.status = 2;
        data.gdpr_halvind.text_1 = c.text1;
        data.gdpr_halvind.text_2 = c.text2;
        gate->gdprData = data;
        GDPR_Popup* popup = GDPR_Popup::Instance();
        ASSERT_NE(popup, nullptr);
        // The popup's own texts, from the language table.
        const std::string sceneHeader = LocaleManager::Instance()->GetStr("Popup_Description_GDPR_Header");
        const std::string sceneFooter = LocaleManager::Instance()->GetStr("Popup_Description_GDPR_Footer");
        // Guards the comparisons below: if the lookup merely echoed the key, the popup could show
        // a raw key and still match.
        ASSERT_NE(sceneHeader, "Popup_Description_GDPR_Header");
        popup->ShowPopup(nullptr);
        h.StepFrame();
        // An empty server text leaves the popup's own text standing, and header and footer are
        // judged separately, so the first case mixes a local header with a server footer.
        EXPECT_EQ(popup->ui->txtHeaer->text, c.headerReplaced ? c.text1 : sceneHeader);
        EXPECT_EQ(popup->ui->txtFooter->text, c.footerReplaced ? c.text2 : sceneFooter);
        EXPECT_EQ(popup->ui->canvas->sortingOrder, c.order);
    }
}

TEST_F(ConsentPopupsTest, ThePolicyPagesOpenOnlyAsWebPages) {
    std::vector<std::string> opened;
    // Records what reaches the platform instead of opening it, so a refused address can be told
    // from one that was launched.
    engine::Application::SetUrlLauncher([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_EQ(PolicyPages::PrivacyPolicyUrl(), "https://studio.example.com/pp.html");
    // The host is given with a trailing slash, and the page address built from it must still have
    // a single one before the page name.
    engine::Settings::Set("policy.host", "http://policy.example.org/");
    EXPECT_TRUE(PolicyPages::Open(PolicyPages::PrivacyPolicyUrl()));
    // Another scheme, an empty string and a space inside the address are each refused before the
    // launcher is called; the list compared below would otherwise be longer.
    for (const char* url : {"market://details?id=x", "file:///etc/passwd", "javascript:alert(1)", "", "https://a b"})
        EXPECT_FALSE(PolicyPages::Open(url)) << url;
    EXPECT_FALSE(PolicyPages::Open(PolicyPages::TermsOfServiceUrl())) << "no terms page set";
    // The scheme is matched without regard to case, and the address is passed on as written,
    // capitals included.
    engine::Settings::Set(PolicyPages::kTermsUrlSetting, "HTTPS://studio.example.com/terms.htm");
    EXPECT_TRUE(PolicyPages::Open(PolicyPages::TermsOfServiceUrl()));
    EXPECT_EQ(opened,
              (std::vector<std::string>{"http://policy.example.org/pp.html", "HTTPS://studio.example.com/terms.htm"}));

    // The consent popup's policy button.
    LoadPopupScene();
    GDPR_Popup* popup = GDPR_Popup::Instance();
    popup->ShowPopup(nullptr);
    h.RunSeconds(0.6);
    ASSERT_TRUE(Press(popup->ui->BtnPolicy()->gameObject()));
    // The button uses the same host setting as the direct call above, so it opens the configured
    // page and adds the third entry.
    EXPECT_EQ(opened.back(), "http://policy.example.org/pp.html");
    EXPECT_EQ(opened.size(), 3u);
}

} // namespace
