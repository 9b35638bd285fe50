/*
 * Fills one row of the league ranking from a member record. SetItem drives it: it adjusts and
 * stores the record, then the arrow, reward and name methods read the stored copy, and the
 * portrait comes last because it may need a request that is answered later. The tier comes from
 * the player's own user record, not from the row. A late picture is matched to the row through
 * uidString, since the row can be bound to another member in the meantime.
 */
#include "events/UserItem.h"

#include <array>
#include <string_view>

#include "core/GameUtils.h"
#include "core/NumberText.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "progression/LeagueState.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

// The order matters: rival -n takes entry n - 1, so id -1 is "Bunny" and id -9 is "Tiny". The id
// checks further down stop at -9 to match these nine entries.
constexpr std::array<std::string_view, 9> kRivalNames = {"Bunny", "Tobrun", "Zevo",  "Zudava", "Ziva",
                                                          "Vozur", "Vaddo",  "Jack", "Tiny"};
constexpr std::string_view kYou = "You";
constexpr engine::Color kYouColour{0.25f, 0.074f, 0.792f, 1.f};
constexpr engine::Color kNameColour{0.f, 0.45f, 0.58f, 1.f};
// Indices into the DummyImage list. Rivals use 1 to 9 there, so a member without a social picture
// shares number 7 with rival -7.
constexpr int kOwnStockPicture = 0;
constexpr int kMemberStockPicture = 7;

// Calls SetActive only when the state really changes, so binding a row again doesn't switch
// objects that are already right.
void Show(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* live = object.get(); live && live->activeSelf() != active) live->SetActive(active);
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (engine::Text* live = label.get()) live->text = std::move(text);
}

UserInfo_Jons* User() {
    NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// Without a user record this gives kNoTier, so the tier checks still have a value to compare.
int PlayerTier() {
    const UserInfo_Jons* user = User();
    return user ? user->league_type : LeagueState::kNoTier;
}

// Both an empty id and the text "0" count as having no social account.
bool NoSocialId(std::string_view id) { return id.empty() || id == "0"; }

bool LoggedIn() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin;
}

bool MedalBuffOn() {
    const LifeManager* lives = LifeManager::Instance();
    return lives && lives->isMedalBuff == 1;
}

std::string StockPicture(int number) {
    ImageManager* images = ImageManager::Instance();
    return images ? images->SpriteAt(images->DummyImage, "DummyImage", number) : std::string();
}

} // namespace

// Compares the stored userInfo, so it answers for the member bound last; SetItem has to store the
// record before this is used.
bool UserItem::IsPlayer() const {
    const UserInfo_Jons* user = User();
    return user && userInfo.hv_uid == user->hv_uid;
}

std::string UserItem::DummyFriendsNaming(int n) {
    if (n < 1 || n > static_cast<int>(kRivalNames.size())) return {};
    return std::string(kRivalNames[static_cast<std::size_t>(n - 1)]);
}

// The record is taken by reference because the player's row may get its name replaced by "You" in
// the caller's record too. The name must be settled before the copy into userInfo, as
// InitRankBoard reads it from there.
void UserItem::SetItem(UserInfo& u) {
    // Hidden for every member first, since a recycled row may still show the mark; only the
    // player's branch turns it on again.
    Show(ItemBuff, false);
    UserInfo_Jons* user = User();
    const bool player = user && u.hv_uid == user->hv_uid;
    if (player) {
        if (NoSocialId(user->fb_uid) || !LoggedIn()) {
            u.fname = std::string(kYou);
            user->fname = std::string(kYou);
        } else {
            user->fname = u.fname;
        }
        user->leagueRank = u.leagueRank;
        user->league_honor_point = u.honor_point;
        if (MedalBuffOn()) Show(ItemBuff, true);
    }
    // The three calls below read userInfo, not the parameter, so the copy has to come before them.
    userInfo = u;

    ShowArrowAdvancedOrDemoted();
    ShowRewardNumPerRank();
    InitRankBoard();
    // Set before any of the returns below, so that a picture still on its way for the previous
    // member no longer matches this row.
    uidString = u.fb_uid;

    engine::Image* photo = ImageProfile.get();
    if (!photo) return;
    if (NoSocialId(u.fb_uid)) {
        // A row without a social picture: a rival's stock picture by its id.
        const std::optional<int> id = NumberText::ParseInt(u.hv_uid, NumberText::kDigitsOnly);
        if (player) {
            photo->sprite = StockPicture(kOwnStockPicture);
        } else if (id && *id <= -1 && *id >= -9) {
            // Id -3 shows stock picture 3.
            photo->sprite = StockPicture(-*id);
        } else if (id && *id >= 0) {
            photo->sprite = StockPicture(kMemberStockPicture);
        } else {
            // No stock picture for this id: the default portrait rather than the photo of the
            // member the recycled row showed before.
            photo->sprite = NetworkManager::DefaultPicture();
        }
        return;
    }
    // A player who has a social id but isn't logged in gets the own stock picture, and no request
    // is sent.
    if (player && !LoggedIn()) {
        photo->sprite = StockPicture(kOwnStockPicture);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    const std::string id = u.fb_uid;
    if (const auto cached = network->userPictureDictionary.find(id); cached != network->userPictureDictionary.end()) {
        // A cached entry equal to the player's stock picture counts as no real picture. It is
        // erased so the request below goes out and its answer can be stored, because try_emplace
        // would keep an existing entry.
        if (cached->second != StockPicture(kOwnStockPicture)) {
            photo->sprite = cached->second;
            return;
        }
        network->userPictureDictionary.erase(cached);
    }
    // Until the picture comes the row shows the default portrait, not the photo of the member it
    // showed before.
    photo->sprite = NetworkManager::DefaultPicture();
    // The callback holds a Ref and its own copy of the id, because the row may be gone or bound to
    // someone else when the answer arrives.
    network->GetImage(id, [self = engine::Ref<UserItem>(this), id](const std::string& picture) {
        if (UserItem* row = self.get(); row && row->uidString == id) {
            row->SetPhoto(picture);
            return;
        }
        // The row was rebound meanwhile: keep the picture for the member it belongs to.
        if (NetworkManager* live = NetworkManager::Instance(); live && !picture.empty())
            live->userPictureDictionary.try_emplace(id, picture);
    });
}

// An empty answer leaves the portrait as it is. The picture is cached under uidString, so the
// caller must first check that the row still shows the member the picture belongs to. An entry
// already cached is kept.
void UserItem::SetPhoto(const std::string& texture) {
    engine::Image* photo = ImageProfile.get();
    if (!photo || texture.empty()) return;
    photo->sprite = texture;
    if (NetworkManager* network = NetworkManager::Instance())
        network->userPictureDictionary.try_emplace(uidString, texture);
}

// Both arrows are cleared before the early returns, so a recycled row can't keep an old one. The
// Beginner tier shows no arrow.
void UserItem::ShowArrowAdvancedOrDemoted() {
    Show(Advanced, false);
    Show(Demoted, false);
    const int tier = PlayerTier();
    if (tier == LeagueState::kBeginnerTier) return;
    NetworkManager* network = NetworkManager::Instance();
    const std::vector<LeagueResultInfo_Json>* ranges = network ? network->leagueResultInfo() : nullptr;
    if (!ranges) return;
    // Takes the first range of the player's tier for each result. Result 1 lights Advanced and -1
    // lights Demoted, while 0 lights neither.
    for (const int result : {-1, 0, 1}) {
        const auto range = std::find_if(ranges->begin(), ranges->end(), [tier, result](const LeagueResultInfo_Json& r) {
            return r.league_type == tier && r.league_result == result;
        });
        if (range == ranges->end()) continue;
        const ResultClass cls{range->league_result, range->rank_s, range->rank_e};
        // Both ends belong to the range: with ranks 1 to 5 for result 1, rank 5 still shows the
        // Advanced arrow and rank 6 doesn't.
        if (userInfo.leagueRank < cls.resultTop || userInfo.leagueRank > cls.resultBottom) continue;
        if (cls.resultType == 1) Show(Advanced, true);
        if (cls.resultType == -1) Show(Demoted, true);
    }
}

// Needs an entry with exactly this tier and rank. Without one both slots are hidden, which also
// clears what a recycled row showed before.
void UserItem::ShowRewardNumPerRank() {
    const int tier = PlayerTier();
    NetworkManager* network = NetworkManager::Instance();
    const std::vector<LeagueRewardInfo_Json>* rewards = network ? network->leagueRewardInfo() : nullptr;
    const LeagueRewardInfo_Json* entry = nullptr;
    if (rewards) {
        const auto found = std::find_if(rewards->begin(), rewards->end(), [this, tier](const LeagueRewardInfo_Json& r) {
            return r.league_type == tier && r.rank == userInfo.leagueRank;
        });
        if (found != rewards->end()) entry = &*found;
    }
    if (!entry) {
        for (UIImageTextPair& view : listRewardUI) view.SetActive(false);
        return;
    }
    SetRewardUI(0, entry->reward_1, entry->reward_1_num);
    SetRewardUI(1, entry->reward_2, entry->reward_2_num);
}

// A zero id, a zero amount or an id without a picture index all end in -1 or below, which hides
// the slot instead of showing an empty reward.
void UserItem::SetRewardUI(int index, int rewardId, int amount) {
    if (index < 0 || index >= static_cast<int>(listRewardUI.size())) return;
    UIImageTextPair& view = listRewardUI[static_cast<std::size_t>(index)];
    const int picture = rewardId != 0 && amount != 0 ? GameUtils::LeagueRewardIDToEarnItemImageIndex(rewardId) : -1;
    if (picture < 0) {
        view.SetActive(false);
        return;
    }
    ImageManager* images = ImageManager::Instance();
    view.Init(images ? images->SpriteAt(images->earnItemImage, "earnItemImage", picture) : std::string(),
              std::to_string(amount));
}

void UserItem::InitRankBoard() {
    const bool player = IsPlayer();
    engine::Text* name = nameText.get();
    if (name) {
        // In the Beginner tier the other rows take their name from the id, not from fname: id -2
        // reads "Tobrun", and an id outside -1 to -9 leaves the name empty.
        if (PlayerTier() == LeagueState::kBeginnerTier && !player) {
            // The Beginner league's rivals carry their number as the user id.
            const std::optional<int> id = NumberText::ParseInt(userInfo.hv_uid, NumberText::kDigitsOnly);
            name->text = id && *id < 0 && *id >= -9 ? DummyFriendsNaming(-*id) : std::string();
            name->color = kNameColour;
        } else {
            name->text = userInfo.fname;
            // The colour follows the text "You" that SetItem wrote, so a logged-in player with a
            // social name gets the ordinary name colour.
            name->color = userInfo.fname == kYou ? kYouColour : kNameColour;
        }
    }
    Show(YellowFrame, player);
    Show(NormalFrame, !player);
    SetText(rankText, std::to_string(userInfo.leagueRank));
    SetText(honorPointText, std::to_string(userInfo.honor_point));
    // Each medal is set on every binding, so a row that moves from rank 1 to rank 4 loses its
    // gold.
    Show(Gold, userInfo.leagueRank == 1);
    Show(Silver, userInfo.leagueRank == 2);
    Show(Bronze, userInfo.leagueRank == 3);
}
