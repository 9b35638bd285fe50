/*
 * Builds the object tree shared by the coin offer and the video offer and stores the pieces in
 * ContinueOfferParts, where the popup's later steps find them. Kind changes the texts, the button
 * pictures and whether the paid button carries a price or a video icon; the rest is the same for
 * both. Parts that depend on the level start hidden, and objects added later lie over earlier
 * ones, so the order of the calls matters.
 */
#include "session/ContinueOfferLayout.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/StringFormat.h"
#include "session/ComtinuePopup.h"

namespace {

constexpr float kIconStep = 130.f;

engine::Image* AddImage(engine::GameObject& parent, std::string name, std::string sprite, engine::Vector2 position,
                        engine::Vector2 size) {
    auto* image = PopupLayout::Place(parent, std::move(name), position, size)->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    // These pictures also lie on top of buttons, so they must not catch the presses meant for the
    // button below.
    image->raycastTarget = false;
    return image;
}

// A speech bubble above the panel's top left, hidden until a hard or crown-league level asks.
void AddBubble(engine::GameObject& body, const char* name, engine::Ref<engine::GameObject>& bubble,
               engine::Ref<engine::Text>& label) {
    // Tall enough that two lines sit inside the cloud's body, which lies a little below its middle.
    engine::Image* image = AddImage(body, name, "talk_bubble", {-160.f, 455.f}, {330.f, 170.f});
    // Both references belong to the caller's parts, so the popup can later fill and show the
    // bubble without searching for it by name.
    bubble = image->gameObject();
    label = PopupLayout::AddText(*image->gameObject(), "Text", "", {0.f, -6.f}, {240.f, 76.f}, 19);
    label->color = engine::Color(0.2f, 0.2f, 0.23f); // dark on the light bubble
    image->gameObject()->SetActive(false);
}

// The "5" or "3" moves badge and the coin price beside it, on a continue button.
engine::Text* AddPrice(engine::GameObject& button) {
    // The icon spans -108 to -52 and the price box starts at -50, so the two sit side by side
    // without overlapping.
    AddImage(button, "IconCoin", "icon_coin", {-80.f, 0.f}, {56.f, 56.f});
    return PopupLayout::AddText(button, "Price", "", {10.f, 0.f}, {120.f, 60.f}, 34);
}

} // namespace

// Returns the price label of the paid button, or null for a video offer, which has none. The label
// of the free button is stored in parts.FreeCoinText for both kinds.
engine::Text* ContinueOfferLayout::Build(engine::GameObject& root, PopupParts& popup, ContinueOfferParts& parts, Kind kind,
                                Actions actions) {
    const PopupFrame frame = PopupLayout::BuildFrame(root, popup, {640.f, 760.f});
    engine::GameObject& body = *frame.MainBG;

    // The dressing of a hard or crown-league level lies under everything else.
    parts.goBGHardLevel = AddImage(body, "BGHardLevel", "continue_bg_hard", {0.f, 0.f}, {640.f, 760.f})->gameObject();
    parts.goBGCrownLevel =
        AddImage(body, "BGCrownLevel", "continue_bg_crown", {0.f, 0.f}, {640.f, 760.f})->gameObject();
    // Both backgrounds fill the whole panel at the same place, so at most one should be switched
    // on for a level.
    parts.goBGHardLevel->SetActive(false);
    parts.goBGCrownLevel->SetActive(false);

    const bool video = kind == Kind::Video;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Continue", {0.f, 320.f}, {560.f, 70.f}, 44);
    PopupLayout::AddLocaleText(body, "Desc", video ? "Popup_Description_Continue_AD" : "Popup_Description_Continue",
                               {0.f, 235.f}, {560.f, 80.f}, 28);

    // One goal row per goal count, icons centred; each icon carries a reached and a missing mark.
    for (int n = 1; n <= ContinueOfferParts::kMaxGoals; ++n) {
        const auto row = static_cast<std::size_t>(n - 1);
        engine::GameObject* rowObject =
            PopupLayout::Place(body, engine::Format("Collect_{0}", n), {0.f, 85.f}, {560.f, 140.f});
        parts.Collect[row] = rowObject;
        for (int i = 0; i < n; ++i) {
            const auto slot = static_cast<std::size_t>(i);
            // A single goal has no second number: n = 1 gives col1, while the second of three
            // goals gives col3_2, check3_2 and fail3_2.
            const std::string suffix = n == 1 ? "1" : engine::Format("{0}_{1}", n, i + 1);
            // Centres the row on 0 for each count: three goals sit at -130, 0 and 130, four at
            // -195, -65, 65 and 195. With four, the last mark ends at 195 + 38 + 24 = 257, still
            // inside the row's half width of 280.
            const float x = (static_cast<float>(i) - static_cast<float>(n - 1) / 2.f) * kIconStep;
            engine::Image* icon = AddImage(*rowObject, "col" + suffix, "", {x, 0.f}, {100.f, 100.f});
            parts.col[row][slot] = icon;
            // The reached and missing marks share one spot at the icon's lower right, so only one
            // of them should be visible for a goal.
            parts.check[row][slot] =
                AddImage(*rowObject, "check" + suffix, "icon_check", {x + 38.f, -38.f}, {48.f, 48.f})->gameObject();
            parts.fail[row][slot] =
                AddImage(*rowObject, "fail" + suffix, "icon_fail", {x + 38.f, -38.f}, {48.f, 48.f})->gameObject();
        }
        // The four rows overlap at the same position; all start hidden so that just the one
        // matching the level's goal count need be shown.
        rowObject->SetActive(false);
    }
    parts.ScoreObj = PopupLayout::Place(body, "ScoreObj", {0.f, 85.f}, {560.f, 140.f});
    parts.ScoreObj->SetActive(false);

    // The paid continue: coins for five moves, or a video for three.
    engine::GameObject* normal = PopupLayout::Place(body, "NormalButton", {0.f, -150.f}, {360.f, 120.f});
    parts.NormalButton = normal;
    engine::Button* paid = PopupLayout::AddButton(*normal, video ? "WatchButton" : "ContinueButton",
                                                  video ? "btn_watch" : "btn_continue", {0.f, 0.f}, {360.f, 120.f},
                                                  actions.onContinue);
    PopupLayout::AddLocaleText(*paid->gameObject(), "Label", video ? "Popup_Button_Watch" : "Popup_Button_Continue",
                               {0.f, 26.f}, {320.f, 50.f}, 32);
    engine::Text* coinText = nullptr;
    if (video) {
        AddImage(*paid->gameObject(), "IconVideo", "icon_video", {0.f, -24.f}, {60.f, 44.f});
    } else {
        engine::GameObject* priceRow = PopupLayout::Place(*paid->gameObject(), "PriceRow", {0.f, -24.f}, {300.f, 60.f});
        coinText = AddPrice(*priceRow);
    }

    // The free continue, with the price it saves struck through beside it.
    engine::GameObject* free = PopupLayout::Place(body, "FreeButtonGroup", {0.f, -150.f}, {360.f, 120.f});
    // This group covers the same area as the paid one. It is hidden below, so the template starts
    // with the paid button and the two never show together by default.
    parts.FreeButton = free;
    engine::Button* freeButton =
        PopupLayout::AddButton(*free, "FreeButton", "btn_free", {0.f, 0.f}, {360.f, 120.f}, actions.onFree);
    PopupLayout::AddLocaleText(*freeButton->gameObject(), "Label", "Popup_Button_Free", {0.f, 26.f}, {320.f, 50.f},
                               32);
    engine::GameObject* saved = PopupLayout::Place(*freeButton->gameObject(), "PriceRow", {0.f, -24.f}, {300.f, 60.f});
    parts.FreeCoinText = AddPrice(*saved);
    // Added after the icon and the price so that it is drawn across them, from -120 to 50.
    AddImage(*saved, "Strike", "price_strike", {-35.f, 0.f}, {170.f, 6.f});
    free->SetActive(false);

    // The animation gets the two button groups rather than the buttons inside them, the same
    // objects the popup switches on and off.
    frame.tween->Button1 = normal;
    frame.tween->Button2 = free;
    // Centred at 290, 350 with a size of 80, the button reaches 330, 390 and so overhangs the
    // panel's corner at 320, 380 by 10 each way.
    frame.tween->CloseButton =
        PopupLayout::AddButton(body, "CloseButton", "btn_close", {290.f, 350.f}, {80.f, 80.f}, actions.onClose)
            ->gameObject();

    // The bubbles come last so that they lie over the panel's other contents.
    AddBubble(body, "TalkBubble", parts.goTalkBubble, parts.txtTalkBubble);
    AddBubble(body, "TalkBubbleCrown", parts.goTalkBubbleCrown, parts.txtTalkBubbleCrown);
    return coinText;
}
