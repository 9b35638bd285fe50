/*
 * Shows how a finished league ended for the player, with a sound, a sentence and an effect, and
 * reports it to analytics. The fields upOrDown, curreuntTier, nextTier and the earned reward are
 * read as soon as ShowPopup succeeds, so they must be filled before it. InitPopup then saves the
 * finished league, sends one result event and writes the sentence; the effect waits for TweenComp,
 * when the open animation ends. OKButton queues the next popup and closes this one, and
 * TweenCompClose returns the effect to its pool.
 */
#include "events/LeagueResultPopup.h"

#include <array>
#include <optional>
#include <utility>

#include "analytics/events/AppEventInfo.h"
#include "analytics/events/AppEventParameters.h"
#include "core/LocalDataManager.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "events/LeagueRewardPopup.h"
#include "lobby/Lobby.h"
#include "progression/LeagueFinished.h"
#include "progression/LeagueState.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using D = POPUP_DEFINE;
using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;

// One row per result: 1 up, 0 stay, -1 down.
struct ResultRow {
    int upOrDown;
    std::string_view sound;
    std::string_view sentenceKey;
    // Goes into both the template's name and its sprite's name, so changing it here renames both
    // together.
    std::string_view effectInfix;
};
// Searched by the upOrDown value and not by index, so the order of the rows carries no meaning.
constexpr std::array<ResultRow, 3> kResults = {{
    {1, SoundCommon::LEAGUE_PROMOTION, "Popup_Description_League_Tier_Up", "Up"},
    {0, SoundCommon::LEAGUE_STAY, "Popup_Description_League_Tier_Stay", "Same"},
    {-1, SoundCommon::LEAGUE_DEMOTION, "Popup_Description_League_Tier_Down", "Down"},
}};

// Null for a value other than 1, 0 or -1; callers take that as an unknown result and leave out
// sound, sentence and effect.
const ResultRow* ResultOf(int upOrDown) {
    for (const ResultRow& row : kResults)
        if (row.upOrDown == upOrDown) return &row;
    return nullptr;
}

// Null when there is no network manager, and possibly when it holds no user, so callers test the
// result before reading from it.
const UserInfo_Jons* User() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

void SetTopDepth(int depth) {
    if (Lobby* lobby = Lobby::Existing()) lobby->SetTopUIDepth(depth);
}

// The effect: the result's picture over a glow; the artwork's particles come with their canvases.
// Sized to keep clear of the title above it and the line of text below it.
void BuildResultEffect(engine::GameObject& root, std::string sprite) {
    root.transform().rectData().sizeDelta = {320.f, 320.f};
    engine::GameObject* picture = engine::GameObject::CreateUI("Picture", &root);
    picture->transform().rectData().sizeDelta = {320.f, 320.f};
    picture->AddComponent<engine::Image>()->sprite = std::move(sprite);
}

} // namespace

// Joins prefix, infix and tier suffix: upOrDown 1 gives "FX_RankUp" followed by the suffix of the
// tier. An unknown result gives an empty name, which SpawnDirection takes as nothing to spawn.
// Registration and spawning both build the name here, so they cannot drift apart.
std::string LeagueResultPopup::EffectName(int upOrDown, int tier) {
    const ResultRow* row = ResultOf(upOrDown);
    if (!row) return {};
    return "FX_Rank" + std::string(row->effectInfix) + std::string(LeagueState::TierSuffix(tier));
}

// Registers one template for each pair of result and tier. The tiers of one result share a
// picture, for example "fx_rank_Up"; their names alone differ.
void LeagueResultPopup::RegisterEffectTemplates() {
    for (const ResultRow& row : kResults)
        for (int tier = LeagueState::kBeginnerTier; tier <= LeagueState::kTopTier; ++tier) {
            const std::string name = EffectName(row.upOrDown, tier);
            // Lets BuildTemplate run again without registering a name twice.
            if (engine::Templates::Has(name)) continue;
            std::string sprite = "fx_rank_" + std::string(row.effectInfix);
            // The sprite name is captured by value because the builder can run long after this
            // loop's string is gone.
            engine::Templates::Register(name, [sprite](engine::GameObject& root) { BuildResultEffect(root, sprite); });
        }
}

// ---- the template ----

void LeagueResultPopup::BuildTemplate(engine::GameObject& root) {
    // The effects are spawned by name later, so their templates are registered along with the
    // popup's own.
    RegisterEffectTemplates();
    auto* popup = root.AddComponent<LeagueResultPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 700.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_League_Result", {0.f, 290.f}, {560.f, 70.f}, 40);
    popup->popupTransform = PopupLayout::Place(body, "EffectRoot", {0.f, 0.f}, {600.f, 600.f});
    // Below the result's effect, above the button.
    popup->informText = PopupLayout::AddText(body, "informText", "", {0.f, -175.f}, {560.f, 100.f}, 30);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(body, {0.f, -270.f}, {240.f, 90.f}, *popup, &LeagueResultPopup::OKButton)
            ->gameObject();
}

// ---- opening ----

void LeagueResultPopup::ShowPopup() {
    if (isTween) return;
    // When the opening is refused, InitPopup must not run: it raises a stored count and sends an
    // event, which would then report a result the player never saw.
    if (!BeginShow(D::POPUP_LEAGUERESULT, PopupBlocker::Lobby, &LeagueResultPopup::TweenComp)) return;
    InitPopup();
}

void LeagueResultPopup::TweenComp() {
    isTween = false;
    SpawnDirection();
}

// Runs once per successful opening and has lasting effects: each run saves the finished league,
// and for a known result adds one to a stored count. Calling it merely to refresh the text would
// count the result again.
void LeagueResultPopup::InitPopup() {
    const std::string tierName = LeagueState::TierName(nextTier);
    const UserInfo_Jons* user = User();
    AppEventInfo::leagueFinished().SaveToDevice(curreuntTier, GetLeagueRank(), user ? user->league_honor_point : 0);

    std::string sentence;
    if (const ResultRow* row = ResultOf(upOrDown)) {
        AudioManager::PlayEffect(row->sound, false);
        const LocaleManager* locale = LocaleManager::Instance();
        // Without a locale manager the key itself is shown; it holds no placeholder, so the tier
        // name does not appear.
        sentence = engine::Format(locale ? locale->GetStr(row->sentenceKey) : std::string(row->sentenceKey), tierName);
        if (upOrDown == 1) RankUpAppEvent();
        else if (upOrDown == 0) RankStayAppEvent();
        else RankDownAppEvent();
    }
    if (engine::Text* text = informText.get()) {
        text->text = std::move(sentence);
        if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(text);
    }
    SetTopDepth(1);
    ShowBlocker(PopupBlocker::Lobby);
}

// The rank is taken from the reward popup's instance. Outside the lobby scene, or without that
// popup, it is 0, which stands for unknown and not for a place.
int LeagueResultPopup::GetLeagueRank() const {
    if (GameGlobalData::CURRENT_SCENE != GameGlobalData::LOBBY_SCENE) return 0;
    const LeagueRewardPopup* reward = LeagueRewardPopup::Instance();
    return reward ? reward->userRanking : 0;
}

namespace {

// Reads a result count between two tiers, stores it plus one and gives the new value.
template <class Load, class Save>
int CountOnce(Load load, Save save, int from, int to) {
    // With no local data nothing is stored and the count is 0; otherwise the result is at least
    // one above what was loaded, so a stored 2 is saved and returned as 3.
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return 0;
    const int count = (local->*load)(from, to) + 1;
    (local->*save)(from, to, count);
    return count;
}

} // namespace

// Const for the popup's own fields, yet each call writes the raised count to local data. The count
// belongs to the pair of tiers, so moves between other tiers are counted separately. The stay and
// down versions work alike.
int LeagueResultPopup::GetRankUpCount() const {
    return CountOnce(&LocalDataManager::LoadLeagueRankUp, &LocalDataManager::SaveLeagueRankUp, curreuntTier, nextTier);
}
int LeagueResultPopup::GetRankStayCount() const {
    return CountOnce(&LocalDataManager::LoadLeagueRankStay, &LocalDataManager::SaveLeagueRankStay, curreuntTier,
                     nextTier);
}
int LeagueResultPopup::GetRankDownCount() const {
    return CountOnce(&LocalDataManager::LoadLeagueRankDown, &LocalDataManager::SaveLeagueRankDown, curreuntTier,
                     nextTier);
}

// An earnedItemID of 0 means no item. Otherwise the item's type comes from the server's catalogue,
// and a missing catalogue, an unlisted item or another type gives "ETC".
std::string LeagueResultPopup::GetRewardType() const {
    if (earnedItemID == 0) return "Coin Only";
    if (const NetworkManager* network = NetworkManager::Instance())
        if (const std::vector<ItemList_Json>* catalogue = network->itemList())
            for (const ItemList_Json& row : *catalogue)
                if (row.iid == earnedItemID) {
                    if (row.item_type == 1) return "Coin and Start Item";
                    if (row.item_type == 2) return "Coin and Ingame Item";
                    return "ETC";
                }
    return "ETC";
}

// 200 coins with two of item 3 give "Coin +200 Type 3 +2"; without an item the text ends after the
// coins.
std::string LeagueResultPopup::GetRewardTypeSpecific() const {
    std::string text = engine::Format("Coin +{0}", earnedCoinCount);
    if (earnedItemID != 0) text += engine::Format(" Type {0} +{1}", earnedItemID, earnedItemCount);
    return text;
}

std::string LeagueResultPopup::GetRewardItemSpecific() const {
    if (earnedItemID == 0) return "None";
    return engine::Format("Type {0} +{1}", earnedItemID, earnedItemCount);
}

namespace {

// The values index the three name tables in SendResultEvent, so their order must match: Up 0, Stay
// 1, Down 2.
enum class Result { Up, Stay, Down };

// The three result events share their parameter table; only the names, the count and the place
// of the level progression differ.
void SendResultEvent(const LeagueResultPopup& popup, Result result, int count) {
    const UserInfo_Jons* user = User();
    FacebookManager* social = FacebookManager::Instance();
    // Nothing is sent without a user or the social manager, but the count has been raised already,
    // since it is an argument evaluated before this call.
    if (!user || !social) return;
    static constexpr std::string_view kEvents[] = {"LEAGUE_RESULT_UP_M", "LEAGUE_RESULT_STAY_M", "LEAGUE_RESULT_DOWN_M"};
    static constexpr std::string_view kTierKeys[] = {"PLAYER_UP_LEAGUE", "PLAYER_STAY_LEAGUE", "PLAYER_DOWN_LEAGUE"};
    static constexpr std::string_view kCountKeys[] = {"PLAYER_LEAGUE_UP_COUNT", "PLAYER_LEAGUE_STAY_COUNT",
                                                      "PLAYER_LEAGUE_DOWN_COUNT"};
    const auto index = static_cast<std::size_t>(result);
    // Levels gained since at_level was recorded: level 48 now and 40 then give 8.
    const int progression = user->game_level - popup.at_level;

    platform::EventParameters parameters;
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(parameters, ParamType::DID_PLAYER_EVER_PAY);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
    // Takes the reward back out of the balance, which relies on user->coin already including it:
    // 1500 with 200 earned reports 1300.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", user->coin - popup.earnedCoinCount);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_TIME_IN_A_DAY);
    parameters.Set(kTierKeys[index], popup.nextTier);
    if (result == Result::Up) parameters.Set("LEAGUE_LEVEL_PROGRESSION", progression);
    parameters.Set(kCountKeys[index], count);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_TOTAL_MEDAL_POINT);
    parameters.Set("PLAYER_RANKING_IN_LEAGUE", popup.GetLeagueRank());
    parameters.Set("REWARD_TYPE", popup.GetRewardType());
    parameters.Set("REWARD_TYPE_SPECIFIC", popup.GetRewardTypeSpecific());
    parameters.Set("REWARD_COIN_SPECIFIC", popup.earnedCoinCount);
    parameters.Set("REWARD_ITEM_SPECIFIC", popup.GetRewardItemSpecific());
    if (result != Result::Up) parameters.Set("LEAGUE_LEVEL_PROGRESSION", progression);
    parameters.Set("DAYS_SPENT_GETTING_REWARD", popup.league_day_spent);
    social->SendAppEvent(kEvents[index], static_cast<float>(user->league_honor_point), parameters);
}

} // namespace

void LeagueResultPopup::RankUpAppEvent() { SendResultEvent(*this, Result::Up, GetRankUpCount()); }
void LeagueResultPopup::RankStayAppEvent() { SendResultEvent(*this, Result::Stay, GetRankStayCount()); }
void LeagueResultPopup::RankDownAppEvent() { SendResultEvent(*this, Result::Down, GetRankDownCount()); }

// ---- the effect ----

void LeagueResultPopup::SpawnDirection() {
    const std::string name = EffectName(upOrDown, curreuntTier);
    engine::GameObject* parent = popupTransform.get();
    if (name.empty() || !parent) return; // no effect for an unknown result
    engine::GameObject* effect = engine::PoolManager::Pools(kEffectPool).Spawn(name, parent);
    if (!effect) return;
    effect->transform().localScale = {1.f, 1.f, 1.f};
    // Raised by 40, the 320-high picture spans -120 to 200 around the centre, between the text's
    // top edge at -125 and the title's lower edge at 255.
    effect->transform().rectData().anchoredPosition = {0.f, 40.f};
    effect->transform().SetAsLastSibling();
    // Kept so that TweenCompClose can hand the effect back to the pool.
    spawn = effect;
}

// ---- OK and closing ----

void LeagueResultPopup::OKButton() {
    if (isTween) return;
    // Offline, the league icon and the lobby's button are switched off and the connection popup is
    // queued in place of the rejoin popup.
    if (NetworkManager::IsOffLine()) {
        if (NetworkManager* network = NetworkManager::Instance()) network->showLeagueIcon = false;
        if (Lobby* lobby = Lobby::Existing()) SetActive(lobby->leagueButton, false);
        Close();
        D::Add(D::POPUP_CONNECTION);
        return;
    }
    D::Add(D::POPUP_LEAGUEREJOIN);
    Close();
}

void LeagueResultPopup::Close() { BeginClose(&LeagueResultPopup::TweenCompClose); }

void LeagueResultPopup::TweenCompClose() {
    FinishClose();
    SetTopDepth(1);
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    engine::GameObject* effect = spawn.get();
    // Cleared before the early return, so a later close cannot pick up this effect again.
    spawn = {};
    if (!effect) return;
    engine::Pool& pool = engine::PoolManager::Pools(kEffectPool);
    // An effect the pool no longer counts as spawned is left alone, so it is not returned twice.
    if (pool.IsSpawned(effect)) pool.Despawn(effect);
}
