// The social session: start-up, login and logout, the friends list, app requests, list-row photos
// and the friend-permission events.
#include "social/FacebookManager.h"

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "analytics/pipeline/AndroidNativeUtils.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/locale/LocaleManager.h"
#include "core/ui/ShortNote.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Renderers.h"
#include "engine/Time.h"
#include "lobby/Lobby.h"
#include "platform/SocialNetwork.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"
#include "social/FacebookManagerShared.h"
#include "social/SocialId.h"
#include "title/Login.h"

namespace {

using catalogue::UserRecord;

using platform::EventParameters;

} // namespace

// ==== the social session: start-up, login and logout ====

namespace {

using SdkResult = platform::SocialNetwork::Result;

// Without a local profile the stand-in never comes up: the player learns why the login did nothing.
void NoteWhenNoProfile(const platform::SocialNetwork& sdk) {
    // An SDK that did come up but reported an error gets no note here; the note covers just the
    // case where no login could have started.
    if (sdk.IsInitialized()) return;
    engine::Debug::Log("[FB] no local social profile: the login cannot start");
    ShortNote::ShowKey("Common_Note_No_Social_Profile");
}

// A login or dialog result the player ended or the network refused: its JSON object has one
// of these keys. A result that does not read as an object has none of them.
bool IsRefusedResult(std::string_view raw) {
    // Looks for keys in the parsed object, not for words in the text, so a name or message that
    // contains "error" does not count as a refusal. The key's presence is enough; its value is not
    // read.
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(raw);
    if (!parsed.ok() || !parsed.value().is_object()) return false;
    const engine::Json& object = parsed.value();
    return object.contains("error_code") || object.contains("error") || object.contains("cancelled");
}

// Gives the title its buttons back after a login that led nowhere. Outside the main scene it does
// nothing, so a late answer cannot touch a title that has been left.
void ShowTitleButtons() {
    if (GameGlobalData::CURRENT_SCENE != GameGlobalData::MAIN_SCENE) return;
    if (Login* title = Login::Instance()) title->SetActiveButton(true);
}

void ShowLoading(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, false);
}

std::string RecordUserId() {
    const UserInfo_Jons* user = UserRecord();
    return user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID);
}

} // namespace

// Runs only while isFirstAppEvent is set. The routine it starts has no end of its own, so a second
// call would start a second timer and the reports would come twice.
void FacebookManager::InitFirstSessionTimer() {
    if (isFirstAppEvent) StartCoroutine(DoFirstSessionTimer());
}

engine::Routine FacebookManager::DoFirstSessionTimer() {
    // Scaled game time: the waits stand still while the game is paused (time scale 0).
    int seconds = 0;
    for (;;) {
        co_await engine::WaitForSeconds(kFirstSessionReportSeconds);
        // The total is reported, not the step: with a period of 60 seconds the reports would read
        // 60, 120, 180.
        seconds += static_cast<int>(kFirstSessionReportSeconds);
        InitialLaunchFunnelManager::SendSessionTimeAppEvent(seconds);
    }
}

// Despite the method's name, true means the game is visible. Hiding sets the time scale to 0,
// which also holds the first-session timer. Showing sets it to 1, whatever scale was in force
// before.
void FacebookManager::OnGameHidden(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.f : 0.f); }

// Runs when the SDK has finished starting, with or without success. The permissions and the token
// of a login kept from an earlier run are picked up here, since no login callback will deliver
// them. Both branches go on to the authentication at the end.
void FacebookManager::OnFBInitCompleted() {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    if (sdk.IsInitialized()) {
        PerformanceChecker::SendAppEvent("01. Facebook SDK Reset");
        // Set before the branch below because a restored login is known only to the SDK at this
        // point.
        isFBLogin = sdk.IsLoggedIn();
        if (isFBLogin) {
            CheckPermissions_Init();
            fbAccessToken = sdk.CurrentAccessToken();
        }
        sdk.ActivateApp();
        AndroidNativeUtils::CheckFBPushOpen();
        InitialLaunchFunnelManager::SendAppEvent("00. App Launched");
        if (const LocalDataManager* local = LocalDataManager::Instance(); local && local->GetFreeLifeUp() != 0)
            SendAppEventFreeLife(2, "NULL", std::to_string(local->GetGameLevel()));
        isLaunchFunnel = true;
    } else {
        // Without a local profile the stand-in stays uninitialised: a guest, not a fault.
        engine::Debug::Log("Failed to Initialize the Facebook SDK");
        isFBLogin = false;
    }
    // A returning device authenticates now, logged in or a guest; a new one waits for a title button.
    if (const LocalDataManager* local = LocalDataManager::Instance(); local && local->GetFirstTitleShow() != 0)
        if (NetworkManager* network = NetworkManager::Instance()) network->proxy->SetGameInitDataAfterSendAuth();
}

// The reply can arrive after this object is gone, so the callback holds a Ref and asks it for the
// live object; the other requests here do the same. A failed reply leaves both permission flags as
// they were. Unlike CheckPermissions_CallFBLogin, nothing follows the check.
void FacebookManager::CheckPermissions_Init() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().GraphRequest("/me/permissions", [self](const SdkResult& reply) {
        FacebookManager* live = self.get();
        if (live && reply.error.empty()) live->ApplyPermissionReply(reply.rawResult, true);
    });
}

// Starts the login from the title screen. The callback is stored, replacing an earlier one, and
// LoginCallbackWithTitle runs it only after a real login; on an error or a cancel the player gets
// the buttons back instead.
void FacebookManager::CallFBLoginByTitle(std::function<void()> LoginCallback) {
    LoginCallBack = std::move(LoginCallback);
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(
        {std::string(kPermissionUserFriends), std::string(kPermissionEmail)}, [self](const SdkResult& result) {
            if (FacebookManager* live = self.get()) live->LoginCallbackWithTitle(result);
        });
}

void FacebookManager::LoginCallbackWithTitle(const SdkResult& result) {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    if (!result.error.empty()) {
        ShowTitleButtons();
        isFBLogin = false;
        NoteWhenNoProfile(sdk);
    } else if (IsRefusedResult(result.rawResult)) {
        // A cancel leaves isFBLogin as it was, while an error above sets it to false.
        ShowTitleButtons();
    } else {
        isFBLogin = sdk.IsLoggedIn();
        if (isFBLogin) {
            // Runs before the token is taken over on the next line, so the callback must not
            // expect fbAccessToken to be the new one yet.
            if (LoginCallBack) LoginCallBack();
            fbAccessToken = sdk.CurrentAccessToken();
            CheckPermissions_Init();
        } else {
            // Neither refused nor logged in: the attempt ends as a cancel would, so the
            // player gets the buttons back.
            engine::Debug::LogWarning("[FB] The login ended without a login; the title's buttons are shown again");
            ShowTitleButtons();
        }
    }
    isLoginAction = false;
}

// Starts a login from inside the game. While one is running, a further call returns at once and
// its callback is dropped, not queued. LoginCallback clears isLoginAction and so allows the next
// attempt.
void FacebookManager::CallFBLogin(std::function<void()> OnLoginFinished) {
    if (isLoginAction) return;
    OnLoginFinishCallback = std::move(OnLoginFinished);
    isLoginAction = true;
    ShowLoading(true);
    if (NetworkManager::IsLobbyScene())
        if (Lobby* lobby = Lobby::Existing(); lobby && lobby->LoadingBlocker) lobby->LoadingBlocker->SetActive(true);
    std::vector<std::string> permissions = {std::string(kPermissionUserFriends)};
    // The email permission is asked for only when the flag allows it, whereas the title login asks
    // for it in any case.
    if (GameGlobalData::isOnEmailPermission) permissions.emplace_back(kPermissionEmail);
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(std::move(permissions), [self](const SdkResult& result) {
        if (FacebookManager* live = self.get()) live->LoginCallback(result);
    });
}

// Ends the logins of CallFBLogin and LoginWithPublishAction. An error, a cancel and an empty
// outcome hide the loading animation. A success leaves it up, because the permission check and the
// server authentication still follow.
void FacebookManager::LoginCallback(const SdkResult& result) {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    bool checkPermissions = false;
    if (!result.error.empty()) {
        ShowLoading(false);
        isFBLogin = false;
        NoteWhenNoProfile(sdk);
        // Cleared with the failed attempt so that no level is shown on the strength of a login
        // that did not happen.
        GameGlobalData::isNeedShowGameLevel = false;
    } else if (IsRefusedResult(result.rawResult)) {
        ShowLoading(false);
        GameGlobalData::isNeedShowGameLevel = false;
    } else {
        isFBLogin = sdk.IsLoggedIn();
        checkPermissions = isFBLogin;
        if (!isFBLogin) {
            // Neither refused nor logged in: ended as a cancel, so no spinner stays up.
            engine::Debug::LogWarning("[FB] The login ended without a login");
            ShowLoading(false);
            GameGlobalData::isNeedShowGameLevel = false;
        }
    }
    // The finish callback runs before any permission reply, once.
    std::function<void()> finished = std::move(OnLoginFinishCallback);
    // A moved-from function has no guaranteed content, so it is emptied explicitly; otherwise a
    // later login could run the old callback again.
    OnLoginFinishCallback = nullptr;
    // isLoginAction is still true here, so a CallFBLogin made from inside the callback returns
    // without starting anything.
    if (finished) finished();
    isLoginAction = false;
    // Comes last because the reply leads on to Login_All_OK and the server authentication, which
    // should find this attempt closed.
    if (checkPermissions) CheckPermissions_CallFBLogin();
}

// A failed permission reply does not stop the login: the flags stay as they are and Login_All_OK
// runs all the same. Only the loss of this object ends the chain.
void FacebookManager::CheckPermissions_CallFBLogin() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().GraphRequest("/me/permissions", [self](const SdkResult& reply) {
        FacebookManager* live = self.get();
        if (!live) return;
        if (reply.error.empty()) live->ApplyPermissionReply(reply.rawResult, true);
        live->Login_All_OK();
    });
}

// Text that does not read gives an empty list and a warning, so callers can loop over the result
// without a check and simply find no permission in it.
FBPermission FacebookManager::ParsingPermissions(std::string_view json) {
    engine::JsonResult<FBPermission> read = engine::FromJson<FBPermission>(json);
    if (!read.ok()) {
        engine::Debug::LogWarning("[FB] The permission list does not read: " + read.error());
        return {};
    }
    return std::move(read).value();
}

// Only turns flags on. A declined or missing entry leaves a flag as it was; FBLogOut is what
// clears them. With both set to false the publish permission is ignored, which suits a request
// that asked for friends alone.
void FacebookManager::ApplyPermissionReply(std::string_view raw, bool both) {
    // Read as JSON, so spacing and key order do not matter; the first entry of a name counts.
    const FBPermission permissions = ParsingPermissions(raw);
    bool friendsSeen = false;
    bool publishSeen = false;
    for (const FBPermissionStatusPair& pair : permissions.data) {
        // If user_friends is listed as declined and then again as granted, the first entry settles
        // it and the flag is not set.
        if (pair.permission == kPermissionUserFriends && !friendsSeen) {
            friendsSeen = true;
            if (pair.status == "granted") Permission_User_Friends = true;
        } else if (both && pair.permission == kPermissionPublishActions && !publishSeen) {
            publishSeen = true;
            if (pair.status == "granted") Permission_Publish_Actions = true;
        }
    }
}

// The last step of a login inside the game: it tidies the global flags, refreshes the token and
// passes it to the server for authentication.
void FacebookManager::Login_All_OK() {
    GameGlobalData::isClickLogout = false;
    fbAccessToken = platform::SocialNetwork::Current().CurrentAccessToken();
    // Has to read isClearLevel before the next line clears it; in the other order the request to
    // show the level would be lost.
    if (GameGlobalData::isClearLevel) GameGlobalData::isNeedShowGameLevel = true;
    GameGlobalData::isClearLevel = false;
    GameGlobalData::isLastStageLevelClear = false;
    if (NetworkManager* network = NetworkManager::Instance()) network->SendCheckAuthWithFB(fbAccessToken, false, true);
}

// Asks for the friends permission and reports the answer both as an event and as a value to the
// subscriber. The initiated event is sent by the method itself, outside the subscription's code,
// so it goes out once per call.
engine::Observable<bool> FacebookManager::FBLogInWithFriendsPermissions(std::string scene) {
    SendAppEvent_AddFriendsInited(scene);
    engine::Ref<FacebookManager> self(this);
    return engine::Observable<>::Create<bool>([self, scene](engine::Observer<bool> down) -> engine::Subscription {
        // A running request is not stopped when the subscription ends; its answer is dropped.
        auto alive = std::make_shared<bool>(true);
        platform::SocialNetwork::Current().LogInWithReadPermissions(
            {std::string(kPermissionUserFriends)}, [self, scene, down, alive](const SdkResult& login) {
                if (!*alive) return;
                // Only an error counts as a rejection here. A dialog closed without an error goes
                // on to the permission query, and the list decides.
                if (!login.error.empty()) {
                    if (FacebookManager* live = self.get()) live->SendAppEvent_AddFriendsRejected(scene);
                    down.OnNext(false);
                    return;
                }
                platform::SocialNetwork::Current().GraphRequest(
                    "/me/permissions", [self, scene, down, alive](const SdkResult& reply) {
                        FacebookManager* live = self.get();
                        // An ended subscription, a lost manager or a failed reply stops here
                        // without a value and without an accepted or rejected event.
                        if (!*alive || !live || !reply.error.empty()) return;
                        for (const FBPermissionStatusPair& pair : ParsingPermissions(reply.rawResult).data) {
                            // Other permissions are skipped. The first user_friends entry gives
                            // the answer and the return below ends the search, so a repeated entry
                            // cannot send a second value.
                            if (pair.permission != kPermissionUserFriends) continue;
                            if (pair.status == "granted") {
                                live->Permission_User_Friends = true;
                                live->SendAppEvent_AddFriendsAccepted(scene);
                                down.OnNext(true);
                            } else {
                                live->SendAppEvent_AddFriendsRejected(scene);
                                down.OnNext(false);
                            }
                            return;
                        }
                    });
            });
        return engine::Subscription::Create([alive] { *alive = false; });
    });
}

// Puts the loading display up first and then logs out. isClickLogout marks the logout as the
// player's own wish and stays set until Login_All_OK clears it after a new login.
void FacebookManager::CallFBLogout() {
    if (NetworkManager::IsLobbyScene())
        if (Lobby* lobby = Lobby::Existing(); lobby && lobby->LoadingBlocker) lobby->LoadingBlocker->SetActive(true);
    ShowLoading(true);
    FBLogOut();
    GameGlobalData::isClickLogout = true;
}

// Clears all that was learned from the login in one place. The permission flags must be reset
// here, since a later permission reply can only set them. With the token gone, GetPictureURL no
// longer builds addresses with the old one.
void FacebookManager::FBLogOut() {
    platform::SocialNetwork::Current().LogOut();
    isFBLogin = false;
    Permission_Publish_Actions = false;
    Permission_User_Friends = false;
    fbAccessToken.clear();
}

// Asks for one more permission without treating it as a login: isFBLogin, the token and the finish
// callback are untouched. An error ends it silently; otherwise the permission list is read for the
// friends entry only.
void FacebookManager::GetPermission_UserFriends() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(
        {std::string(kPermissionUserFriends)}, [self](const SdkResult& login) {
            if (!login.error.empty()) return;
            platform::SocialNetwork::Current().GraphRequest("/me/permissions", [self](const SdkResult& reply) {
                FacebookManager* live = self.get();
                if (live && reply.error.empty()) live->ApplyPermissionReply(reply.rawResult, false);
            });
        });
}

// The answer goes through LoginCallback, so a success runs the whole chain again up to the server
// authentication, and a finish callback still waiting would be run as well.
void FacebookManager::LoginWithPublishAction() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(
        {std::string(kPermissionPublishActions)}, [self](const SdkResult& result) {
            if (FacebookManager* live = self.get()) live->LoginCallback(result);
        });
}

// ==== friends, app requests and list-row photos ====

namespace {

// A friend-list reply that the network answered: no error and none of the refusal keys.
std::optional<FB_Friends> ReadFriends(const SdkResult& reply) {
    // No value means the request failed. An account without friends still gives a value holding an
    // empty list, so callers can tell the two apart.
    if (!reply.error.empty() || IsRefusedResult(reply.rawResult)) return std::nullopt;
    engine::JsonResult<FB_Friends> read = engine::FromJson<FB_Friends>(reply.rawResult);
    if (!read.ok()) {
        engine::Debug::LogWarning("[FB] The friend list does not read: " + read.error());
        return std::nullopt;
    }
    return std::move(read).value();
}

} // namespace

// The loading animation stays up until the reply. The callback runs only for a list that was read,
// so a caller hears nothing of a failure. The reply does not use this object and works even if the
// manager is gone.
void FacebookManager::CallAPI_game_friends(FriendsCallback callAPI_game_friends_CallBack) {
    ShowLoading(true);
    // Copied here because the request below moves the parameter away.
    CallAPI_game_friends_CallBack = callAPI_game_friends_CallBack;
    // The request answers its own caller, also when another request has been made since.
    platform::SocialNetwork::Current().GraphRequest(
        std::string(kGameFriendsPath), [callback = std::move(callAPI_game_friends_CallBack)](const SdkResult& reply) {
            if (std::optional<FB_Friends> friends = ReadFriends(reply); friends && callback) callback(*friends);
            ShowLoading(false);
        });
}

void FacebookManager::CallAPI_invitable_friends(FriendsCallback callAPI_invitable_friends_CallBack) {
    ShowLoading(true);
    CallAPI_invitable_friends_CallBack = callAPI_invitable_friends_CallBack;
    platform::SocialNetwork::Current().GraphRequest(
        std::string(kInvitableFriendsPath),
        [callback = std::move(callAPI_invitable_friends_CallBack)](const SdkResult& reply) {
            // Works like the game friends request, except that a failure leaves a line in the log.
            // The loading animation is hidden in both cases.
            if (std::optional<FB_Friends> friends = ReadFriends(reply)) {
                if (callback) callback(*friends);
            } else {
                engine::Debug::Log("Error()");
            }
            ShowLoading(false);
        });
}

// Opens the request dialog. Both members take copies before the originals are moved into the
// request; the answer uses what travelled with the request and not the members.
void FacebookManager::CallAPI_AppRequest(std::optional<std::vector<std::string>> friends, std::string title,
                                         std::string msg, std::optional<std::string> sendType,
                                         std::function<void(bool)> callAPI_AppRequest_CallBack) {
    CallAPI_AppRequest_CallBack = callAPI_AppRequest_CallBack;
    CallAPI_AppRequest_SendType = sendType;
    std::optional<std::string> data;
    // A request to named friends carries an empty data text, while one without a list carries no
    // data at all. This has to be settled before friends is moved below.
    if (friends) data = std::string();
    engine::Ref<FacebookManager> self(this);
    // The kind and the callback travel with the request, so overlapping requests each answer their own.
    platform::SocialNetwork::Current().AppRequest(
        std::move(msg), std::move(friends), std::move(data), std::move(title),
        [self, sendType, callback = std::move(callAPI_AppRequest_CallBack)](const SdkResult& result) {
            if (FacebookManager* live = self.get()) live->CallBack_CallAPI_AppRequest(result, sendType, callback);
        });
}

// The outcome is true only for an answer without an error, with some text and without a refusal
// key. The kind chooses the report to the server; a missing or different kind sends no report, yet
// the callback still hears true.
void FacebookManager::CallBack_CallAPI_AppRequest(const SdkResult& result, const std::optional<std::string>& sendType,
                                                  const std::function<void(bool)>& callback) {
    engine::Debug::Log("call back " + result.rawResult);
    bool outcome = false;
    if (result.error.empty() && !result.rawResult.empty() && !IsRefusedResult(result.rawResult)) {
        outcome = true;
        NetworkManager* network = NetworkManager::Instance();
        if (network && sendType == GameConstant::FB_SENDTYPE_REQUEST_LIFE)
            network->FaceBookAppRequestServer(result.rawResult, 1, 2);
        else if (network && sendType == GameConstant::FB_SENDTYPE_INVITE)
            network->FaceBookInviteAppRequestServer(result.rawResult);
        else if (network && sendType == GameConstant::FB_SENDTYPE_SEND_LIFE)
            network->FaceBookAppRequestServer(result.rawResult, 1, 1);
    }
    if (callback) callback(outcome);
}

void FacebookManager::RequestHeartAppRequest(std::string) {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().AppRequest("Request Heart", std::nullopt, std::string(), "Request Heart Title",
                                                  [self](const SdkResult& result) {
                                                      if (FacebookManager* live = self.get())
                                                          live->HeartAppRequestResult(result, 2);
                                                  });
}

void FacebookManager::SendHeartAppRequest(std::string) {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().AppRequest("Send Heart", std::nullopt, std::string(), "Send Heart Title",
                                                  [self](const SdkResult& result) {
                                                      if (FacebookManager* live = self.get())
                                                          live->HeartAppRequestResult(result, 1);
                                                  });
}

// Shared end of the two heart requests; messageForm tells the server which one it was, 2 for
// asking and 1 for sending. A cancelled or failed dialog is not reported.
void FacebookManager::HeartAppRequestResult(const SdkResult& result, int messageForm) {
    const std::string& raw = result.rawResult;
    if (!result.error.empty() || raw.find("cancelled") != std::string::npos ||
        raw.find("error_code") != std::string::npos || raw.find("error") != std::string::npos)
        return;
    std::string recvURL;
    // The receivers can come as one text or as a list. A text "12" is passed on as it is, while a
    // list goes out as JSON text such as ["12","34"]. Without a "to" key the server is still told,
    // with an empty receiver.
    if (engine::JsonResult<engine::Json> parsed = engine::ParseJson(raw); parsed.ok() && parsed.value().is_object())
        if (const auto to = parsed.value().find("to"); to != parsed.value().end())
            recvURL = to->is_string() ? to->get<std::string>() : engine::DumpJson(*to);
    if (NetworkManager* network = NetworkManager::Instance()) network->FaceBookAppRequestServer(recvURL, 1, messageForm);
}

// Answers an empty text when no graph address is set or the id is refused by SocialId. The
// finished address contains the access token, so it should not be written to the log.
std::string FacebookManager::GetPictureURL(std::string_view facebookID, std::optional<int> width,
                                           std::optional<int> height, std::optional<std::string> type, bool) const {
    const std::string graph = SocialId::GraphUrl();
    if (graph.empty() || !SocialId::IsSafe(facebookID)) return {};
    // The query begins with "?g" so that the optional parts can start with "&" in any combination:
    // id 42 with width 100 gives "/42/picture?g&width=100" followed by the token.
    std::string url = graph + "/" + SocialId::UrlEncode(facebookID) + "/picture?g";
    if (width) url += "&width=" + std::to_string(*width);
    if (height) url += "&height=" + std::to_string(*height);
    if (type) url += "&type=" + SocialId::UrlEncode(*type);
    url += "&access_token=" + SocialId::UrlEncode(fbAccessToken);
    return url;
}

// A widget has at most one download. Rows reuse their widgets, so an earlier download is cancelled
// first; otherwise it could finish later and put the former friend's photo on the row.
void FacebookManager::ReserveDownloadProfileImage(std::string fbID, std::string url, engine::Image* targetImage) {
    if (fbID.empty() || !targetImage) return;
    CancelReserveDownloadProfileImage(targetImage);
    engine::Ref<engine::Image> widget(targetImage);
    // Registered before the routine starts, because the routine gives up when it does not find its
    // widget here.
    dicLoadProfileImages[targetImage] = widget;
    profileImageRoutines_[targetImage] = StartCoroutine(DownloadProfileImage(widget, std::move(fbID), std::move(url)));
}

// Can be called for a widget without a download and then changes nothing. Only a download that was
// actually loading frees the downloader; cancelling one that still waits must not, since another
// widget may be using it.
void FacebookManager::CancelReserveDownloadProfileImage(engine::Image* targetImage) {
    if (const auto routine = profileImageRoutines_.find(targetImage); routine != profileImageRoutines_.end()) {
        StopCoroutine(routine->second);
        profileImageRoutines_.erase(routine);
        // A stopped download that was loading frees the downloader.
        if (profileImageRunning_[targetImage]) isLoadingProfileImage = false;
    }
    // The lookup above adds an entry when none exists, as for a download still waiting; this erase
    // removes that one too.
    profileImageRunning_.erase(targetImage);
    dicLoadProfileImages.erase(targetImage);
}

// Waits for its turn, then shows the stored photo or fetches and stores it. The arguments are held
// by value because the routine outlives its caller. One download runs at a time, so each exit
// after the claim below has to call finish, or the others would wait forever.
engine::Routine FacebookManager::DownloadProfileImage(engine::Ref<engine::Image> targetImage, std::string fbID,
                                                      std::string url) {
    // Used only to look up the maps and never dereferenced, so it still serves for the clean-up
    // after the widget itself is gone.
    const engine::Image* key = targetImage.get();
    // Waiters that end their quiet period in the same frame: the first one takes the downloader.
    do {
        co_await GameUtils::WaitFor([this] { return CanIDownloadImage(); }, 0.1f);
    } while (!CanIDownloadImage());
    // A widget no longer registered after the wait leaves without having claimed the downloader,
    // so there is nothing to release.
    if (!dicLoadProfileImages.count(key)) co_return;
    // Nothing suspends between the last check of the loop and this claim, so no other routine on
    // the same thread can get in between.
    isLoadingProfileImage = true;
    profileImageRunning_[key] = true;
    const auto finish = [this, key] {
        dicLoadProfileImages.erase(key);
        profileImageRunning_.erase(key);
        profileImageRoutines_.erase(key);
        isLoadingProfileImage = false;
    };
    // Checked at the time of showing, since the widget may have been destroyed or removed from the
    // map while the request ran. The reference to targetImage stays valid because parameters live
    // as long as the routine.
    const auto show = [this, key, &targetImage](const std::string& sprite) {
        if (engine::Image* widget = targetImage.get(); widget && dicLoadProfileImages.count(key)) widget->sprite = sprite;
    };
    // Ids that are not plain get no file and no request: the widget keeps its default picture.
    const std::optional<engine::FileSystem::path> file = SocialId::PortraitFile(fbID, ".jpg");
    if (!file) {
        finish();
        co_return;
    }
    // A stored photo ends the matter without the network. If the file cannot be read or decoded,
    // the widget keeps its picture and no fetch follows.
    if (engine::FileSystem::Exists(*file)) {
        if (engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(*file); bytes.ok())
            if (std::optional<std::string> sprite = NetworkManager::DecodePicture(bytes.value())) show(*sprite);
        finish();
        co_return;
    }
    // Tested only when no stored file was found, so a photo already on disk is shown whatever
    // address came with it.
    if (!SocialId::IsGraphAddress(url)) {
        engine::Debug::LogWarning("[FB] A row photo outside the graph address is not fetched");
        finish();
        co_return;
    }
    engine::HttpRequestPtr request = engine::Engine::Current().http().Get(
        url, NetworkManager::PictureGetOptions(lifeToken()), {});
    co_await engine::WaitForRequest(request);
    if (request && request->Succeeded()) {
        // Decoded before it is stored: a reply that is not a picture must not reach the disk,
        // because the branch above would then find that file and never fetch again.
        if (std::optional<std::string> sprite = NetworkManager::DecodePicture(request->Bytes())) {
            show(*sprite);
            if (const engine::FileStatus written = engine::FileSystem::WriteAllBytes(*file, request->Bytes());
                !written.ok())
                engine::Debug::LogWarning("[FB] The row photo was not stored: " + written.error());
        }
    }
    // Also reached after a failed request. No file was written in that case, so a later
    // reservation for the same id tries the network again.
    finish();
}

// ==== the friend-permission events ====

void FacebookManager::SendAppEvent_AddFriendsInited(std::string_view scene) {
    EventParameters parameters;
    parameters.Set("user_id", RecordUserId());
    parameters.Set("scene", std::string(scene));
    SendAppEvent("FB_Add_Friends_Initiated_M", 0.0f, parameters);
}

void FacebookManager::SendAppEvent_AddFriendsAccepted(std::string_view scene) {
    EventParameters parameters;
    parameters.Set("user_id", RecordUserId());
    parameters.Set("scene", std::string(scene));
    SendAppEvent("FB_Add_Friends_Accepted_M", 0.0f, parameters);
}

// Sent both when the login reports an error and when the permission list names user_friends with a
// status other than granted, so the event alone does not tell which of the two happened.
void FacebookManager::SendAppEvent_AddFriendsRejected(std::string_view scene) {
    EventParameters parameters;
    parameters.Set("user_id", RecordUserId());
    parameters.Set("scene", std::string(scene));
    SendAppEvent("FB_Add_Friends_Rejected_M", 0.0f, parameters);
}
