#pragma once
// Tweens: a value animated over time, eased, delayed, looped, grouped in sequences.
//
// A tween belongs to its target (the object whose transform or component it moves)
// and dies with it, silently: no callback runs once the target is gone. Start values
// are captured when the tween starts, after its delay. Time is kept in engine ticks,
// so a 0.5 s tween started between frames completes exactly 30 frames later at 60 Hz.
// A tween created during a frame first advances on the next frame.
//
// Handles are weak: every call on a handle whose tween is gone is a no-op, so a
// handle kept across frames is always safe to use.
//
//     tween::DOScale(transform, 1.2f, 0.3f).SetEase(Ease::OutBack).OnComplete([] { ... });
//     auto seq = Sequence::Create();
//     seq.Append(tween::DOFade(image, 1.f, 0.2f)).AppendInterval(1.f).Append(...);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "engine/Time.h"

namespace engine {

class CanvasGroup;
class Engine;
class GameObject;
class Graphic;
class Image;
class Object;
class SpriteRenderer;
class Transform;

enum class LoopType {
    Restart,     // each loop starts over from the start value
    Yoyo,        // every other loop plays backwards
    Incremental, // each loop continues from where the last one ended
};

enum class RotateMode {
    Fast,          // shortest way to the end angle, never more than 180 degrees
    FastBeyond360, // the exact angle given: 360 spins once
};

class Tween;

namespace detail {
class TweenNode;
class SequenceNode;
template <class T>
Tween MakeTo(std::function<T()> getter, std::function<void(T)> setter, T end, float duration);
enum CallbackSlot { kOnStart, kOnUpdate, kOnStepComplete, kOnComplete, kOnKill, kCallbackCount };
} // namespace detail

// What every tween handle can do, plain tween or sequence.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<detail::TweenNode> node) : node_(std::move(node)) {}

    // Not killed. A completed tween with auto-kill off stays active until killed.
    bool IsActive() const;
    bool IsPlaying() const;  // active, not paused and not complete
    bool IsComplete() const;
    bool IsNested() const;   // owned by a sequence
    // Seconds played after the delay, over all loops or within the current one.
    float Elapsed(bool includeLoops = true) const;
    float Duration(bool includeLoops = true) const; // -1 with infinite loops
    int CompletedLoops() const;
    const std::string& id() const;

    // Controls; a nested tween is controlled by its sequence and ignores them.
    void Kill(bool complete = false);
    void Complete();                       // to the end, OnComplete, auto-kill
    void Restart(bool includeDelay = true); // back to the start values and play
    void Pause();
    void Play();
    void TogglePause();

    explicit operator bool() const { return IsActive(); }
    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return !a.node_.owner_before(b.node_) && !b.node_.owner_before(a.node_);
    }

protected:
    friend class Sequence;
    std::shared_ptr<detail::TweenNode> lock() const { return node_.lock(); }

    void setEase(Ease ease);
    void setDelay(float seconds);
    void setLoops(int loops, LoopType type);
    void setRelative(bool relative);
    void setAutoKill(bool autoKill);
    void setId(std::string id);
    void setIgnoreTimeScale(bool ignore);
    void setTarget(const Object* target);
    void setCallback(int which, std::function<void()> fn);

    std::weak_ptr<detail::TweenNode> node_;
};

// The chained setters, returning the handle's own type.
template <class Self>
class BasicTween : public TweenHandle {
public:
    BasicTween() = default;
    explicit BasicTween(std::weak_ptr<detail::TweenNode> node) : TweenHandle(std::move(node)) {}

    Self& SetEase(Ease ease) { setEase(ease); return self(); }
    Self& SetDelay(float seconds) { setDelay(seconds); return self(); }
    // loops: -1 plays forever (not inside a sequence).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) { setLoops(loops, type); return self(); }
    // The end value is an offset from the start value.
    Self& SetRelative(bool relative = true) { setRelative(relative); return self(); }
    Self& SetAutoKill(bool autoKill) { setAutoKill(autoKill); return self(); }
    Self& SetId(std::string id) { setId(std::move(id)); return self(); }
    // true: plays on unscaled time, through pauses that freeze the game.
    Self& SetUpdate(bool ignoreTimeScale) { setIgnoreTimeScale(ignoreTimeScale); return self(); }
    // Binds the tween's life to `target` (killed silently with it) and makes it a DOKill target.
    Self& SetTarget(const Object* target) { setTarget(target); return self(); }

    Self& OnStart(std::function<void()> fn) { setCallback(detail::kOnStart, std::move(fn)); return self(); }
    Self& OnUpdate(std::function<void()> fn) { setCallback(detail::kOnUpdate, std::move(fn)); return self(); }
    Self& OnStepComplete(std::function<void()> fn) { // after each loop
        setCallback(detail::kOnStepComplete, std::move(fn));
        return self();
    }
    Self& OnComplete(std::function<void()> fn) { setCallback(detail::kOnComplete, std::move(fn)); return self(); }
    Self& OnKill(std::function<void()> fn) { setCallback(detail::kOnKill, std::move(fn)); return self(); }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween final : public BasicTween<Tween> {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<detail::TweenNode> node) : BasicTween(std::move(node)) {}
    // Plays from the given value to the current one; the target jumps there at once.
    Tween& From(bool relative = false);
};

class Sequence final : public BasicTween<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenNode> node) : BasicTween(std::move(node)) {}
    static Sequence Create();

    // The sequence takes the tween over: it stops playing on its own and goes
    // with the sequence. Additions once the sequence has started are refused.
    Sequence& Append(const TweenHandle& tween);
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& Join(const TweenHandle& tween); // alongside the last tween added
    Sequence& Insert(float atSeconds, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& PrependCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

private:
    std::shared_ptr<detail::SequenceNode> seq() const;
};

// One per engine, made on first use and updated in the frame's Tweens phase.
class TweenManager {
public:
    static TweenManager& Of(Engine& engine);
    // The running engine's manager, or null with no engine.
    static TweenManager* Current();

    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Each returns the number of tweens it affected. Nested tweens go with their sequence.
    int Kill(const void* target, bool complete = false);
    int KillById(std::string_view id, bool complete = false);
    int KillAll(bool complete = false);
    int CompleteAll();
    int PauseAll();
    int PlayAll();
    bool IsTweening(const void* target) const;
    int ActiveCount() const;

    // Registers a new tween; the tween helpers call this.
    void Add(std::shared_ptr<detail::TweenNode> node);
    // Gives a listed tween a new target.
    void Retarget(const std::shared_ptr<detail::TweenNode>& node, const void* target);
    std::uint32_t NextSeed() { return ++seeds_; }
    void Update();

private:
    template <class F> int ForTargets(F&& match, bool complete);
    static bool KillListed(std::shared_ptr<detail::TweenNode> node, bool complete);
    void Unindex(const detail::TweenNode& node);

    Engine& engine_;
    std::vector<std::shared_ptr<detail::TweenNode>> tweens_;
    // The same tweens by target, in the order added, so killing one target's tweens touches only those.
    std::unordered_map<const void*, std::vector<std::shared_ptr<detail::TweenNode>>> byTarget_;
    std::uint64_t serials_ = 0;
    bool updating_ = false;
    std::uint32_t seeds_ = 0;
};

namespace tween {

// Generic: tweens what `getter`/`setter` reach, for float, Vector2, Vector3 and Color.
// Without SetTarget it lives until it completes or is killed.
template <class T>
Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
         T endValue, float duration) {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                      std::is_same_v<T, Color>,
                  "tween::To animates float, Vector2, Vector3 or Color");
    return detail::MakeTo<T>(std::move(getter), std::move(setter), endValue, duration);
}

// Position: world, local, anchored (UI rects), or one axis.
Tween DOMove(Transform& t, Vector3 end, float duration);
Tween DOMoveX(Transform& t, float end, float duration);
Tween DOMoveY(Transform& t, float end, float duration);
Tween DOLocalMove(Transform& t, Vector3 end, float duration);
Tween DOLocalMoveX(Transform& t, float end, float duration);
Tween DOLocalMoveY(Transform& t, float end, float duration);
Tween DOAnchorPos(Transform& t, Vector2 end, float duration);
Tween DOAnchorPosX(Transform& t, float end, float duration);
Tween DOAnchorPosY(Transform& t, float end, float duration);

// Local scale and z rotation (degrees; DORotate is the world angle).
Tween DOScale(Transform& t, float end, float duration);
Tween DOScale(Transform& t, Vector3 end, float duration);
Tween DOScaleX(Transform& t, float end, float duration);
Tween DOScaleY(Transform& t, float end, float duration);
Tween DORotate(Transform& t, float endZ, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& t, float endZ, float duration, RotateMode mode = RotateMode::Fast);

// Arcs to `end` in `count` jumps of height `power`.
Tween DOJump(Transform& t, Vector3 end, float power, int count, float duration);
Tween DOLocalJump(Transform& t, Vector3 end, float power, int count, float duration);
Tween DOJumpAnchorPos(Transform& t, Vector2 end, float power, int count, float duration);

// Shake: random swings that fade out, back to the start. Punch: a push toward
// `punch` that springs back through the start (elasticity 0..1 sets how far past).
// Repeatable: the swings depend only on how many shakes this engine made before.
Tween DOShakePosition(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90.f,
                      bool fadeOut = true);
Tween DOShakePosition(Transform& t, float duration, float strength = 1.f, int vibrato = 10, float randomness = 90.f,
                      bool fadeOut = true);
Tween DOShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10, float randomness = 90.f,
                   bool fadeOut = true);
Tween DOShakeScale(Transform& t, float duration, float strength = 1.f, int vibrato = 10, float randomness = 90.f,
                   bool fadeOut = true);
Tween DOPunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.f);
Tween DOPunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10, float elasticity = 1.f);

// Colour, alpha and fill. A null target logs a warning and gives an empty handle.
Tween DOFade(SpriteRenderer* r, float endAlpha, float duration);
Tween DOFade(Graphic* g, float endAlpha, float duration);
Tween DOFade(CanvasGroup* g, float endAlpha, float duration);
Tween DOColor(SpriteRenderer* r, Color end, float duration);
Tween DOColor(Graphic* g, Color end, float duration);
Tween DOFillAmount(Image* image, float end, float duration);

// Kill the running engine's tweens by target (a transform, component or object; an
// object also takes its transform's tweens), by id, or all of them.
int DOKill(const Transform& target, bool complete = false);
int DOKill(const Object* target, bool complete = false);
int KillById(std::string_view id, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const Transform& target);
bool IsTweening(const Object* target);

} // namespace tween

} // namespace engine
