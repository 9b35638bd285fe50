/*
 * Builds one level ball, gives it one of three looks and turns a tap into a level start. Each look
 * method sets the sprite, the outline, the number's place, the crystal and the tappable flag
 * together, so a re-bound ball keeps nothing of its former look. The number can hang on another
 * parent while the ball is in use; Awake remembers its place and OnDespawn brings it home.
 */
#include "lobby/LevelBall.h"

#include "core/GameGlobalData.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"

namespace {

// Moves the upper edge of a rect to `top` (its offset from the anchors), keeping the lower edge.
void SetTopOffset(engine::RectData& rect, float top) {
    // The lower edge lies pivot.y of the height below the anchored position. With height 46, pivot
    // 0.5 and y -15.2 it is -38.2; a top of 17.2 then gives height 55.4 and y -10.5, and the lower
    // edge is still -38.2.
    const float bottom = rect.anchoredPosition.y - rect.sizeDelta.y * rect.pivot.y;
    rect.sizeDelta.y = top - bottom;
    rect.anchoredPosition.y = bottom + rect.sizeDelta.y * rect.pivot.y;
}

constexpr engine::Vector2 kNumberSize{110.f, 46.f};

} // namespace

void LevelBall::BuildTemplate(engine::GameObject& root) {
    root.transform().rectData().sizeDelta = {110.f, 110.f};
    auto* ball = root.AddComponent<LevelBall>();
    ball->rectTransform = &root;

    engine::GameObject* image = PopupLayout::Place(root, "Image", {0.f, 0.f}, {110.f, 110.f});
    auto* img = image->AddComponent<engine::Image>();
    img->raycastTarget = true;
    ball->img = img;

    engine::GameObject* crystal = PopupLayout::Place(root, "CrystalAni", {0.f, 6.1f}, {130.f, 130.f});
    crystal->AddComponent<engine::Image>()->sprite = "levelball_crystal_glow";
    crystal->GetComponent<engine::Image>()->raycastTarget = false;
    crystal->SetActive(false);
    ball->animator = crystal;

    engine::Text* number = PopupLayout::AddText(root, "Number", "", {0.f, 0.f}, kNumberSize, 34);
    number->raycastTarget = false;
    ball->txt = number;
    auto* outline = number->gameObject()->AddComponent<engine::Outline>();
    outline->setEnabled(false);
    ball->outline = outline;

    auto* button = root.AddComponent<engine::Button>();
    button->targetGraphic = img;
    ball->btnLevelBall = button;
    // The listener holds a Ref and looks the ball up at each tap, so a tap after the ball is gone
    // does nothing.
    engine::Ref<LevelBall> self(ball);
    button->onClick.AddListener([self] {
        if (LevelBall* live = self.get()) live->OnTap();
    });
}

void LevelBall::Awake() {
    if (engine::Text* number = txt.get()) textLocalPosition = number->transform().localPosition;
}

void LevelBall::SetLevelBallImage(const std::string& newSprite, engine::Vector2 newPos) {
    engine::Image* image = img.get();
    if (!image) return;
    image->sprite = newSprite;
    // The native size comes from the sprite, so it is taken after the sprite is set.
    image->SetNativeSize();
    image->transform().rectData().anchoredPosition = newPos;
}

void LevelBall::SetActiveLevelBallImage(bool bActive) {
    if (engine::Image* image = img.get()) image->gameObject()->SetActive(bActive);
}

void LevelBall::OnDespawn() {
    engine::Text* number = txt.get();
    if (!number) return;
    // The parent comes first: localPosition is relative to it, so the saved place is right only
    // once the number is back on the ball.
    number->transform().SetParent(&transform(), false);
    number->transform().localPosition = textLocalPosition;
}

void LevelBall::SetActiveHardLevelBottom(bool /*bActive*/) {
    // Hard levels look like the others on the map.
}

namespace {
const std::string& SpriteOf(int index) {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    const StageManager* map = StageManager::Existing();
    if (!map || index < 0 || index >= static_cast<int>(map->levelballSpriteList.size())) return none;
    return map->levelballSpriteList[static_cast<std::size_t>(index)];
}

void PlaceNumber(engine::Text& number, bool record) {
    engine::RectData& rect = number.transform().rectData();
    // Size and position are reset before SetTopOffset, which computes from both. Otherwise the
    // result would depend on the look the ball had before.
    rect.sizeDelta = kNumberSize;
    rect.anchoredPosition = record ? engine::Vector2{0.f, -15.2f} : engine::Vector2{0.f, 0.f};
    SetTopOffset(rect, record ? 17.2f : -5.f);
}
} // namespace

void LevelBall::SetLockedLook() {
    SetLevelBallImage(SpriteOf(0), {0.f, 0.f});
    if (engine::Outline* o = outline.get()) o->setEnabled(false);
    if (engine::Text* number = txt.get()) PlaceNumber(*number, false);
    if (engine::GameObject* crystal = animator.get()) crystal->SetActive(false);
    tappable = false;
}

void LevelBall::SetOpenLook() {
    SetLevelBallImage(SpriteOf(1), {0.f, 0.f});
    if (engine::Outline* o = outline.get()) o->setEnabled(false);
    if (engine::Text* number = txt.get()) PlaceNumber(*number, false);
    if (engine::GameObject* crystal = animator.get()) crystal->SetActive(false);
    tappable = true;
}

void LevelBall::SetRecordLook(int grade) {
    // Sprites 0 and 1 are the locked and open balls, so records start at 2. Grade 4 takes sprite 6
    // and is the one grade that also shows the crystal.
    SetLevelBallImage(SpriteOf(2 + grade), {0.f, 6.1f});
    if (engine::Outline* o = outline.get()) o->setEnabled(true);
    if (engine::Text* number = txt.get()) PlaceNumber(*number, true);
    if (engine::GameObject* crystal = animator.get()) crystal->SetActive(grade == 4);
    tappable = true;
}

void LevelBall::OnTap() {
    // A locked ball ends here, before either the level start or the collect data request.
    if (!tappable) return;
    Lobby* lobby = Lobby::Existing();
    if (!lobby) {
        engine::Debug::LogWarning("[LevelBall] a ball was tapped outside the lobby");
        return;
    }
    lobby->GameStart(gid, false, false);
    if (NetworkManager* network = NetworkManager::Instance()) network->GetLevelCollectData(gid);
}
