#include "session/GamePlayScene.h"

#include <string>
#include <utility>

#include "board/BoardTemplates.h"
#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/audio/SoundToolkit.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/popup/QuitPopup.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/SpriteClip.h"
#include "engine/StringFormat.h"
#include "engine/UIControls.h"
#include "progression/QuestRules.h"
#include "session/FloatingScore.h"
#include "session/GamePlayLayout.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "session/IngameTouchManager.h"
#include "session/IngameTutorialManager.h"
#include "session/IngameUIManager.h"
#include "session/ItemUsePopup.h"
#include "session/LevelClearText.h"
#include "session/SlideManager.h"

namespace {

template <class T>
T* Manager(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

engine::GameObject* Hidden(const char* name, engine::GameObject* parent) {
    engine::GameObject* object = engine::GameObject::CreateUI(name, parent);
    object->SetActive(false);
    return object;
}

template <class... T>
void MarkBuiltByScene(const engine::Object& sceneObject) {
    (T::MarkBuiltByScene(sceneObject), ...);
}

engine::Text* Label(const char* name, engine::GameObject* parent) {
    return engine::GameObject::CreateUI(name, parent)->AddComponent<engine::Text>();
}

} // namespace

void GamePlayScene::Register() { engine::SceneManager::RegisterScene(std::string(kSceneName), Build); }

void GamePlayScene::Build(engine::Scene& /*scene*/) {
    GameDataManager::EnsureLevelData();
    PlaceLevelRecord();
    SoundToolkit::Preload(); // read now, not in the frame of the level's first sound

    // The view: the board across the width, in the band between the HUD's bars.
    GamePlayLayout::AddCamera();

    // The board first: the session's goal table takes its icons from the image manager.
    BoardTemplates::Register();
    BoardTemplates::FillSprites(*Manager<IngameImageManager>("IngameImageManager"));
    // The clear popup's quest rows and the quest warning show the goal icons of this scene's own tables.
    if (ImageManager* images = ImageManager::Instance()) QuestRules::PlaceQuestSprites(*images);
    auto* map = Manager<IngameMapManager>("IngameMapManager");
    // The board's pieces draw inside its frame: refills enter at its top edge, not over the HUD.
    engine::GameObject* board = engine::GameObject::Create("Board");
    map->backgroundTileContainer = engine::GameObject::Create("BackgroundTiles", board);
    map->blockContainer = engine::GameObject::Create("Blocks", board);
    map->blockContainer->AddComponent<engine::SpriteClip>();
    Manager<IngameMatchManager>("IngameMatchManager");
    Manager<IngameTutorialManager>("IngameTutorialManager");

    // The touch handler, the display (it builds its own HUD when the scene wired none) and the
    // goal slide, before the session: its start drives all three.
    Manager<IngameTouchManager>("IngameTouchManager");
    auto* hud = Manager<IngameUIManager>("IngameUIManager");
    Manager<SlideManager>("SlideManager");
    // The item-use panel over the item bar, on the HUD's canvas: the HUD is built now rather
    // than when the display wakes.
    if (!hud->textLevel) hud->BuildHud(*hud->gameObject());
    if (engine::GameObject* bar = hud->uiBot.get())
        if (engine::Transform* canvas = bar->transform().parent()) ItemUsePopup::Build(canvas->gameObject());

    engine::GameObject* ui = engine::GameObject::CreateUI("IngameUI");
    engine::GameObject* coin = Hidden("CoinUI", ui);
    // The coin counter the shops and offers show at the top of the screen, above the blocker.
    engine::RectData& coinRect = coin->transform().rectData();
    coinRect.anchorMin = coinRect.anchorMax = coinRect.pivot = {0.5f, 1.f};
    coinRect.sizeDelta = {240.f, 70.f};
    coinRect.anchoredPosition = {-140.f, -24.f};
    auto* coinBar = coin->AddComponent<engine::Image>();
    coinBar->sprite = "coinshop_coin_bg";
    coinBar->raycastTarget = false;
    engine::GameObject* coinIcon = engine::GameObject::CreateUI("icon_coin", coin);
    coinIcon->transform().rectData().sizeDelta = {56.f, 56.f};
    coinIcon->transform().rectData().anchoredPosition = {-84.f, 0.f};
    auto* coinPicture = coinIcon->AddComponent<engine::Image>();
    coinPicture->sprite = "icon_coin";
    coinPicture->raycastTarget = false;
    // A press on the counter opens the coin shop over the popup it came with.
    coin->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (IngameStateManager* session = IngameStateManager::Instance()) session->OnPressCoinButton();
    });
    engine::GameObject* life = Hidden("LifeUI", ui);
    life->AddComponent<engine::Button>()->onClick.AddListener([] {
        if (IngameStateManager* session = IngameStateManager::Instance()) session->OnPressLifeButton();
    });

    auto* state = engine::GameObject::Create("IngameStateManager")->AddComponent<IngameStateManager>();
    state->CoinUI = coin;
    state->textCoin = Label("textCoin", coin);
    state->textCoin->fontSize = 36;
    state->textCoin->gameObject()->transform().rectData().sizeDelta = {150.f, 60.f};
    state->textCoin->gameObject()->transform().rectData().anchoredPosition = {30.f, 0.f};
    state->LifeUI = life;
    state->textLifeCount = Label("textLifeCount", life);
    state->textLifeTime = Label("textLifeTime", life);
    state->textLifeTime_FULL = Label("textLifeTime_FULL", life);
    state->infiniteLifeObj = Hidden("infiniteLifeObj", life);
    // Popups and their blocker over the HUD; the goal slide is the first popup to use them.
    const PopupLayer popups = GamePlayLayout::AddPopupLayer();
    PopupSceneRegistry::Register(GameGlobalData::INGAME_SCENE, popups.root, popups.blocker);
    // The quit popup's confirm leaves the level through the loading popup.
    QuitPopup::leaveLevel = [] {
        if (InGameLoadingPopup* loading = InGameLoadingPopup::Instance()) loading->ShowPopup(false, false, false);
        else engine::Debug::LogWarning("[POPUP] QuitPopup : no loading popup to leave the level with");
    };
    state->popUpBlocker = popups.blocker;
    state->LoadingBlocker = Hidden("LoadingBlocker", ui);
    state->LoadingTextAni = Hidden("LoadingTextAni", ui);
    // The clear banner flies over the popup blocker: last on the popup canvas.
    state->levelClearObject = LevelClearText::Build(*popups.root->parent());

    ConnectBoard(*map, *state);
    if (engine::GameObject* bar = hud->uiBot.get())
        if (engine::Transform* canvas = bar->transform().parent())
            map->onBigScore.Add(canvas->gameObject().AddComponent<FloatingScore>(), &FloatingScore::Show);
    // The scene's own managers: one asked for while the scene stands and not there is a fault
    // to see, not one to paper over with a new manager.
    MarkBuiltByScene<IngameImageManager, IngameMapManager, IngameMatchManager, IngameTutorialManager,
                     IngameTouchManager, IngameUIManager, SlideManager, IngameStateManager, ItemUsePopup>(*ui);
}

void GamePlayScene::BuildCapture(engine::Scene& scene, int capturedLevel, std::function<void()> onEnded) {
    Build(scene);
    IngameStateManager* state = engine::Engine::Current().FindObjectOfType<IngameStateManager>(true);
    if (!state) return;
    state->isDirectScene = true;
    state->capturedLevel = capturedLevel;
    if (onEnded) state->onCaptureWalkEnded.Add(state, [onEnded = std::move(onEnded)] { onEnded(); });
}

void GamePlayScene::ConnectBoard(IngameMapManager& map, IngameStateManager& state) {
    IngameStateManager* s = &state;
    map.onBlockCollected.Add(s, [s](BlockBase* bb, bool updateUICount) { s->CollectBlock(bb, updateUICount); });
    map.onCoverBroken.Add(s, [s](OBSTACLE_BLOCK_TYPE type) { s->CollectBlockCover(type); });
    map.onScore.Add(s, [s](int points) { s->AddScore(points, false); });
    map.onGoalEffect.Add(s, &IngameStateManager::TryCollectGoalEffect);
    map.onGoalCount.Add(s, &IngameStateManager::TryCollectGoalCount);
    map.onTouchLock.Add(s, &IngameStateManager::TouchLock);
    map.onJellyGoal.Add(s, &IngameStateManager::AddJellyGoal);
    map.onTurnSettled.Add(s, &IngameStateManager::CheckGameEnd);
    map.onNoClusterToTap.Add(s, &IngameStateManager::DoShuffle);
    map.onItemUsed.Add(s, &IngameStateManager::RemoveSelectedItem);
    map.onItemAimed.Add(s, &IngameStateManager::OnItemAimed);
    map.onItemRefused.Add(s, &IngameStateManager::OnItemRefused);
    map.onLevelBuilt.Add(s, &IngameStateManager::ApplyLevelPlan);
    map.onDirectLevelBuilt.Add(s, &IngameStateManager::TryCaptureLevel);
    map.onDirectLevelFailed.Add(s, [s] { s->onCaptureWalkEnded.Invoke(); });
    state.HandDownRules();
}

void GamePlayScene::UseLevelRecord(GameInfo_Json record) { levelRecord = std::move(record); }

void GamePlayScene::PlaceLevelRecord() {
    if (!levelRecord) return;
    if (levelRecord->gid < 1) {
        engine::Debug::LogError(engine::Format("[GamePlay] level record with gid {0} not placed", levelRecord->gid));
        return;
    }
    GameLevelDataContainer* levels = GameDataManager::LevelData();
    if (!levels) {
        GameDataManager::SetLevelData({});
        levels = GameDataManager::LevelData();
        if (!levels) return;
    }
    auto& list = levels->gameRankList;
    const auto at = static_cast<std::size_t>(levelRecord->gid - 1);
    if (list.size() <= at) list.resize(at + 1);
    list[at] = *levelRecord;
}
