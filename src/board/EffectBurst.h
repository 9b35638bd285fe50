#pragma once
// The motion of a pooled board effect, so that a pop, a blast or a special's line reads as
// one: its flash swells from part size and fades out over its clip; a pop also shrinks the
// block's own picture away and throws a few sparks of it; a line special sends its heads from
// where it fired out to the board's edges; a blast's flash covers the cells it reaches.
// Looks only: the board never waits on it.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class SpriteRenderer;
}

class EffectBurst : public engine::Component {
public:
    float seconds = 0.5f; // the effect's clip
    float startScale = 0.55f;
    float endScale = 1.35f;
    // The part that swells and fades: the effect's own sprite, or a child where the effect has
    // parts that must keep their size.
    engine::Ref<engine::SpriteRenderer> flash;
    // A pop's block picture, shrunk away, and the sparks it throws.
    engine::Ref<engine::SpriteRenderer> piece;
    std::vector<engine::Ref<engine::SpriteRenderer>> sparks;
    // A line's two heads, and the animation flags that send them along a row or a column.
    std::vector<engine::Ref<engine::SpriteRenderer>> heads;
    std::string rowFlag;
    std::string columnFlag;
    // A blast: the flags that widen the flash to the square of cells their blast reaches.
    std::vector<std::pair<std::string, float>> areas;

    void OnEnable() override;
    // Taken back by the pool (or warmed up in it): whatever still moves stops with it.
    void OnDisable() override;
    // The board set `flag` on the effect: a line flag starts the heads, an area flag widens the flash.
    void Play(std::string_view flag);

private:
    engine::SpriteRenderer* Glow() const;
    // The pop's piece and sparks `at` seconds into the pop; one tween drives them all.
    void Scatter(float at);
    void Swell(engine::SpriteRenderer& glow, float from, float to);
    void Sweep(bool alongRow);

    float sparkTurn_ = 0.f; // degrees: where this use's first spark flies
};
