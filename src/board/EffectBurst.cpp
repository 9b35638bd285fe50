#include "board/EffectBurst.h"

#include <algorithm>
#include <cmath>

#include "board/IngameMapManager.h"

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"

namespace {

constexpr float kPieceSeconds = 0.22f;
constexpr float kSparkSeconds = 0.45f;
constexpr float kSparkReach = 0.75f; // cells
constexpr float kSparkScale = 0.28f;
constexpr float kHeadSpeed = 22.f;     // world units a second: a row is crossed in about a fifth of a second
constexpr float kHeadOvershoot = 0.2f; // past the board's edge, where the head fades

// Each pop turns its sparks a little further than the last, so neighbours do not burst alike,
// without drawing on the board's random numbers.
float NextSparkTurn() {
    static int pops = 0;
    pops = (pops + 1) % 7;
    return static_cast<float>(pops) * 11.f;
}

// A part back at the effect's middle; the effect's own sprite keeps the place the board gave it.
// `stopMotion`: the part may still run motion of its own from a last use.
void Reset(engine::SpriteRenderer& r, float scale, const engine::Transform& effect, bool stopMotion = true) {
    engine::Transform& t = r.transform();
    if (stopMotion)
        if (engine::TweenManager* tweens = engine::TweenManager::Current()) {
            tweens->Kill(r.gameObject());
            tweens->Kill(&t);
        }
    if (&t != &effect) {
        t.localPosition = {0.f, 0.f, 0.f};
        t.localRotationZ = 0.f;
    }
    t.localScale = {scale, scale, 1.f};
    r.color.a = 1.f;
}

// Where an eased part stands `seconds` into the pop: 0 before `delay`, 1 from `delay + length` on.
float Progress(engine::Ease ease, float seconds, float delay, float length) {
    return engine::EvaluateEase(ease, engine::Mathf::Clamp01((seconds - delay) / length));
}

} // namespace

void EffectBurst::OnEnable() {
    // A pooled effect comes back while its last motion may still be running.
    if (engine::TweenManager* tweens = engine::TweenManager::Current()) tweens->Kill(gameObject());
    if (engine::SpriteRenderer* glow = Glow()) Swell(*glow, startScale, endScale);
    // The piece and the sparks move only by the pop's own tween, killed with the effect's above.
    if (piece) Reset(*piece, 1.f, transform(), false);
    for (auto& spark : sparks)
        if (spark) Reset(*spark, kSparkScale, transform(), false);
    sparkTurn_ = NextSparkTurn();
    if (piece || !sparks.empty()) {
        // Bound to the effect's object below, so it never outlives this component.
        engine::tween::To<float>([] { return 0.f; }, [this](float at) { Scatter(at); },
                                 kSparkSeconds, std::max(kPieceSeconds, kSparkSeconds))
            .SetEase(engine::Ease::Linear)
            .SetTarget(gameObject());
    }
    // Heads wait at the centre, unseen, for their line's flag.
    for (auto& head : heads)
        if (head) {
            Reset(*head, 1.f, transform());
            head->color.a = 0.f;
        }
}

void EffectBurst::OnDisable() {
    engine::TweenManager* tweens = engine::TweenManager::Current();
    if (!tweens) return;
    tweens->Kill(gameObject());
    if (engine::SpriteRenderer* glow = Glow(); glow && glow->gameObject() != gameObject())
        tweens->Kill(glow->gameObject());
    for (auto& head : heads)
        if (head) tweens->Kill(head->gameObject());
}

void EffectBurst::Scatter(float at) {
    if (engine::SpriteRenderer* p = piece.get()) {
        // Shrinks away, pulling in a little first.
        const float e = Progress(engine::Ease::InBack, at, 0.f, kPieceSeconds);
        const float scale = 1.f + (0.f - 1.f) * e;
        p->transform().localScale = {scale, scale, scale};
    }
    if (sparks.empty()) return;
    // Out to their reach, shrinking and turning, and fading over the second half of the way.
    const float out = Progress(engine::Ease::OutQuad, at, 0.f, kSparkSeconds);
    const float shrink = Progress(engine::Ease::InQuad, at, 0.f, kSparkSeconds);
    const float fadeStart = kSparkSeconds * 0.5f;
    const float fade = Progress(engine::Ease::OutQuad, at, fadeStart, kSparkSeconds * 0.5f);
    const float scaleXY = kSparkScale + (0.08f - kSparkScale) * shrink;
    const float scaleZ = 1.f + (0.08f - 1.f) * shrink;
    for (std::size_t i = 0; i < sparks.size(); ++i) {
        engine::SpriteRenderer* spark = sparks[i].get();
        if (!spark) continue;
        const float angle =
            (sparkTurn_ + 360.f * static_cast<float>(i) / static_cast<float>(sparks.size())) * engine::Mathf::Deg2Rad;
        engine::Transform& t = spark->transform();
        t.localPosition = engine::Vector3{std::cos(angle) * kSparkReach, std::sin(angle) * kSparkReach, 0.f} * out;
        t.localScale = {scaleXY, scaleXY, scaleZ};
        t.localRotationZ = (i % 2 ? 160.f : -160.f) * out;
        if (at >= fadeStart) spark->color.a = 1.f + (0.f - 1.f) * fade;
    }
}

engine::SpriteRenderer* EffectBurst::Glow() const {
    return flash ? flash.get() : GetComponent<engine::SpriteRenderer>();
}

void EffectBurst::Swell(engine::SpriteRenderer& glow, float from, float to) {
    Reset(glow, from, transform());
    engine::tween::DOScale(glow.transform(), to, seconds).SetEase(engine::Ease::OutCubic).SetTarget(glow.gameObject());
    // Full for the first third, then gone by the end of the clip.
    engine::tween::DOFade(&glow, 0.f, seconds * 0.67f).SetDelay(seconds * 0.33f).SetTarget(glow.gameObject());
}

void EffectBurst::Play(std::string_view flag) {
    if (flag.empty()) return;
    for (const auto& [areaFlag, cells] : areas) {
        engine::SpriteRenderer* glow = Glow();
        if (flag != areaFlag || !glow) continue;
        // Sprites are drawn at 100 of their pixels to a world unit, and a cell is one unit.
        const float across = engine::SpriteSizes::Get(glow->sprite).x / 100.f;
        if (across > 0.f) Swell(*glow, cells / across * 0.4f, cells / across);
    }
    if (heads.empty()) return;
    if (flag == rowFlag)
        Sweep(true);
    else if (flag == columnFlag)
        Sweep(false);
}

void EffectBurst::Sweep(bool alongRow) {
    // The flash is drawn along a row: turned for a column.
    if (flash) flash->transform().localRotationZ = alongRow ? 0.f : 90.f;
    const engine::Vector3 from = transform().position();
    const float start = alongRow ? from.x : from.y;
    const float lastCell = static_cast<float>(IngameMapManager::kBoardSize) - 0.5f;
    const engine::Vector3 low = IngameMapManager::CellPosition(-0.5f, -0.5f);
    const engine::Vector3 high = IngameMapManager::CellPosition(lastCell, lastCell);
    for (std::size_t i = 0; i < heads.size(); ++i) {
        engine::SpriteRenderer* head = heads[i].get();
        if (!head) continue;
        const float sign = i % 2 ? -1.f : 1.f;
        const float edge =
            sign > 0.f ? (alongRow ? high.x : high.y) + kHeadOvershoot : (alongRow ? low.x : low.y) - kHeadOvershoot;
        const float travel = std::fabs(edge - start);
        engine::Transform& t = head->transform();
        head->color.a = 1.f;
        // The head's picture points along +x: turned to face the way it runs.
        t.localRotationZ = alongRow ? (sign > 0.f ? 0.f : 180.f) : (sign > 0.f ? 90.f : -90.f);
        const engine::Vector3 end =
            alongRow ? engine::Vector3{sign * travel, 0.f, 0.f} : engine::Vector3{0.f, sign * travel, 0.f};
        const float duration = travel / kHeadSpeed;
        engine::tween::DOLocalMove(t, end, duration).SetEase(engine::Ease::Linear).SetTarget(head->gameObject());
        engine::tween::DOFade(head, 0.f, 0.12f).SetDelay(duration).SetTarget(head->gameObject());
    }
}
