#pragma once
// Popup 72: the closet. Six costume cards with their card counts, the selected costume's name,
// description, grade and item, and the two panels: the worn costume (claim its item when
// charged, the charge countdown, the running buff's time) and any other costume (wear it when
// complete, else its card gauge). A button leads to the capsule machine (popup 71).
//
// The popup reads the costume record that NetworkManager holds and changes it only through the
// server: a wear sends "set_wear_costume", a claim "set_claim_costume"; a granted claim starts
// the buff on LifeManager at once. Either failing closes the closet and queues the connection
// popup.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/CostumeRecords.h"
#include "engine/Event.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"

class CostumePopup final : public PopupBase<CostumePopup> {
public:
    static constexpr int kCards = 6;
    template <class T>
    using PerCard = std::array<engine::Ref<T>, kCards>;

    // ---- the header ----
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> descriptionText;
    engine::Ref<engine::Image> gradeImage;
    engine::Ref<engine::GameObject> mascotFigure; // placed under Main at every rebuild

    // ---- the worn costume's panel ----
    engine::Ref<engine::GameObject> equipedPanel;
    engine::Ref<engine::Text> equipedEffectText;
    engine::Ref<engine::Image> equipedItemIcon;
    engine::Ref<engine::Text> equipedItemCountText;
    engine::Ref<engine::GameObject> equipedItemNone; // placeholder without an item
    engine::Ref<engine::GameObject> equipedNormalBG;
    engine::Ref<engine::GameObject> equipedBuffBG;
    engine::Ref<engine::GameObject> claimButton;
    engine::Ref<engine::GameObject> equipedBuffRunning;
    engine::Ref<engine::Image> equipedBuffIcon;
    engine::Ref<engine::Text> equipedBuffTimeText;
    engine::Ref<engine::GameObject> equipedCharging;
    engine::Ref<engine::Text> equipedChargeTimeText;

    // ---- any other costume's panel ----
    engine::Ref<engine::GameObject> nonEquipedPanel;
    engine::Ref<engine::Text> nonEquipedEffectText;
    engine::Ref<engine::Image> nonEquipedItemIcon;
    engine::Ref<engine::Text> nonEquipedItemCountText;
    engine::Ref<engine::GameObject> nonEquipedItemNone;
    engine::Ref<engine::GameObject> nonEquipedNormalBG;
    engine::Ref<engine::GameObject> nonEquipedBuffBG;
    engine::Ref<engine::Image> panelGauge; // a filled image, 0..1
    engine::Ref<engine::Text> panelGaugeText;
    engine::Ref<engine::GameObject> wearControl;
    engine::Ref<engine::GameObject> gaugeGroup;
    engine::Ref<engine::GameObject> nonEquipedBuffRunning;
    engine::Ref<engine::Image> nonEquipedBuffIcon;
    engine::Ref<engine::Text> nonEquipedBuffTimeText;
    engine::Ref<engine::GameObject> nonEquipedCharging;
    engine::Ref<engine::Text> nonEquipedChargeTimeText;

    // ---- the go-to-gacha button: A while the free draw waits, B when it is ready ----
    engine::Ref<engine::GameObject> goToGachaButton;
    engine::Ref<engine::GameObject> goToGachaA;
    engine::Ref<engine::GameObject> goToGachaB;

    // ---- the cards, slot i shows costume 30 + i ----
    PerCard<engine::GameObject> cardObj;
    PerCard<engine::Image> cardCharacter;
    PerCard<engine::Image> cardGrade;
    PerCard<engine::Image> cardGradeBG;
    PerCard<engine::GameObject> cardCheck;
    PerCard<engine::GameObject> cardSelect;
    PerCard<engine::GameObject> cardLock;
    PerCard<engine::GameObject> cardWorn;
    PerCard<engine::GameObject> cardGaugeGroup;
    PerCard<engine::Image> cardGauge; // filled images, 0..1
    PerCard<engine::Text> cardGaugeText;
    PerCard<engine::GameObject> cardWearButton;

    // ---- overlays and pivots ----
    engine::Ref<engine::GameObject> cardTutorialObj;    // blocks closing while it shows
    engine::Ref<engine::GameObject> oneCardTutorialObj; // after the capsule machine's tutorial
    std::array<engine::Ref<engine::GameObject>, 5> costumeExplainObj;
    engine::Ref<engine::GameObject> getItemObj;
    engine::Ref<engine::GameObject> trPivotEarnedTop;
    engine::Ref<engine::GameObject> trPivotEarnedBottom;

    // ---- state ----
    int nowCostumeId = kBasicCostumeId;
    std::string nowGradeStr = "B";
    int nowEffectID = 0;
    int nowEffectIDNum = 0;
    CostumeInfo costumeInfo; // the record at the last rebuild that had one
    bool hasCostumeInfo = false;
    std::vector<int> CardUIIdList;
    bool isPageCheck = false;

    // Text keys by costume id minus 30.
    static constexpr std::array<std::string_view, kCards> kCostumeNames = {"Basic", "Alice", "Strape",
                                                                           "Duck",  "Velto", "Pilot"};
    // The mascot's idle effects by mood row "01".."04" and costume; nothing reads them yet.
    static std::string MirelIdleEffectName(int row, int costumeId);

    static void BuildTemplate(engine::GameObject& root);

    int NowCostumeID() const { return nowCostumeId; }

    void ShowPopup();
    void Close();
    void InitPopup();
    void ClickCardUI(int slot);
    void ClaimWearCostume(int slot);
    void ClaimItem();
    void GoToGacha();
    void ClickCloseTutorial();
    void OnCostumeWareItemReset();
    void SetCostumeCardUI() {}

    void SetCostumeUI();
    void SetEquipedUI();
    void SetNonEquipedUI(bool wearable);
    void SortCostumeCardUI();
    void SetCardUI(int slot, int costumeId);
    void ShowGuageAni(int slot, float value);
    static int GetNowCostumeItem();
    static void SetNowCostumeItem(int itemId);
    void CompleteWear();
    void FailedWear(const std::string& message);
    void CompleteClaimItem(const CostumeReward& reward);
    void FailedClaimItem(int seconds);
    // The charge and buff time format: "HH:MM:SS" below 6000 minutes, else "<days>D HH:MM:SS".
    static std::string RemainSaleTimeCal(int seconds);

    // ---- readable rules behind the panels ----
    // The gauge of `cards` out of `required`: a real fraction capped at 1; nothing required is full.
    static float GaugeValue(int cards, int required);
    // The amount of an item: "x" and the number below 1800, else whole minutes and "min".
    static std::string AmountText(int amount);
    // The number the effect text is formatted with: whole minutes from 1800 on, else the amount.
    static int EffectAmount(int amount);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void TweenComp();
    void TweenCompClose();
    void ShowGoToGacha();
    void SetEffectTexts();
    const CostumeInfo* Model() const { return hasCostumeInfo ? &costumeInfo : nullptr; }
    void CloseForConnection();
    engine::Routine GaugeRoutine(int slot, float value);

    std::array<engine::RoutineHandle, kCards> gaugeRoutines_;
    std::array<engine::Tween, kCards> gaugeTweens_;
    engine::Tween panelGaugeTween_;
    engine::EventHandlerId resetSubscription_ = 0;
    bool resetSubscribed_ = false;
};
