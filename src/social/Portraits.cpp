// The portrait components: the player's and friends' map markers and the list widget.
#include <algorithm>

#include "core/GameGlobalData.h"
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/FriendsPicture.h"
#include "social/UIPortrait.h"
#include "social/UserPicture.h"

// Shared by both markers: the photo of an id from the memory cache, else fetched; the fetched
// picture is cached under the id it was fetched for and shows only while the marker still
// shows that id.
namespace PortraitPhoto {

template <class Marker>
void Show(Marker& marker) {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    const std::string id = marker.uidString;
    if (const auto cached = network->userPictureDictionary.find(id); cached != network->userPictureDictionary.end()) {
        marker.SetPhoto(cached->second);
        return;
    }
    // The reply may also outlive the marker, so the lambda asks this Ref again and skips the
    // display when the marker is gone, while the picture still goes into the cache.
    engine::Ref<Marker> self(&marker);
    network->GetImage(id, [self, id](const std::string& picture) {
        // try_emplace keeps an entry that is already there, so of two requests running for one id
        // the first reply stays cached.
        if (NetworkManager* live = NetworkManager::Instance()) live->userPictureDictionary.try_emplace(id, picture);
        if (Marker* shown = self.get(); shown && shown->uidString == id) shown->SetPhoto(picture);
    });
}

} // namespace PortraitPhoto

namespace {

bool LoggedIn() {
    const FacebookManager* social = FacebookManager::Instance();
    return social && social->isFBLogin;
}

// The league badges show only online, with leagues on, from the league start level.
bool LeaguesShown(const NetworkManager& network) {
    const UserInfo_Jons* user = network.userInfo();
    return !NetworkManager::IsOffLine() && network.includeLeague && user &&
           user->game_level >= GameGlobalData::leagueStartLevel;
}

// Steps count from 1: step 2 turns on objects[1] and turns the others off. Step 0, or one past the
// end, turns all off.
void ShowOnly(std::vector<engine::Ref<engine::GameObject>>& objects, int step) {
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (engine::GameObject* object = objects[i].get())
            object->SetActive(static_cast<int>(i) + 1 == step);
}

} // namespace

// Types 1 to 4 light badges[0] to badges[3]; any other number, such as the 0 passed by the callers
// below, hides the whole set.
void ShowLeagueBadge(std::array<engine::Ref<engine::GameObject>, 4>& badges, int leagueType) {
    for (std::size_t i = 0; i < badges.size(); ++i)
        if (engine::GameObject* badge = badges[i].get()) badge->SetActive(static_cast<int>(i) + 1 == leagueType);
}

// ---- UserPicture ----

void UserPicture::SetUserImage() {
    // Only the photo depends on the login: logged out, this part is skipped and the league badge
    // is still brought up to date.
    if (LoggedIn()) {
        if (uidString.empty()) return;   // nothing at all changes, the badges neither
        PortraitPhoto::Show(*this);
    }
    ShowLeagueBadge(leagueObj, 0);
    NetworkManager* network = NetworkManager::Instance();
    if (!network || !LeaguesShown(*network)) return;
    const int leagueType = network->userInfo()->league_type;
    if (leagueType != -1) ShowLeagueBadge(leagueObj, leagueType);
}

void UserPicture::SetPhoto(const std::string& texture) {
    if (engine::Image* image = userPic.get()) image->sprite = texture;
}

void UserPicture::SetActiveHatImage(int step) { ShowOnly(aryHatImages, step); }

void UserPicture::SetActiveHatFX(int step) {
    ShowOnly(aryHatFXs, step);
    if (step == 0) return;
    engine::Engine::Current().routines().After(
        0, [] { AudioManager::PlayEffect(SoundCommon::ONE_CELAR_LEVEL_BALL, false); }, false, lifeToken(), true);
}

void UserPicture::SetActiveHitImagePivot(bool bActive) {
    if (engine::GameObject* pivot = goPivotHatImage.get()) pivot->SetActive(bActive);
}

void UserPicture::SetActiveHitFXPivot(bool bActive) {
    if (engine::GameObject* pivot = goPivotHatFX.get()) pivot->SetActive(bActive);
}

// ---- FriendsPicture ----

void FriendsPicture::SetUserImage() {
    // Stricter than the player's marker: logged out, neither photo nor badge is touched.
    if (!LoggedIn()) return;
    // A marker hidden in the hierarchy asks for no photo, yet its badge is still worked out below.
    if (!uidString.empty() && gameObject()->activeInHierarchy()) PortraitPhoto::Show(*this);
    ShowLeagueBadge(leagueObj, 0);
    NetworkManager* network = NetworkManager::Instance();
    if (!network || !LeaguesShown(*network)) return;
    const std::vector<UserInfo_Jons>* friends = network->friendsList();
    if (!friends) return;
    const auto record = std::find_if(friends->begin(), friends->end(),
                                     [this](const UserInfo_Jons& row) { return row.fb_uid == uidString; });
    // The badge comes from the friend's own record; with no record for this id, or a league type
    // of 0 or less, the badges cleared above stay hidden.
    if (record != friends->end() && record->league_type > 0) ShowLeagueBadge(leagueObj, record->league_type);
}

void FriendsPicture::SetPhoto(const std::string& texture) {
    if (engine::Image* image = userPic.get()) image->sprite = texture;
}

void FriendsPicture::SetNPCImage(int idx) {
    ShowLeagueBadge(leagueObj, 0);
    // Stock pictures are taken from entry 1 on: idx 0 to 2 reads DummyImage[1] to DummyImage[3],
    // so idx 2 needs at least four entries. Other values leave the photo as it was.
    if (idx < 0 || idx > 2) return;
    const ImageManager* images = ImageManager::Instance();
    if (!images || images->DummyImage.size() <= static_cast<std::size_t>(idx) + 1) {
        engine::Debug::LogWarning("[PORTRAIT] no stock picture " + std::to_string(idx + 1));
        return;
    }
    SetPhoto(images->DummyImage[static_cast<std::size_t>(idx) + 1]);
}

// ---- UIPortrait ----

void UIPortrait::Initialize(const std::string& newFBUID) {
    // Tries the memory cache, then storage, then a download, with the default picture standing in
    // during the last two. A repeated id returns at once, so a wait already running for it is
    // kept.
    if (newFBUID == fb_uid) return;
    fb_uid = newFBUID;
    // Must come before a new wait: readyHandle_ holds one handle, and overwriting it would leave
    // the old wait with no way to be cancelled.
    UnsubPortraitReady();
    if (fb_uid.empty()) {
        SetDefaultPortrait();
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        SetDefaultPortrait();
        return;
    }
    engine::Ref<UIPortrait> self(this);
    const auto setter = [self](const std::string& tex) {
        if (UIPortrait* live = self.get()) live->SetPortrait(tex);
    };
    if (network->GetPortraitFromCache(fb_uid, setter)) {
        engine::Debug::Log("[PORTRAIT] 1st Cache Success");
        return;
    }
    SetDefaultPortrait();
    engine::Debug::Log("[PORTRAIT] 1st Cache Faield");
    const auto ready = [self](const std::string& fbuid) {
        if (UIPortrait* live = self.get()) live->OnPortraitReady(fbuid);
    };
    if (network->IsPortraitExistInStorage(fb_uid)) {
        engine::Debug::Log("[PORTRAIT] 2st Local Starage Success");
        readyHandle_ = network->GetPortraitFromStorage(fb_uid, ready);
    } else {
        engine::Debug::Log("[PORTRAIT] 2st Local Starage Failed");
        engine::Debug::Log("[PORTRAIT] 3rd Download from server");
        readyHandle_ = network->RequestDownLoadPortrait(fb_uid, ready);
    }
}

void UIPortrait::OnPortraitReady(const std::string& fbuid) {
    // A notice for an id shown earlier is ignored, and the wait for the present id stays.
    if (fbuid != fb_uid) return;
    UnsubPortraitReady();
    if (NetworkManager* network = NetworkManager::Instance()) {
        engine::Ref<UIPortrait> self(this);
        // The notice carries only the id, so the picture is read from the cache; on a miss the
        // default picture stays.
        network->GetPortraitFromCache(fb_uid, [self](const std::string& tex) {
            if (UIPortrait* live = self.get()) live->SetPortrait(tex);
        });
    }
}

void UIPortrait::SetPortrait(const std::string& tex) {
    if (engine::Image* image = imgPortrait.get()) image->sprite = tex;
}

void UIPortrait::SetDefaultPortrait() {
    SetPortrait(defaultPortrait.empty() ? NetworkManager::DefaultPicture() : defaultPortrait);
}

void UIPortrait::UnsubPortraitReady() {
    // 0 stands for no wait, so this may be called at any time and twice in a row.
    if (readyHandle_ == 0) return;
    // During quit the network manager may be gone: nothing to leave then.
    if (NetworkManager* network = NetworkManager::Instance()) network->UnsubPortraitReady(readyHandle_);
    readyHandle_ = 0;
}

// A wait still open at this point would otherwise stay registered for a destroyed portrait.
void UIPortrait::OnDestroy() { UnsubPortraitReady(); }
