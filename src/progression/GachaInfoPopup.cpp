#include "progression/GachaInfoPopup.h"

#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"

namespace {

void SetText(const engine::Ref<engine::Text>& label, std::string_view key) {
    engine::Text* live = label.get();
    if (!live) return;
    const LocaleManager* locale = LocaleManager::Instance();
    if (locale) locale->UpdateFont(live);
    live->text = locale ? locale->GetStr(key) : std::string(key);
}

} // namespace

void GachaInfoPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<GachaInfoPopup>();
    // Its own blocker, under the panel: the gacha behind takes no press meanwhile.
    engine::GameObject* blocker = engine::GameObject::CreateUI("Blocker", &root);
    PopupLayout::Stretch(*blocker);
    auto* dim = blocker->AddComponent<engine::Image>();
    dim->sprite = "popup_blocker";
    blocker->SetActive(false);
    popup->blockerObj = blocker;

    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 800.f});
    engine::GameObject& body = *frame.MainBG;
    popup->titleText = PopupLayout::AddText(body, "Title", "", {0.f, 340.f}, {520.f, 60.f}, 36);
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {255.f, 345.f},
                                                      {70.f, 70.f}, *popup, &GachaInfoPopup::OnCloseClick)
                                   ->gameObject();
    popup->freeInfoObj = PopupLayout::AddImage(body, "FreeInfo", "gacha_machine_free", {0.f, 120.f}, {220.f, 300.f})
                             ->gameObject();
    popup->premiumInfoObj = PopupLayout::AddImage(body, "PremiumInfo", "gacha_machine_coin", {-90.f, 120.f},
                                                  {220.f, 300.f})
                                ->gameObject();
    popup->goldInfoObj = PopupLayout::AddImage(body, "GoldInfo", "GachaBallUpImage_2", {130.f, 120.f}, {150.f, 150.f})
                             ->gameObject();
    popup->pinkText = PopupLayout::AddText(body, "PinkText", "", {0.f, -110.f}, {520.f, 120.f}, 28);
    popup->blueText = PopupLayout::AddText(body, "BlueText", "", {0.f, -250.f}, {520.f, 120.f}, 28);
}

GachaInfoPopup::Keys GachaInfoPopup::KeysOf(TYPE type) {
    if (type == TYPE::COIN)
        return {"Popup_Title_Coin_Capsule_Explain", "Popup_Description_Capsule_Explain_04",
                "Popup_Description_Capsule_Explain_05"};
    return {"Popup_Title_Free_Capsule_Explain", "Popup_Description_Capsule_Explain_07",
            "Popup_Description_Capsule_Explain_08"};
}

void GachaInfoPopup::ShowPopup(TYPE type) {
    if (isTween) return;
    shownType = type;
    const bool coin = type == TYPE::COIN;
    engine::SetActive(freeInfoObj, !coin);
    engine::SetActive(premiumInfoObj, coin);
    engine::SetActive(goldInfoObj, coin);
    const Keys keys = KeysOf(type);
    SetText(titleText, keys.title);
    SetText(pinkText, keys.pink);
    SetText(blueText, keys.blue);
    // No popup id: the popup state stays the gacha's.
    engine::SetActive(blockerObj, true);
    engine::SetActive(Switch, true);
    isTween = true;
    if (PopupTween* tween = popupTween.get())
        tween->ShowPopup([self = engine::Ref<GachaInfoPopup>(this)] {
            if (GachaInfoPopup* live = self.get()) live->TweenComp();
        });
    else
        TweenComp();
}

void GachaInfoPopup::TweenComp() { isTween = false; }

void GachaInfoPopup::OnCloseClick() {
    if (isClosing_ || !Shown()) return;
    isClosing_ = true;
    if (PopupTween* tween = popupTween.get())
        tween->ClosePopup([self = engine::Ref<GachaInfoPopup>(this)] {
            if (GachaInfoPopup* live = self.get()) live->TweenCompClose();
        });
    else
        TweenCompClose();
}

void GachaInfoPopup::TweenCompClose() {
    engine::SetActive(Switch, false);
    engine::SetActive(blockerObj, false);
    isClosing_ = false;
    isTween = false;
}

bool GachaInfoPopup::Shown() const { return Switch && Switch->activeSelf(); }
