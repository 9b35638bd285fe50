#include "lobby/LobbyScene.h"

#include <algorithm>
#include <string>
#include <utility>

#include "board/BoardTemplates.h"
#include "board/IngameImageManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "core/ui/DynamicScrollRect.h"
#include "core/ui/ImageManager.h"
#include "events/UINoticeBtn.h"
#include "events/TreasureboxManager.h"
#include "economy/Goods.h"
#include "engine/Templates.h"
#include "engine/UIControls.h"
#include "events/UIEventSaleBtn.h"
#include "events/UIOneTryBtn.h"
#include "lobby/Lobby.h"
#include "lobby/MiniMap.h"
#include "lobby/Stage.h"
#include "lobby/StageManager.h"
#include "lobby/StageRectOcclusion.h"
#include "progression/QuestRules.h"
#include "server/MessageFetcher.h"
#include "title/ForceUpdatePopup.h"

namespace {

constexpr float kBottomRowY = 16.f;    // the bottom bar's buttons over its centre
constexpr float kSideRowTop = -220.f;  // the side row's centre under the screen's top
constexpr float kFeaturePitch = 150.f; // a button with its label under it, clear of the next one

// Anchored to the parent's top (or bottom) centre.
engine::GameObject* PlaceAt(engine::GameObject& parent, std::string name, engine::Vector2 anchor,
                            engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* object = PopupLayout::Place(parent, std::move(name), position, size);
    engine::RectData& rect = object->transform().rectData();
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    return object;
}

engine::Image* AddImage(engine::GameObject& object, std::string sprite, bool raycast = false) {
    auto* image = object.AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->raycastTarget = raycast;
    return image;
}

engine::GameObject* Hidden(engine::GameObject* object) {
    object->SetActive(false);
    return object;
}

engine::Canvas* OwnCanvas(engine::GameObject& object, int order) {
    auto* canvas = object.AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = order;
    return canvas;
}

// A counter of the top bar: panel, icon, glow over the icon, number, and the goods target.
struct Counter {
    engine::GameObject* panel = nullptr;
    engine::GameObject* icon = nullptr;
    engine::Image* glow = nullptr;
    engine::Text* number = nullptr;
};

Counter BuildCounter(engine::GameObject& bar, const char* name, const char* iconSprite, float x) {
    Counter c;
    c.panel = PopupLayout::Place(bar, name, {x, 0.f}, {210.f, 76.f});
    AddImage(*c.panel, "lobby_counter");
    c.icon = PopupLayout::Place(*c.panel, std::string(name) + "Icon", {-78.f, 0.f}, {76.f, 76.f});
    AddImage(*c.icon, iconSprite);
    engine::GameObject* glow =
        Hidden(PopupLayout::Place(*c.icon, std::string(name) + "Glow", {0.f, 0.f}, {110.f, 110.f}));
    c.glow = AddImage(*glow, "lobby_counter_glow");
    c.number = PopupLayout::AddText(*c.panel, std::string(name) + "Text", "0", {22.f, 0.f}, {140.f, 60.f}, 34);
    return c;
}

// `icon`: the feature's own picture on the round button; none where the button shows pictures of its own.
engine::GameObject* FeatureButton(engine::GameObject& parent, const char* name, const char* label, const char* icon,
                                  engine::Vector2 position, bool shown = true) {
    engine::GameObject* button = PopupLayout::Place(parent, name, position, {120.f, 120.f});
    AddImage(*button, "lobby_button", true);
    if (icon) AddImage(*PopupLayout::Place(*button, "FeatureIcon", {0.f, 0.f}, {84.f, 84.f}), icon);
    PopupLayout::AddText(*button, "Label", label, {0.f, -74.f}, {140.f, 28.f}, 20);
    if (!shown) button->SetActive(false);
    return button;
}


// Makes `object` pressable and sends its presses to one of the lobby's handlers.
void OnPress(engine::GameObject& object, Lobby& lobby, void (Lobby::*handler)()) {
    if (auto* graphic = object.GetComponent<engine::Image>()) graphic->raycastTarget = true;
    auto* button = object.GetComponent<engine::Button>();
    if (!button) button = object.AddComponent<engine::Button>();
    button->onClick.AddListener([ref = engine::Ref<Lobby>(&lobby), handler] {
        if (Lobby* live = ref.get()) (live->*handler)();
    });
}

// The cover of a locked button, shown with its lock: it takes the presses the locked button
// ignores and answers each with the level that unlocks the feature (read at the press).
engine::GameObject* LockedPress(engine::GameObject& button, int (*unlockLevel)()) {
    engine::GameObject* cover = Hidden(PopupLayout::Place(button, "LockedPress", {0.f, 0.f}, {120.f, 120.f}));
    engine::Image* hit = AddImage(*cover, "", true);
    hit->color.a = 0.f; // only the badge inside shows
    cover->AddComponent<engine::Button>()->onClick.AddListener([unlockLevel] { Lobby::NoteUnlockLevel(unlockLevel()); });
    return cover;
}

// A lock badge over a button: the badge and its text ("Lv. N") on the locked press cover,
// hidden until a lock shows it.
engine::Text* LockBadge(engine::GameObject& button, engine::Ref<engine::GameObject>& badgeField, int (*unlockLevel)()) {
    engine::GameObject* cover = LockedPress(button, unlockLevel);
    engine::GameObject* badge = PopupLayout::Place(*cover, "LockBadge", {0.f, 0.f}, {120.f, 40.f});
    AddImage(*badge, "lobby_lock_badge");
    badgeField = cover;
    return PopupLayout::AddText(*badge, "Text", "", {0.f, 0.f}, {120.f, 40.f}, 20);
}

// Stands `button` `row` steps under the side row, in its column, anchored to the top as the row is.
engine::GameObject* UnderSideRow(engine::GameObject* button, int row) {
    engine::RectData& rect = button->transform().rectData();
    rect.anchorMin = {0.5f, 1.f};
    rect.anchorMax = {0.5f, 1.f};
    rect.anchoredPosition.y = kSideRowTop - kFeaturePitch * static_cast<float>(row);
    return button;
}

// The parts and presses of the feature, league and treasure buttons.
void WireFeatureButtons(Lobby& lobby, engine::GameObject& canvas) {
    if (engine::GameObject* quest = lobby.questButton.get()) {
        // Pressable only while unlocked; the press itself belongs to the menu buttons.
        if (!quest->GetComponent<engine::Button>()) quest->AddComponent<engine::Button>();
        lobby.questUnlockText =
            LockBadge(*quest, lobby.questUnlockLVObject, [] { return GameGlobalData::quest_min_level; });
        lobby.questTextObject = quest->FindChild("Label");
    }
    if (engine::GameObject* gacha = lobby.gachaButton.get()) OnPress(*gacha, lobby, &Lobby::ClickGachButton);
    engine::GameObject* closet =
        UnderSideRow(FeatureButton(canvas, "CostumeButton", "Closet", "lobby_icon_closet", {-280.f, 0.f}), 2);
    lobby.costumeButton = closet;
    lobby.costumeNewMark = Hidden(PopupLayout::Place(*closet, "NewMark", {40.f, 45.f}, {56.f, 32.f}));
    AddImage(*lobby.costumeNewMark.get(), "quest_new");
    PopupLayout::AddText(*lobby.costumeNewMark.get(), "Label", "NEW", {0.f, 0.f}, {56.f, 32.f}, 18);
    OnPress(*closet, lobby, &Lobby::ClickCostumeButton);
    if (engine::GameObject* fan = lobby.fanPageButton.get()) OnPress(*fan, lobby, &Lobby::OnClickFanPageButton);
    if (engine::GameObject* cross = lobby.crossPromotionButton.get())
        OnPress(*cross, lobby, &Lobby::ClickCrossPromotion);
    if (engine::GameObject* challenge = lobby.challengeButton.get()) {
        lobby.txtChallengeReaminTime =
            PopupLayout::AddText(*challenge, "txtChallengeReaminTime", "", {0.f, 70.f}, {160.f, 28.f}, 20);
        OnPress(*challenge, lobby, &Lobby::OnAWSChallengeClick);
    }

    if (engine::GameObject* league = lobby.leagueButton.get()) {
        lobby.leagueImage = league->GetComponent<engine::Image>();
        for (std::size_t i = 0; i < lobby.leagueGradeIcons.size(); ++i)
            if (engine::GameObject* icon = lobby.leagueGradeIcons[i].get())
                AddImage(*icon, "lobby_league_tier_" + std::to_string(i + 1));
        lobby.leagueRankingText = PopupLayout::AddText(*league, "leagueRankingText", "", {0.f, -40.f}, {120.f, 28.f}, 20);
        engine::GameObject* clock = Hidden(PopupLayout::Place(*league, "clockFrame", {0.f, 70.f}, {180.f, 30.f}));
        AddImage(*clock, "lobby_button_frame");
        lobby.clockFrame = clock;
        lobby.timeText = PopupLayout::AddText(*league, "timeText", "", {0.f, 70.f}, {180.f, 30.f}, 20);
        engine::GameObject* beginner = Hidden(PopupLayout::Place(*league, "beginnerFrame", {0.f, 70.f}, {150.f, 30.f}));
        AddImage(*beginner, "lobby_button_frame");
        PopupLayout::AddText(*beginner, "Text", "Beginner", {0.f, 0.f}, {150.f, 30.f}, 20);
        lobby.beginnerFrame = beginner;
        engine::GameObject* over = Hidden(PopupLayout::Place(*league, "contestOverFrame", {0.f, 70.f}, {150.f, 30.f}));
        AddImage(*over, "lobby_button_frame");
        PopupLayout::AddText(*over, "Text", "Finished", {0.f, 0.f}, {150.f, 30.f}, 20);
        lobby.contestOverFrame = over;
        lobby.legueUnlockText =
            LockBadge(*league, lobby.legueUnlockLVObject, [] { return GameGlobalData::leagueStartLevel; });
        lobby.medalAniText = PopupLayout::AddText(*league, "medalAniText", "", {50.f, 50.f}, {90.f, 28.f}, 20);
        OnPress(*league, lobby, &Lobby::LeagueButton);
    }
    if (engine::GameObject* treasure = lobby.treasureButton.get()) {
        lobby.treauseImage = treasure->GetComponent<engine::Image>();
        if (engine::GameObject* lock = lobby.treasureLock.get())
            AddImage(*PopupLayout::Place(*lock, "Picture", {0.f, 0.f}, {60.f, 60.f}), "lobby_lock_badge");
        OnPress(*treasure, lobby, &Lobby::CilckTreasureBoxButton);
    }
    lobby.tBoxUIObject = canvas.FindChild("TreasureBar");
}
} // namespace

// The level map: a list of stage pages growing upwards with its positioner, and the map's manager.
StageManager* LobbyScene::BuildStageMap(engine::GameObject& mapArea) {
    if (!engine::Templates::Has(Stage::kTemplateName)) StageManager::RegisterTemplates();
    if (ImageManager* images = ImageManager::Instance(); images && images->LobbYBackGroundImage.empty())
        for (int i = 0; i < 8; ++i) images->LobbYBackGroundImage.push_back("lobby_stage_bg_" + std::to_string(i));
    // The earned-item pictures (by Goods::Type) and the start boosters' icons (UFO, turtle, three moves).
    if (ImageManager* images = ImageManager::Instance(); images && images->earnItemImage.empty())
        for (int i = 0; i <= static_cast<int>(Goods::Type::SCISSORS); ++i)
            images->earnItemImage.push_back(Goods::EarnItemSpriteName(static_cast<Goods::Type>(i)));
    // The quest board's goal and reward pictures, by the indices QuestRules reads.
    if (ImageManager* images = ImageManager::Instance()) QuestRules::PlaceQuestSprites(*images);
    if (ImageManager* images = ImageManager::Instance(); images && images->BoosterItemImage.empty())
        images->BoosterItemImage = {Goods::EarnItemSpriteName(Goods::Type::UFO),
                                    Goods::EarnItemSpriteName(Goods::Type::TURTLE),
                                    Goods::EarnItemSpriteName(Goods::Type::MOVE_3)};

    engine::GameObject* scroll = engine::GameObject::CreateUI("StageScroll", &mapArea);
    PopupLayout::Stretch(*scroll);
    scroll->AddComponent<engine::RectMask2D>();
    AddImage(*scroll, "lobby_stage_scroll", true); // takes the drags
    engine::GameObject* content = engine::GameObject::CreateUI("Content", scroll);
    engine::RectData& rect = content->transform().rectData();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 0.f};
    rect.pivot = {0.5f, 0.f};
    rect.sizeDelta = {0.f, 2048.f};

    auto* list = scroll->AddComponent<DynamicScrollRectVerticalReverse>();
    list->content = content;
    list->movementType = engine::ScrollRect::MovementType::Clamped;
    auto* positioner = scroll->AddComponent<StageRectOcclusion>();
    positioner->_scrollRect = list;
    // The manager stands beside the map area, so that it starts even while the treasure map hides the map.
    engine::GameObject* managerObject =
        engine::GameObject::CreateUI("StageManager", mapArea.parent() ? mapArea.parent() : &mapArea);
    auto* map = managerObject->AddComponent<StageManager>();
    map->stageScroll = list;
    map->stageRectOcclusion = positioner;
    map->levelballSpriteList = {"levelball_locked",   "levelball_open",   "levelball_grade_0", "levelball_grade_1",
                                "levelball_grade_2", "levelball_grade_3", "levelball_grade_4"};
    StageManager::MarkBuiltByScene(*managerObject);
    return map;
}

void LobbyScene::Register() { engine::SceneManager::RegisterScene(std::string(Lobby::kSceneName), Build); }

void LobbyScene::Build(engine::Scene& /*scene*/) {
    GameDataManager::EnsureLevelData();

    engine::GameObject* canvas = engine::GameObject::CreateUI("LobbyCanvas");
    PopupLayout::Stretch(*canvas);
    canvas->AddComponent<engine::Canvas>();
    auto* lobby = canvas->AddComponent<Lobby>();

    // The map area: the stage map fills it with "Lobby II"; the treasure map shares the place.
    engine::GameObject* mapArea = engine::GameObject::CreateUI("LevelMap", canvas);
    PopupLayout::Stretch(*mapArea);
    AddImage(*mapArea, "lobby_bg");
    lobby->levelMap = mapArea;
    LobbyScene::BuildStageMap(*mapArea);
    engine::GameObject* treasure = Hidden(engine::GameObject::CreateUI("TreasureMap", canvas));
    PopupLayout::Stretch(*treasure);
    AddImage(*treasure, "lobby_treasure_bg");
    lobby->treasureMap = treasure;
    // The treasure map's manager stands beside the map, so that its timers and routines run
    // while the loading popup has yet to show the map; the balls, box and previews are the map's.
    engine::GameObject* treasureManagerObject = engine::GameObject::CreateUI("TreasureboxManager", canvas);
    treasureManagerObject->AddComponent<TreasureboxManager>()->BuildView(*treasure);
    TreasureboxManager::MarkBuiltByScene(*treasureManagerObject);
    lobby->levelMapLight = PopupLayout::Place(*canvas, "LevelMapLight", {0.f, 0.f}, {0.f, 0.f});
    lobby->treasureLight = Hidden(PopupLayout::Place(*canvas, "TreasureLight", {0.f, 0.f}, {0.f, 0.f}));

    // Top bar: lives, coins, medals.
    engine::GameObject* top = PlaceAt(*canvas, "TopBar", {0.5f, 1.f}, {0.f, -60.f}, {720.f, 110.f});
    AddImage(*top, "lobby_topbar");
    lobby->topBar = top;

    const Counter life = BuildCounter(*top, "LifeUI", "icon_heart", -235.f);
    lobby->LifeUI = life.panel;
    lobby->textLifeCount = life.number;
    lobby->imgHeartAlpha = life.glow;
    lobby->HeartPos = life.icon;
    engine::GameObject* infinite = Hidden(PopupLayout::Place(*life.icon, "infiniteLifeObj", {0.f, 0.f}, {60.f, 40.f}));
    PopupLayout::AddText(*infinite, "Label", "\xE2\x88\x9E", {0.f, 0.f}, {60.f, 40.f}, 36);
    lobby->infiniteLifeObj = infinite;
    lobby->textLifeTime = PopupLayout::AddText(*life.panel, "textLifeTime", "", {22.f, -50.f}, {170.f, 30.f}, 22);
    lobby->textLifeTime_FULL =
        PopupLayout::AddText(*life.panel, "textLifeTime_FULL", "", {22.f, -50.f}, {170.f, 30.f}, 22);

    OnPress(*life.panel, *lobby, &Lobby::ShowLifeShop);

    const Counter coin = BuildCounter(*top, "CoinUI", "icon_coin", 0.f);
    OnPress(*coin.panel, *lobby, &Lobby::ShowCoinShopPopup);
    lobby->CoinUI = coin.panel;
    lobby->CoinUICanvas = OwnCanvas(*coin.panel, kCoinBarOrder);
    lobby->CoinCanvas = OwnCanvas(*coin.number->gameObject(), kCoinBarOrder);
    lobby->textCoin = coin.number;
    lobby->imgCoinAlpha = coin.glow;
    lobby->CoinPos = coin.icon;
    engine::GameObject* sale = Hidden(PopupLayout::Place(*coin.panel, "SaleTimeObj", {22.f, -50.f}, {170.f, 30.f}));
    lobby->SaleTimeObj = sale;
    lobby->SaleTimeText = PopupLayout::AddText(*sale, "SaleTimeText", "", {0.f, 0.f}, {170.f, 30.f}, 22);

    const Counter medal = BuildCounter(*top, "HonorUI", "icon_medal", 235.f);
    lobby->HonorUI = medal.panel;
    lobby->HonorUICanvas = OwnCanvas(*medal.panel, kMedalBarOrder);
    lobby->textHonor = medal.number;
    lobby->imgMedalAlpha = medal.glow;
    lobby->MedalPos = medal.icon;
    engine::GameObject* buff = Hidden(PopupLayout::Place(*medal.panel, "medalBuffObj", {22.f, -50.f}, {170.f, 30.f}));
    lobby->medalBuffObj = buff;
    lobby->medalBufftimeText = PopupLayout::AddText(*buff, "medalBufftimeText", "", {0.f, 0.f}, {170.f, 30.f}, 22);

    // Side buttons under the top bar.
    engine::GameObject* side = PlaceAt(*canvas, "SideButtons", {0.5f, 1.f}, {0.f, kSideRowTop}, {720.f, 140.f});
    lobby->treasureButton = FeatureButton(*side, "TreasureButton", "Treasure", "lobby_icon_treasure", {-280.f, 0.f}, false);
    lobby->treasureLock = LockedPress(*lobby->treasureButton, [] { return GameGlobalData::treasure_start_level; });
    lobby->TboxTimeText =
        PopupLayout::AddText(*lobby->treasureButton, "TboxTimeText", "", {0.f, 70.f}, {160.f, 28.f}, 20);
    lobby->TboxUnlockText =
        PopupLayout::AddText(*lobby->treasureButton, "TboxUnlockText", "", {0.f, 0.f}, {160.f, 28.f}, 20);
    lobby->leagueButton = FeatureButton(*side, "LeagueButton", "League", nullptr, {-140.f, 0.f}, false);
    for (int i = 0; i < 4; ++i)
        lobby->leagueGradeIcons.push_back(Hidden(
            PopupLayout::Place(*lobby->leagueButton, "Grade" + std::to_string(i + 1), {0.f, 0.f}, {60.f, 60.f})));
    {
        // The one-clear button: its hats, the time left, the lock with its unlock level.
        engine::GameObject* oneTry = FeatureButton(*side, "UIOneTryBtn", "One clear", "lobby_icon_oneclear", {140.f, 0.f}, false);
        auto* view = oneTry->AddComponent<UIOneTryBtn>();
        if (auto* graphic = oneTry->GetComponent<engine::Image>()) graphic->raycastTarget = true;
        view->btnOneClear = oneTry->AddComponent<engine::Button>();
        for (int step = 1; step <= 3; ++step) {
            engine::GameObject* hat = PopupLayout::Place(*oneTry, "Hat" + std::to_string(step),
                                                         {-30.f + 30.f * static_cast<float>(step - 1), 20.f},
                                                         {40.f, 36.f});
            view->imgHats.push_back(AddImage(*hat, "oneclear_hat_" + std::to_string(step)));
        }
        engine::GameObject* lock = Hidden(PopupLayout::Place(*oneTry, "LockIcon", {40.f, 40.f}, {40.f, 40.f}));
        AddImage(*lock, "lobby_lock_badge");
        view->goLockIcon = lock;
        view->txtUnlockLevel = PopupLayout::AddText(*oneTry, "txtUnlockLevel", "", {0.f, -20.f}, {160.f, 28.f}, 20);
        view->txtRemain = PopupLayout::AddText(*oneTry, "txtRemain", "", {0.f, 70.f}, {160.f, 28.f}, 20);
        lobby->uiOneTryBtn = view;
    }
    {
        engine::GameObject* notice = FeatureButton(*side, "UINoticeBtn", "Notice", "lobby_icon_notice", {280.f, 0.f}, false);
        OnPress(*notice, *lobby, &Lobby::OnClickNotice);
        notice->AddComponent<::UINoticeBtn>()->btnNotice = notice->GetComponent<engine::Button>();
        lobby->UINoticeBtn = notice;
    }
    {
        engine::GameObject* saleObject = FeatureButton(*side, "UIEventSaleBtn", "Sale", "lobby_icon_sale", {0.f, 0.f}, false);
        auto* saleView = saleObject->AddComponent<UIEventSaleBtn>();
        saleView->btn = saleObject->AddComponent<engine::Button>();
        saleView->imgBG = saleObject->GetComponent<engine::Image>();
        saleView->txtRemainTime =
            PopupLayout::AddText(*saleObject, "txtRemainTime", "", {0.f, 70.f}, {160.f, 28.f}, 20);
        lobby->uiSaleBtn = saleView;
    }
    lobby->fanPageButton = FeatureButton(*canvas, "FanPageButton", "Fan page", "lobby_icon_fanpage", {280.f, -150.f}, false);
    lobby->crossPromotionButton = FeatureButton(*canvas, "CrossPromotionButton", "Games", "lobby_icon_games", {-280.f, -150.f}, false);
    // The promoted game's icon, once the promotion list's picture arrived.
    lobby->crossPromotionIcon =
        PopupLayout::AddImage(*lobby->crossPromotionButton.get(), "Icon", "", {0.f, 0.f}, {100.f, 100.f});
    lobby->challengeButton = UnderSideRow(
        FeatureButton(*canvas, "ChallengeButton", "Challenge", "lobby_icon_challenge", {280.f, 0.f}, false), 2);
    // The treasure map's bar takes the bottom bar's place, which hides while the treasure map shows:
    // under the top bar it would cover the side row's countdowns.
    engine::GameObject* treasureBar =
        Hidden(PlaceAt(*canvas, "TreasureBar", {0.5f, 0.f}, {0.f, 80.f}, {400.f, 40.f}));
    lobby->TboxUITimeText = PopupLayout::AddText(*treasureBar, "TboxUITimeText", "", {0.f, 0.f}, {400.f, 40.f}, 24);

    // Bottom bar: quest, gacha, inbox badge, mini map.
    engine::GameObject* bottom = PlaceAt(*canvas, "BottomBar", {0.5f, 0.f}, {0.f, 80.f}, {720.f, 160.f});
    AddImage(*bottom, "lobby_bottombar");
    lobby->bottomBar = bottom;
    lobby->bottomBarCanvas = OwnCanvas(*bottom, 9);
    // The buttons stand high enough in the bar for their labels to stay on screen.
    lobby->questButton = FeatureButton(*bottom, "QuestButton", "Quest", "lobby_icon_quest", {-250.f, kBottomRowY}, false);
    lobby->questButtonAni = Hidden(PopupLayout::Place(*lobby->questButton, "Attention", {40.f, 40.f}, {40.f, 40.f}));
    lobby->gachaButton = FeatureButton(*bottom, "GachaButton", "Gacha", "lobby_icon_gacha", {-100.f, kBottomRowY}, false);
    lobby->gachaFreeMark = Hidden(PopupLayout::Place(*lobby->gachaButton, "FreeMark", {40.f, 40.f}, {50.f, 30.f}));
    AddImage(*lobby->gachaFreeMark, "badge_free");
    lobby->gachaFreeAni = Hidden(PopupLayout::Place(*lobby->gachaButton, "FreeAni", {0.f, 0.f}, {0.f, 0.f}));
    lobby->gachaNormalAni = Hidden(PopupLayout::Place(*lobby->gachaButton, "NormalAni", {0.f, 0.f}, {0.f, 0.f}));
    OnPress(*lobby->questButton, *lobby, &Lobby::ShowQuest);
    engine::GameObject* inbox = FeatureButton(*bottom, "InboxButton", "Inbox", "lobby_icon_inbox", {100.f, kBottomRowY});
    OnPress(*inbox, *lobby, &Lobby::ShowMessage);
    lobby->messageCountObject = Hidden(PopupLayout::Place(*inbox, "messageCountObject", {42.f, 42.f}, {36.f, 36.f}));
    AddImage(*lobby->messageCountObject, "badge");
    lobby->miniMapButton = FeatureButton(*bottom, "MiniMapButton", "Map", "lobby_icon_map", {250.f, kBottomRowY});
    lobby->miniMapButton->AddComponent<engine::Button>()->onClick.AddListener([ref = engine::Ref<Lobby>(lobby)] {
        if (Lobby* live = ref.get()) live->OnMapShowButtonClick();
    });
    OnPress(*UnderSideRow(FeatureButton(*canvas, "OptionButton", "Options", "lobby_icon_options", {-280.f, 0.f}), 1),
            *lobby, &Lobby::ShowOption);
    OnPress(*UnderSideRow(FeatureButton(*canvas, "RankingButton", "Ranking", "lobby_icon_ranking", {280.f, 0.f}), 1),
            *lobby, &Lobby::ShowRanking);
    lobby->miniMapFrame = Hidden(PopupLayout::Place(*canvas, "MiniMapFrame", {0.f, 0.f}, {600.f, 900.f}));
    lobby->gachaTutorialOverlay = Hidden(engine::GameObject::CreateUI("GachaTutorialOverlay", bottom));
    PopupLayout::Stretch(*lobby->gachaTutorialOverlay);

    lobby->BunnyAniObject = Hidden(PopupLayout::Place(*canvas, "BunnyAniObject", {0.f, -300.f}, {200.f, 200.f}));
    AddImage(*lobby->BunnyAniObject, "lobby_bunny");
    lobby->devLabel = Hidden(PlaceAt(*canvas, "DevLabel", {0.5f, 1.f}, {0.f, -130.f}, {500.f, 30.f}));
    lobby->devLabelText = PopupLayout::AddText(*lobby->devLabel, "Text", "", {0.f, 0.f}, {500.f, 30.f}, 20);
    lobby->BuildCheatPanel(*canvas);

    WireFeatureButtons(*lobby, *canvas);

    // The goods fly above the bars and under the popups.
    engine::GameObject* earn = engine::GameObject::CreateUI("EarnParent", canvas);
    PopupLayout::Stretch(*earn);
    OwnCanvas(*earn, 50);
    lobby->EarnParent = earn;

    // The stage overview slides in over the bars, under the popups.
    lobby->map = MiniMap::Build(*canvas);

    // Popups, their blocker beneath them, and the network-wait display over everything.
    engine::GameObject* popupCanvas = engine::GameObject::CreateUI("PopupCanvas", canvas);
    PopupLayout::Stretch(*popupCanvas);
    OwnCanvas(*popupCanvas, kPopupSortingOrder);
    engine::GameObject* blocker = Hidden(engine::GameObject::CreateUI("PopupBlocker", popupCanvas));
    PopupLayout::Stretch(*blocker);
    AddImage(*blocker, "popup_blocker", true);
    engine::GameObject* popupRoot = engine::GameObject::CreateUI("PopupTr", popupCanvas);
    PopupLayout::Stretch(*popupRoot);
    lobby->PopupBlocker = blocker;
    lobby->PopupRoot = popupRoot;
    PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, popupRoot, blocker);
    // The lobby's own copy of the version-update popup (46), as the title has its own.
    ForceUpdatePopup::BuildUnder(*popupRoot, blocker);

    engine::GameObject* loading = Hidden(engine::GameObject::CreateUI("LoadingBlocker", popupCanvas));
    PopupLayout::Stretch(*loading);
    AddImage(*loading, "popup_blocker", true);
    lobby->LoadingBlocker = loading;
    engine::GameObject* loadingText =
        Hidden(PopupLayout::Place(*popupCanvas, "LoadingTextAni", {0.f, 0.f}, {140.f, 140.f}));
    AddImage(*loadingText, "loading_spinner");
    lobby->LoadingTextAni = loadingText;

    Lobby::MarkBuiltByScene(*canvas);

    // The inbox poller keeps the badge fresh while the player stays here.
    auto* fetcher = engine::GameObject::Create("MessageFetcher", canvas)->AddComponent<MessageFetcher>();
    fetcher->inboxRefreshed.Add(fetcher, [] {
        if (Lobby* live = Lobby::Existing()) live->UpdateMessageCount();
    });

    // The goal icons of the pre-level popup come from the board's sprite tables.
    auto* images = engine::GameObject::Create("IngameImageManager")->AddComponent<IngameImageManager>();
    BoardTemplates::FillSprites(*images);
}
