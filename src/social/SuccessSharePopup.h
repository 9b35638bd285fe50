#pragma once
// The share-your-result popup (popup state 90), offered when a clear popup closes after a
// notable result: a streak of clears (kind 0), a clear after a streak of failures (1), a
// clear on the last move (2). It shows the kind's picture and text, and its share button
// shares the picture "ShareImage1.jpg" through the share sheet. It never grants the share
// reward and never converts results; whatever happens, its close runs the action it was
// shown with (the way on to the next scene).
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "social/NativeShareManager.h"

namespace engine {
class GameObject;
}

// A share popup's text in the current language's font; line spacing 1 for Korean and
// Japanese, 0.75 otherwise.
void SetShareText(engine::Text* label, std::string text);

// The popup's view.
class UIShareSuccessPopup : public engine::Component {
public:
    engine::Ref<engine::Text> txtDesc;
    engine::Ref<engine::Image> img;
    engine::Ref<engine::Button> btnClose;
    engine::Ref<engine::Button> btnShare;

    void SetDesc(std::string desc);
    void SetImage(std::string sprite);
};

class SuccessSharePopup final : public PopupBase<SuccessSharePopup> {
public:
    // By kind: the picture (built-in "Images/HWShare/" + name) and the text key ({0}: the count).
    static constexpr std::array<std::string_view, 3> kImages = {"img_ShareSuccess_1", "img_ShareSuccess_2",
                                                                "img_ShareSuccess_3"};
    static constexpr std::array<std::string_view, 3> kDescKeys = {
        "Popup_Description_Hardware_Share_Message_Successive_Success",
        "Popup_Description_Hardware_Share_Message_Success_After_Failure",
        "Popup_Description_Hardware_Share_Message_Success_Last_Move"};
    static constexpr std::string_view kImageFolder = "Images/HWShare/";
    // The picture the share button shares, from the built-in resources.
    static constexpr std::string_view kShareImage = "ShareImage1.jpg";
    static constexpr std::string_view kShareTitleKey = "Common_Title_Share_Function_Normal_01";
    static constexpr std::string_view kShareMessageKey = "Common_Description_Share_Function_Normal_01";

    engine::Ref<UIShareSuccessPopup> ui;
    std::function<void()> OnClosePopup;

    static void BuildTemplate(engine::GameObject& root);

    // Kinds outside 0..2 show as kind 0.
    void ShowPopup(int type, int achiveCount, std::function<void()> OnClosePopupHandler);
    void TweenComp() { isTween = false; }
    void Close();
    void TweenCompClose();
    void OnClickClose();
    void OnClickShare();
    void OnShareCompleted(SharingResult result);
};
