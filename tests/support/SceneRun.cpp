/*
 * Drives the real game scenes against a loopback server, one manual frame at a time. SetUp starts
 * the server first, then StartRun resets global state and points the game at the server's address;
 * an account must exist before EnterLobby signs in with it. Waiting, pressing and closing popups
 * go through PumpUntil, which steps frames until a condition holds. The front of the real game
 * server notes commands on its own threads, so the list is shared under a mutex, while account
 * helpers go straight to the store.
 */
#include "support/SceneRun.h"

#include <chrono>
#include <string>
#include <thread>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/UIControls.h"
#include "events/LeagueInformPopup.h"
#include "events/NoticePopup.h"
#include "engine/Json.h"
#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/GameServer.h"
#include "gameserver/SqliteStore.h"
#include "gameserver/modules/AccountModule.h"
#include "lobby/LevelBall.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"
#include "support/PlaySceneSetup.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace testing_support {

LoopbackGameServer::LoopbackGameServer() {
    gameserver::ServerConfig config;
    // The clock reads serverNow through this at every call, so a test can move the calendar in the
    // middle of a run by assigning the field.
    config.clock = [this] { return serverNow; };
    game = std::make_unique<gameserver::GameServer>(
        std::make_unique<gameserver::SqliteStore>(serverFolder.path() / "gameserver.db"), std::move(config));
}

// Stops the front before the members go. commands_ and mutex_ are declared after front_ and so are
// destroyed before it, yet the request handler uses both.
LoopbackGameServer::~LoopbackGameServer() { front_.Stop(); }

bool LoopbackGameServer::Start() {
    gameserver::ListenOptions options;
    options.threads = 2;
    if (!game->Start(options)) return false; // it serves the pictures it names
    front_.On("POST", std::string(gameserver::GameServer::kPath), [this](const Received& request) {
        const std::string field = request.Field(gameserver::GameServer::kCommandsField);
        // Text that does not parse is not noted, but it still reaches the dispatcher below, which
        // decides whether the reply is a 400.
        engine::JsonResult<engine::Json> parsed = engine::ParseJson(field);
        if (parsed.ok()) {
            const engine::Json& commands = parsed.value();
            // The lock covers the noting alone and is released before the dispatcher answers, so a
            // slow answer does not block a test reading the list. A command is therefore listed
            // even when the dispatcher then refuses it.
            std::lock_guard lock(mutex_);
            // A lone command object is wrapped into an array of one, so both request forms take
            // the same path; entries that are not objects are skipped.
            for (const engine::Json& command : commands.is_array() ? commands : engine::Json::array({commands}))
                if (command.is_object()) commands_.push_back(command);
        }
        bool bad = false;
        std::string body = game->dispatcher().Answer(field, &bad);
        return bad ? Reply::Status(400, "commands must hold one command or an array of commands")
                   : Reply::Json(std::move(body));
    });
    return front_.Start();
}

std::string LoopbackGameServer::Url() const { return front_.Url(gameserver::GameServer::kPath); }

std::vector<std::string> LoopbackGameServer::CommandNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    // A command without a cmd field gives an empty name, so the result keeps one entry for each
    // noted command.
    for (const engine::Json& command : commands_) names.push_back(command.value("cmd", std::string()));
    return names;
}

std::vector<engine::Json> LoopbackGameServer::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void LoopbackGameServer::ForgetCommands() {
    std::lock_guard lock(mutex_);
    commands_.clear();
}

std::string LoopbackGameServer::SeedAccount(int level, std::int64_t coins) {
    return gameserver::AccountModule::Seed(game->store(), serverNow, level, coins);
}

// Returns copies made under the lock, in arrival order. A matching command without params
// contributes a null entry, so the size of the result still equals the number of matching
// commands.
std::vector<engine::Json> LoopbackGameServer::ParamsOf(const std::string& cmd) const {
    std::lock_guard lock(mutex_);
    std::vector<engine::Json> params;
    for (const engine::Json& command : commands_)
        if (command.value("cmd", std::string()) == cmd) params.push_back(command.value("params", engine::Json()));
    return params;
}

std::int64_t LoopbackGameServer::AccountValue(const std::string& hvUid, const std::string& column) const {
    std::int64_t value = 0;
    // Reads the store directly instead of sending a command, so checking an account adds nothing
    // to the noted commands.
    game->store().Run([&](gameserver::Transaction& tx) { value = gameserver::account::Get(tx, hvUid, column); });
    return value;
}

std::int64_t LoopbackGameServer::ItemCount(const std::string& hvUid, int iid) const {
    std::int64_t count = 0;
    game->store().Run([&](gameserver::Transaction& tx) { count = gameserver::account::ItemCount(tx, hvUid, iid); });
    return count;
}

void LoopbackGameServer::SetAccountValue(const std::string& hvUid, const std::string& column, std::int64_t value) {
    game->store().Run([&](gameserver::Transaction& tx) { gameserver::account::Set(tx, hvUid, column, value); });
}

namespace {

// Returns a copy of the first record whose key equals id, or null when the list is not an array or
// holds no match. A record lacking the key counts as -1, so ids passed here should not be
// negative.
engine::Json RecordOf(const engine::Json& list, const char* key, int id) {
    if (list.is_array())
        for (const engine::Json& record : list)
            if (record.is_object() && record.value(key, -1) == id) return record;
    return {};
}

} // namespace

engine::Json LoopbackGameServer::PackageRecord(int pid) const {
    return RecordOf(game->config().Data().Packages(), "pid", pid);
}

engine::Json LoopbackGameServer::CoinRecord(int cid) const {
    return RecordOf(game->config().Data().InitialState().value("coinList", engine::Json()), "cid", cid);
}

// Runs both before and after a test, so neither state from an earlier test nor a level record
// placed by this one leaks into the next run.
void SceneRun::ResetRun() {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    POPUP_DEFINE::ResetForTest();
    PerformanceChecker::ResetForTest();
    FacebookManager::ResetStaticsForTest();
    engine::Settings::ResetForTest();
    GamePlayScene::ClearLevelRecord();
    InputScript::failed = false;
}

// The reset has to come first because it also clears the engine settings, which would wipe the
// addresses set below. Development and live addresses both get the same url, so the game reaches
// the test server whichever of the two it picks.
void SceneRun::StartRun(const std::string& url) {
    ResetRun();
    engine::Settings::Set(NetworkManager::kDevUrlSetting, url);
    engine::Settings::Set(NetworkManager::kLiveUrlSetting, url);
    GameStart::RegisterScenes();
    GamePlayScene::Register();
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20); // asked on an earlier run
}

void SceneRun::TearDown() { ResetRun(); }

void SceneRunTest::SetUp() {
    // The server must be up before its address is asked for. A failed ASSERT leaves SetUp, and
    // GoogleTest then skips the test body.
    ASSERT_TRUE(server.Start());
    StartRun(server.Url());
}

void GameServerRunTest::SetUp() {
    ASSERT_TRUE(LoopbackGameServer::Start());
    StartRun(Url());
    awaitReplies_ = true; // the server writes its database on real time
}

// Turns seconds into frames at 60 a second: the default 60.0 gives 3600 frames, which take at
// least 1.8 real seconds because of the half-millisecond sleeps. The condition is tested before
// each frame and once more after the last, so a change made by the final frame still counts. A
// condition that stays false makes this a plain wait.
bool SceneRun::PumpUntil(const std::function<bool()>& done, double seconds) {
    const int frames = static_cast<int>(seconds * 60.0);
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        // Placed before the frame is stepped, so the record is already there if that frame leaves
        // the lobby for the play scene.
        if (easyLevels_) PlaceEasyLevel();
        if (awaitReplies_) AwaitReplies(h);
        h.StepFrame();
        if (onFrame) onFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}

// Polls up to 50 times with a sleep of a millisecond between, and stops as soon as nothing is
// pending. No frame is stepped here, so the manual clock stands still meanwhile. A request that
// outlasts the polls simply stays pending for the next frame.
void AwaitReplies(EngineHarness& h) {
    constexpr int kReplyWaitMs = 50;
    engine::HttpClient& http = h.engine().http();
    for (int waited = 0; waited < kReplyWaitMs && http.Pending() > 0; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        http.Poll();
    }
}

// Unlike PumpUntil, this places no easy level, so a test that relies on PlayEasyLevels should pass
// through the lobby with PumpUntil or a helper built on it.
void SceneRun::PumpFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (awaitReplies_) AwaitReplies(h);
        h.StepFrame();
        if (onFrame) onFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

bool SceneRun::Shown(int popupId) {
    const bool up = PumpUntil([popupId] { return POPUP_DEFINE::GetNowPopupState() == popupId; });
    PumpUntil([] { return false; }, 1.0); // the open animation
    // Tested again after the extra second, because the popup may have closed or given way to
    // another while its animation ran.
    return up && POPUP_DEFINE::GetNowPopupState() == popupId;
}

bool SceneRun::Press(const std::string& name) {
    // Inactive buttons of the same name are passed over and the first active one is pressed by its
    // full path. When none is found the failure is nonfatal, so the caller must check the result
    // to stop the test.
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy())
            return h.PressButton(button->gameObject()->Path());
    ADD_FAILURE() << "no active button " << name;
    return false;
}

bool SceneRun::PressWhenShown(const std::string& name, double seconds) {
    const auto shown = [&name] {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy()) return true;
        return false;
    };
    if (!PumpUntil(shown, seconds)) {
        ADD_FAILURE() << "no " << name << " within " << seconds << " s";
        return false;
    }
    PumpUntil([] { return false; }, 1.0);
    // Press searches afresh instead of using a button found earlier, since the scene may have
    // rebuilt or hidden it during the second of waiting.
    return Press(name);
}

namespace {

bool IsLeagueInformation(int popupId) {
    return popupId == POPUP_DEFINE::POPUP_LEAGUESTARTINFORM || popupId == POPUP_DEFINE::POPUP_LEAGUEREWARDINFORM ||
           popupId == POPUP_DEFINE::POPUP_LEAGUETIERSTEPINFORM;
}

} // namespace

// Closes what is on screen as the player would; false while something is shown or queued or a
// request is in flight.
bool SceneRun::CloseStep() {
    const int shown = POPUP_DEFINE::GetNowPopupState();
    // The back key only shows a notice again: its OK takes it. The league's first information
    // goes on with its Next only.
    if (shown == POPUP_DEFINE::POPUP_NOTICE)
        NoticePopup::Instance()->OnClickOK();
    else if (IsLeagueInformation(shown))
        LeagueInformPopup::Instance()->OnNext();
    else if (POPUP_DEFINE::IsDisplayed())
        PopupManager::Instance()->ClosePopup(shown);
    // Judged after the close above, so a close that takes effect at once can report quiet in the
    // same call. Without a network manager the answer is false, as a request in flight cannot be
    // ruled out.
    const NetworkManager* network = NetworkManager::Instance();
    return !POPUP_DEFINE::IsDisplayed() && POPUP_DEFINE::IsEmpty() && network && !network->isNetWorking;
}

// The first quiet moment ends the wait, but a popup may still open during the extra second. The
// final check catches that and gives false.
bool SceneRun::CloseUntilQuiet(double seconds) {
    const bool quiet = PumpUntil([] { return CloseStep(); }, seconds);
    PumpUntil([] { return false; }, 1.0); // the last close animation
    return quiet && !POPUP_DEFINE::IsDisplayed();
}

bool SceneRun::CloseUntilShown(int popupId, double seconds) {
    PumpUntil(
        [popupId] {
            // Tested before CloseStep, so the awaited popup is not closed by the very step that
            // clears the way to it. The pump's result goes unused because Shown tests the popup
            // itself.
            if (POPUP_DEFINE::GetNowPopupState() == popupId) return true;
            CloseStep();
            return false;
        },
        seconds);
    return Shown(popupId);
}

namespace {

int Count(const std::vector<std::string>& names, const std::string& command) {
    int n = 0;
    for (const std::string& name : names) n += name == command;
    return n;
}

} // namespace

int SceneRunTest::Sent(const std::string& command) const { return Count(server.CommandNames(), command); }

std::vector<engine::Json> SceneRunTest::ParamsOf(const std::string& command) const {
    std::vector<engine::Json> params;
    // The double keeps commands grouped by envelope; this flattens them, keeping the order of
    // envelopes and of commands inside them.
    for (const auto& envelope : server.Envelopes())
        for (const GameServerDouble::Command& c : envelope)
            if (c.cmd == command) params.push_back(c.params);
    return params;
}

int GameServerRunTest::Sent(const std::string& command) const { return Count(CommandNames(), command); }

// False as well while the play scene is up but has no session object yet, so it can serve as a
// PumpUntil condition during loading.
bool SceneRun::Playing() {
    if (engine::SceneManager::GetActiveSceneName() != GamePlayScene::kSceneName) return false;
    const auto sessions = engine::FindObjectsOfType<IngameStateManager>();
    return !sessions.empty() && sessions.front()->GetGameState() == IngameStateManager::GAME_STATE::PLAY;
}

bool SceneRun::TapLevelBall(int level) {
    for (LevelBall* ball : engine::FindObjectsOfType<LevelBall>()) {
        const engine::Text* number = ball->txt.get();
        engine::Button* button = ball->btnLevelBall.get();
        // The ball is found by its printed number, so level 12 matches the label "12" exactly.
        // Invoking onClick directly means the ball's position on the screen does not matter.
        if (number && button && number->text == std::to_string(level) && button->gameObject()->activeInHierarchy()) {
            button->onClick.Invoke();
            return true;
        }
    }
    return false;
}

bool SceneRun::InLobby() {
    const Lobby* lobby = Lobby::Existing();
    return engine::SceneManager::GetActiveSceneName() == "Lobby" && lobby && lobby->LobbyStartComplete;
}

// accountId must be set beforehand, as it is written to the device's preferences before the title
// scene loads. The script presses the guest button while PumpUntil steps the frames, for up to 120
// seconds of game time. A failed script is recorded without ending the test, and the result tells
// whether the lobby started.
bool SceneRun::EnterLobby() {
    engine::Prefs::SetString("hv_uid", accountId);
    engine::Prefs::SetInt("firstSessionLogin", 1); // the login offer was made on an earlier run
    // The share intro too, unless the test set the flag itself.
    if (!engine::Prefs::HasKey("EverShowShareIntroPopup")) engine::Prefs::SetInt("EverShowShareIntroPopup", 1);
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    InputScript::Run({{6.0, InputScript::Step::Kind::Press, "GuestButton"}});
    const bool entered = PumpUntil([] { return InLobby(); }, 120.0);
    EXPECT_FALSE(InputScript::failed);
    return entered;
}

bool SceneRunTest::EnterLobbyAs(int level, const std::function<void(GameServerDouble::Account&)>& edit) {
    accountId = server.CreateAccount();
    server.EditAccount(accountId, [&](GameServerDouble::Account& account) {
        account.game_level = level;
        // Runs after the level is set, so edit sees the requested level and may override it.
        if (edit) edit(account);
    });
    return EnterLobby();
}

bool SceneRunTest::EnterLobbyAs(int level, std::int64_t coins) {
    return EnterLobbyAs(level, [coins](GameServerDouble::Account& account) { account.coin = static_cast<int>(coins); });
}

void GameServerRunTest::SeedPlayer(int level, std::int64_t coins, const std::map<int, std::int64_t>& items) {
    accountId = SeedAccount(level, coins);
    game->store().Run([&](gameserver::Transaction& tx) {
        // Items are added to what the seeding already gave the account, so a count here is an
        // increase and not necessarily the final total.
        for (const auto& [iid, count] : items) gameserver::account::AddItems(tx, accountId, iid, count);
    });
}

bool GameServerRunTest::EnterLobbyAs(int level, std::int64_t coins, const std::map<int, std::int64_t>& items) {
    SeedPlayer(level, coins, items);
    return EnterLobby();
}

bool GameServerRunTest::SignInAs(int level, std::int64_t coins, const std::map<int, std::int64_t>& items) {
    SeedPlayer(level, coins, items);
    // The id is stored before the network manager is fetched, so the manager's first frame already
    // finds a signed-in device.
    LocalDataManager::Instance()->SetHVUID(accountId);
    network = NetworkManager::Instance();
    if (!network) return false;
    h.StepFrame(); // its Start sends the version check
    if (!PumpUntil([this] { return network->InitialVersionCheckSuccessed; })) return false;
    // Drops the version check and other startup traffic, so that Sent and ParamsOf begin counting
    // with the test's own commands.
    ForgetCommands();
    return true;
}

void SceneRunTest::PlayEasyLevels(const std::string& goals, int moves) {
    StartsSendNoLayout(server);
    // The qualified name is needed: this method hides the base one, and an unqualified call would
    // recurse.
    SceneRun::PlayEasyLevels(goals, moves);
}

void SceneRun::PlayEasyLevels(const std::string& goals, int moves) {
    easyLevels_ = true;
    easyGoals_ = goals;
    easyMoves_ = moves;
    // Forgets the last level placed, so new goals or moves take effect even when the player's
    // level has not changed.
    placedFor_ = 0;
}

// Places one record per level reached: after level 12 is won and game_level becomes 13, the next
// lobby frame builds a record for 13. Frames in between return early because placedFor_ already
// matches, so the random layout is not rolled again.
void SceneRun::PlaceEasyLevel() {
    if (engine::SceneManager::GetActiveSceneName() != "Lobby") return;
    const UserInfo_Jons* user = NetworkManager::Instance()->userInfo();
    if (!user || user->game_level == placedFor_) return;
    placedFor_ = user->game_level;
    GamePlayScene::UseLevelRecord(RandomThreeColourLevel(easyGoals_, easyMoves_, placedFor_));
}

} // namespace testing_support
