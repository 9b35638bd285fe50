/*
 * Watches a running game frame by frame and records how it moves between scenes and levels. Update
 * notices a new scene or level and calls Enter, which restarts the clocks; later frames take one
 * picture once the screen has settled. In a level a bot plays, and its decision starts a stall
 * clock that the next Enter clears. The loop ends through Finish, at the goal's picture or on a
 * stall.
 */
#include "app/LoopRun.h"

#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "session/GamePlayScene.h"

namespace autoplay {

namespace {
constexpr std::string_view kLobbyScene = "Lobby";
} // namespace

LoopRun* LoopRun::Launch(std::uint32_t seed) {
    engine::GameObject* object = engine::GameObject::Create("LoopRun");
    engine::DontDestroyOnLoad(object);
    auto* run = object->AddComponent<LoopRun>();
    run->seed_ = seed;
    return run;
}

std::string LoopRun::ShotName(const std::string& what) {
    // Counts first, so numbering starts at 01: a third picture, of "level 12 end", becomes
    // loop-03-level-12-end.png.
    ++shots_;
    std::string name = what;
    for (char& c : name)
        if (c == ' ') c = '-';
    return engine::Format("loop-{0:D2}-{1}.png", shots_, name);
}

void LoopRun::Enter(const std::string& scene) {
    scene_ = scene;
    visited_.push_back(scene);
    enteredAt_ = engine::Time::realtimeSinceStartup();
    movedAt_ = enteredAt_;
    shotTaken_ = false;
    decidedAt_ = -1.0;
    engine::Debug::Log("[LoopRun] entered " + scene);
    // Back in the lobby after a level: the loop ends once its picture is taken.
    endAtShot_ = endAt.empty() ? scene == kLobbyScene && levelsPlayed_ > 0 : scene == endAt;
}

void LoopRun::Finish(const std::string& why) {
    // The first reason wins: the goal and a stall can both come true in one Update.
    if (finished_) return;
    finished_ = true;
    engine::Debug::Log("[LoopRun] the loop ended: " + why);
    if (onFinished) onFinished(why);
}

void LoopRun::Update() {
    if (finished_) return;
    const std::string& active = engine::SceneManager::GetActiveSceneName();
    const bool inLevel = active == GamePlayScene::kSceneName;
    // Each level is a fresh play scene: its bot went with the previous one.
    if (inLevel && !driver_) {
        auto* driver = engine::GameObject::Create("AutoPlayDriver")->AddComponent<AutoPlayDriver>();
        // Run seed 100 at level 7 gives 107, so a repeated run seeds each level alike.
        driver->Seed(seed_ + static_cast<std::uint32_t>(GameGlobalData::NowPlayLevel));
        const int level = GameGlobalData::NowPlayLevel;
        driver->onFinished = [this, level](const std::string& decision) {
            decisions_.push_back(engine::Format("{0} {1}", level, decision));
            decidedAt_ = engine::Time::realtimeSinceStartup();
            if (onScreenshot) onScreenshot(ShotName(engine::Format("level {0} end", level)));
        };
        driver_ = driver;
        ++levelsPlayed_;
        lastLevel_ = level;
        Enter(engine::Format("level {0}", level));
        return;
    }
    if (!inLevel && active != scene_) {
        if (!active.empty()) Enter(active);
        return;
    }
    const double now = engine::Time::realtimeSinceStartup();
    // A picture of a popup still opening lacks its labels: the scene's picture waits for rest.
    if (const engine::TweenManager* tweens = engine::TweenManager::Current(); tweens && tweens->ActiveCount() > 0)
        movedAt_ = now;
    const double age = now - enteredAt_;
    // With a delay of 2 s, a settle time of 1 s and a latest of 10 s, tweens that stop at 4 s give
    // a picture at 5 s, and endless ones at 10 s.
    if (!shotTaken_ && age >= sceneShotDelay && (now - movedAt_ >= settleSeconds || age >= settleLatest)) {
        shotTaken_ = true;
        if (onScreenshot) onScreenshot(ShotName(scene_));
        if (endAtShot_)
            Finish(endAt.empty() ? engine::Format("lobby after level {0}", lastLevel_)
                                 : "reached " + endAt);
    }
    // Before the bot's decision a level has no time limit here; other scenes are timed from entry.
    if (decidedAt_ >= 0.0 && now - decidedAt_ >= stallSeconds)
        Finish(engine::Format("stalled after level {0}", GameGlobalData::NowPlayLevel));
    else if (!inLevel && now - enteredAt_ >= sceneStallSeconds)
        Finish("stalled in " + scene_);
}

} // namespace autoplay
