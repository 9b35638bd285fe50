#pragma once
// Popup 92: the daily mission explained with the mascot, a status text, the gifts still to
// come, a mood line and the time left. The mission opens it once a day when it finds a
// running mission (STMManger::ShowOnceADayPopup), which also sets what it shows: the mood
// (mirelStatus, 0 to 2) and whether this is the first explanation (until the server's
// daily-mission tutorial flag is 1, which the first showing sets).
//
// No dispatcher or back-key row, and no popup blocker of its own.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "progression/STMManger.h"

class DailyMissionInfoPopup final : public PopupBase<DailyMissionInfoPopup> {
public:
    static constexpr std::string_view KEY_DESC_FIRST = "Outgame_Description_Mirel_ShortTerm_Mission_Explain_1";
    static constexpr std::string_view KEY_DESC = "Outgame_Description_Mirel_ShortTerm_Mission_Explain_2";
    static constexpr std::array<std::string_view, 3> KEY_STATUS{
        "Outgame_Description_Mirel_ShortTerm_Mission_Status_1",
        "Outgame_Description_Mirel_ShortTerm_Mission_Status_2",
        "Outgame_Description_Mirel_ShortTerm_Mission_Status_3",
    };

    engine::Ref<engine::GameObject> goGift[3];   // the gifts still to come
    engine::Ref<engine::GameObject> pivotMirelFX;
    engine::Ref<engine::Text> txtDesc;
    engine::Ref<engine::Text> txtRemainTime;
    engine::Ref<engine::Text> txtEmotion;
    engine::Ref<engine::GameObject> fxMirel;
    std::vector<engine::Ref<engine::Canvas>> listLayerChangedCanvases;
    bool isFirstInform = false;
    std::string remainTimePrefix;
    std::string remainTimePostfix;
    std::function<void()> OnPopupClosedHandler;
    engine::Ref<STMManger> stm;
    int mirelStatus = 0;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup(std::function<void()> callback);
    void InitPopup();
    void ClosePopup();
    void OnClosePopupCompleted();
    void UpdateRemainTime(int seconds);

protected:
    void OnDestroy() override;

private:
    void StopListening();
    engine::EventHandlerId remainSubscription_ = 0;
    bool remainSubscribed_ = false;
};
