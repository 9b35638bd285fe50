#pragma once
// The explanation of one machine of the gacha, over the gacha popup: the free machine or the
// coin machine (with its gold capsule). No popup id: the popup state stays the gacha's.
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"

class GachaInfoPopup final : public PopupBase<GachaInfoPopup> {
public:
    enum class TYPE { FREE = 0, COIN = 1 };

    engine::Ref<engine::GameObject> freeInfoObj;
    engine::Ref<engine::GameObject> premiumInfoObj;
    engine::Ref<engine::GameObject> goldInfoObj;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> pinkText;
    engine::Ref<engine::Text> blueText;
    TYPE shownType = TYPE::FREE;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup(TYPE type);
    void OnCloseClick();

    // The three keys of a machine: title, pink label, blue label.
    struct Keys {
        std::string_view title;
        std::string_view pink;
        std::string_view blue;
    };
    static Keys KeysOf(TYPE type);

private:
    void TweenComp();
    void TweenCompClose();
    bool isClosing_ = false;
};
