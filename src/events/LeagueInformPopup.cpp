/*
 * Ties each of the six league explanation modes to its popup state through one table read in both
 * directions, and builds the popup's frame.
 */
#include "events/LeagueInformPopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"

namespace {
using D = POPUP_DEFINE;
// The position in the table is the mode, so the order must not change: index 3 is the rejoin
// state. Both lookups below hard-code a length of six, so an added mode changes their bounds too.
constexpr int kStates[] = {D::POPUP_LEAGUESTARTINFORM,
                           D::POPUP_LEAGUEREWARDINFORM,
                           D::POPUP_LEAGUETIERSTEPINFORM,
                           D::POPUP_LEAGUEREJOIN,
                           D::POPUP_LEAGUEREWARDINFROM_NONBEGINNER,
                           D::POPUP_LEAGUETIERSTEPINFORM_NONBEGINNER};
} // namespace

// 0 stands for no state; the range test keeps -1 or 6 from indexing outside the table.
int LeagueInformPopup::StateOfMode(int mode) { return mode >= 0 && mode < 6 ? kStates[mode] : 0; }

int LeagueInformPopup::ModeOfPopup(int popupID) {
    for (int mode = 0; mode < 6; ++mode)
        if (kStates[mode] == popupID) return mode;
    return -1;
}

void LeagueInformPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LeagueInformPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {640.f, 760.f});
    popup->MainBG = frame.MainBG;
}

void LeagueInformPopup::ShowPopup(int newMode) { mode = newMode; }
void LeagueInformPopup::InitPopup(int) {}
void LeagueInformPopup::NextButton(int) {}
void LeagueInformPopup::JoinButton(int) {}
void LeagueInformPopup::OKButton() {}
void LeagueInformPopup::QuestionMarkButton(int) {}
void LeagueInformPopup::Close() {}
void LeagueInformPopup::TweenComp() { isTween = false; }
void LeagueInformPopup::TweenCompClose() {}
void LeagueInformPopup::TweenCompReturn() {}
bool LeagueInformPopup::LeaveWhenOffline() { return false; }
engine::Routine LeagueInformPopup::JoinWait() { co_return; }
