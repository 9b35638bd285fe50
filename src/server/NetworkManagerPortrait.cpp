// Friend portraits: the memory cache, the stored files, downloads and the friend-picture preload.
#include "server/NetworkManager.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LevelRankingInfo.h"
#include "core/ui/ImageManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/PictureCodec.h"
#include "engine/Routine.h"
#include "engine/RuntimeSprites.h"
#include "engine/Time.h"
#include "social/SocialId.h"

// ==== portraits ====

namespace {

// The portrait file of an id when it is usable: longer than 100 bytes.
std::optional<engine::FileSystem::path> UsablePortraitFile(std::string_view id) {
    const std::optional<engine::FileSystem::path> file = SocialId::PortraitFile(id);
    if (!file || !engine::FileSystem::Exists(*file)) return std::nullopt;
    const engine::FileResult<std::uintmax_t> length = engine::FileSystem::Length(*file);
    // A length that cannot be read counts as unusable, the same as a missing file. The bound is
    // inclusive: a file of exactly kMinPortraitFileBytes passes, one byte less does not.
    if (!length.ok() || length.value() < NetworkManager::kMinPortraitFileBytes) return std::nullopt;
    return file;
}

} // namespace

// Works before an ImageManager exists or has its default texture set, because the fixed name
// stands in. The result is therefore never an empty string, which LoadingPictures would read as
// "no picture yet".
std::string NetworkManager::DefaultPicture() {
    const ImageManager* images = ImageManager::Instance();
    if (images && !images->textureDefaultPic.empty()) return images->textureDefaultPic;
    return "default_portrait";
}

// Returns the name under which RuntimeSprites registered the image, not the pixels; that name is
// what the cache and the delegates carry. Each successful call registers again, so decode once and
// reuse the name.
std::optional<std::string> NetworkManager::DecodePicture(std::span<const std::uint8_t> bytes) {
    std::optional<engine::RgbaImage> image = engine::DecodeImage(bytes);
    if (!image) return std::nullopt;
    return engine::RuntimeSprites::Add("portrait", std::move(*image));
}

engine::HttpOptions NetworkManager::PictureGetOptions(std::weak_ptr<const void> owner) {
    engine::HttpOptions options;
    // Connecting may use up to half of the whole time budget; a budget of 10 would give 5.
    options.connectTimeout = kPictureTimeout / 2.0;
    options.timeout = kPictureTimeout;
    options.followRedirects = false;
    options.maxBodyBytes = kMaxPictureBytes;
    options.owner = std::move(owner);
    return options;
}

// An empty result means no request can be made, and both download paths test for it before calling
// Get. The id is checked first and then still encoded, since it becomes a path segment of the
// address.
std::string NetworkManager::getUserProfilePicSrc(std::string_view uid) {
    const std::string graph = SocialId::GraphUrl();
    if (graph.empty() || !SocialId::IsSafe(uid)) return {};
    return graph + "/" + SocialId::UrlEncode(uid) + "/picture?width=50&height=50";
}

// Setter runs before this returns, on a hit and on a miss alike. The return value is the only sign
// of whether it got a cached picture or the default. A miss starts no load.
bool NetworkManager::GetPortraitFromCache(std::string_view fbuid, const ResponseImgDelegate& Setter) const {
    if (const auto found = userPictureDictionary.find(fbuid); found != userPictureDictionary.end()) {
        if (Setter) Setter(found->second);
        return true;
    }
    if (Setter) Setter(DefaultPicture());
    return false;
}

// Tests existence only. The minimum length that UsablePortraitFile demands is not applied, so true
// does not promise that GetPortraitFromStorage will load anything.
bool NetworkManager::IsPortraitExistInStorage(std::string_view fbuid) const {
    const std::optional<engine::FileSystem::path> file = SocialId::PortraitFile(fbuid);
    return file && engine::FileSystem::Exists(*file);
}

// A subscription is not bound to one portrait: the callback hears of every id that becomes ready
// and must compare the id it is given. It stays until UnsubPortraitReady is called with the
// returned handle.
std::uint64_t NetworkManager::SubPortraitReady(PortraitReady OnComplete) {
    const std::uint64_t handle = nextPortraitHandle_++;
    NotifierPortraitReady.emplace_back(handle, std::move(OnComplete));
    return handle;
}

// An unknown or already removed handle changes nothing. Callbacks may call this during a
// notification, since NotifyPortraitReady walks a copy.
void NetworkManager::UnsubPortraitReady(std::uint64_t handle) {
    std::erase_if(NotifierPortraitReady, [handle](const auto& entry) { return entry.first == handle; });
}

void NetworkManager::NotifyPortraitReady(const std::string& fbuid) {
    // A snapshot: subscribers leave while they are told.
    const auto subscribers = NotifierPortraitReady;
    for (const auto& [handle, callback] : subscribers) {
        // The live list is asked again before each call, because an earlier callback may have
        // removed a later one. With handles 1, 2 and 3, if 1 unsubscribes 2, only 1 and 3 are
        // called. A subscriber added meanwhile is not in the copy and waits for the next portrait.
        const bool stillThere = std::any_of(NotifierPortraitReady.begin(), NotifierPortraitReady.end(),
                                            [h = handle](const auto& entry) { return entry.first == h; });
        if (stillThere && callback) callback(fbuid);
    }
}

// Subscribes first and returns a handle even when no usable file exists; in that case this call
// starts nothing, and the caller still has to unsubscribe.
std::uint64_t NetworkManager::GetPortraitFromStorage(std::string fbuid, PortraitReady OnComplete) {
    const std::uint64_t handle = SubPortraitReady(std::move(OnComplete));
    if (const std::optional<engine::FileSystem::path> file = UsablePortraitFile(fbuid))
        StartCoroutine(LoadTextureFromStorage(std::move(fbuid), file->string()));
    return handle;
}

// The parameters are taken by value because the coroutine goes on after its caller's strings are
// gone. A failed read or decode ends it without telling the subscribers.
engine::Routine NetworkManager::LoadTextureFromStorage(std::string fbuid, std::string path) {
    co_await engine::NextFrame{};   // the loader's read completes in a later frame
    engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(path);
    if (!bytes.ok()) co_return;
    std::optional<std::string> picture = DecodePicture(bytes.value());
    if (!picture) {
        engine::Debug::LogWarning("[PORTRAIT] a stored portrait does not decode");
        co_return;
    }
    // An entry already in the cache is kept, so the first picture stored for an id wins.
    // Subscribers are told either way and can then fetch it with GetPortraitFromCache.
    userPictureDictionary.try_emplace(fbuid, *picture);
    if (!NotifierPortraitReady.empty()) NotifyPortraitReady(fbuid);
}

// The downloading counterpart of GetPortraitFromStorage, with the same handle contract. A failed
// request or an undecodable body brings no notification, so a caller must not wait for the
// callback without a limit.
std::uint64_t NetworkManager::RequestDownLoadPortrait(std::string fbuid, PortraitReady OnComplete) {
    const std::uint64_t handle = SubPortraitReady(std::move(OnComplete));
    const std::string url = getUserProfilePicSrc(fbuid);
    if (url.empty()) return handle;   // no graph address or an id that is not plain: the default stays
    engine::Ref<NetworkManager> self(this);
    engine::Engine::Current().http().Get(url, PictureGetOptions(lifeToken()),
                                         [self, fbuid](engine::HttpRequest& done) {
                                             // The manager may be gone when the answer arrives, so
                                             // its members are reached only through this checked
                                             // pointer.
                                             NetworkManager* live = self.get();
                                             if (!live || !done.Succeeded()) return;
                                             std::optional<std::string> picture = DecodePicture(done.Bytes());
                                             if (!picture) return;   // not a picture: nothing kept
                                             // Only bytes that have decoded are written. A failed
                                             // write is just logged: the picture still goes into
                                             // the cache and is announced.
                                             if (const auto file = SocialId::PortraitFile(fbuid))
                                                 if (const engine::FileStatus written =
                                                         engine::FileSystem::WriteAllBytes(*file, done.Bytes());
                                                     !written.ok())
                                                     engine::Debug::LogWarning("[PORTRAIT] not stored: " +
                                                                               written.error());
                                             live->userPictureDictionary.try_emplace(fbuid, *picture);
                                             if (!live->NotifierPortraitReady.empty()) live->NotifyPortraitReady(fbuid);
                                         });
    return handle;
}

// Tries the stored file, then the default-profile setting, then the network. The delegate may run
// before this returns, later, or not at all, and userPictureDictionary is neither read nor filled
// here.
void NetworkManager::GetImage(std::string uid, ResponseImgDelegate mResponseImgDelegate) {
    if (!SocialId::IsSafe(uid)) {
        if (mResponseImgDelegate) mResponseImgDelegate(DefaultPicture());
        return;
    }
    if (const std::optional<engine::FileSystem::path> file = UsablePortraitFile(uid)) {
        // LoadTexture2D: the file's picture, or nothing when it does not read or decode.
        engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(*file);
        if (bytes.ok() && !bytes.value().empty())
            if (std::optional<std::string> picture = DecodePicture(bytes.value()); picture && mResponseImgDelegate)
                mResponseImgDelegate(*picture);
        // Reached even when the file did not read or decode; the delegate is then not called and
        // no download follows.
        return;
    }
    // Checked after the stored file, so a portrait already on disk is shown even with this setting
    // on.
    if (GameGlobalData::useDefaultProfile == 1) {
        if (mResponseImgDelegate) mResponseImgDelegate(DefaultPicture());
        return;
    }
    SendRequest(std::move(uid), std::move(mResponseImgDelegate));
}

// Unlike RequestDownLoadPortrait, this answers one delegate directly, leaving the cache and the
// subscribers alone. The callback captures no manager, only the id and the delegate, so a delegate
// that needs the manager must check for it itself, as the one in LoadingPictures does.
void NetworkManager::SendRequest(std::string uid, ResponseImgDelegate mResponseImgDelegate) {
    const std::string url = getUserProfilePicSrc(uid);
    if (url.empty()) {
        // No graph address: the default picture.
        if (mResponseImgDelegate) mResponseImgDelegate(DefaultPicture());
        return;
    }
    engine::Engine::Current().http().Get(
        url, PictureGetOptions(lifeToken()), [uid, delegate = std::move(mResponseImgDelegate)](engine::HttpRequest& done) {
            // Failure is silent here; LoadingPictures copes with it through its time limit.
            if (!done.Succeeded()) return;
            std::optional<std::string> picture = DecodePicture(done.Bytes());
            if (!picture) return;
            if (const auto file = SocialId::PortraitFile(uid))
                if (const engine::FileStatus written = engine::FileSystem::WriteAllBytes(*file, done.Bytes());
                    !written.ok())
                    engine::Debug::LogWarning("[PORTRAIT] not stored: " + written.error());
            if (delegate) delegate(*picture);
        });
}

void NetworkManager::LoadFriendPictures() { StartCoroutine(LoadingPictures()); }

engine::Routine NetworkManager::LoadingPictures() {
    // The ids are copied before the first suspension, so the friends list may change between
    // frames without harming the loop.
    std::vector<std::string> ids;
    if (const std::vector<UserInfo_Jons>* friends = friendsList())
        for (const UserInfo_Jons& friendRecord : *friends) ids.push_back(friendRecord.fb_uid);
    engine::Ref<NetworkManager> self(this);
    for (const std::string& id : ids) {
        // tempTexture is the slot the wait below watches. Left uncleared, the previous friend's
        // picture would end that wait at once and be cached under this id.
        tempTexture.clear();
        if (id.empty()) continue;
        GetImage(id, [self](const std::string& picture) {
            if (NetworkManager* live = self.get()) live->SetPhoto(picture);
        });
        // One picture at a time; a picture that never comes holds the rest up for a bounded while.
        const float started = engine::Time::realtimeSinceStartup();
        // If the slot is already filled when GetImage returns, the loop body is skipped and no
        // frame is spent on this friend.
        while (tempTexture.empty() && engine::Time::realtimeSinceStartup() - started < kFriendPictureWait)
            co_await engine::NextFrame{};
        if (tempTexture.empty()) {
            engine::Debug::Log("[PORTRAIT] a friend's picture did not come; the preload goes on");
            continue;
        }
        // Caches whatever was delivered, which can be the default picture; an existing entry for
        // the id is not replaced.
        userPictureDictionary.try_emplace(id, tempTexture);
    }
}
