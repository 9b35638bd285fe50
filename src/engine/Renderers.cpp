/*
 * Keeps two process-wide lookup tables, layer order and sprite sizes, and gives images and
 * particle effects their small behaviour. SetNativeSize reads the size table at the moment of the
 * call, so a size set later does not reach the image. A particle effect's clock starts in Play and
 * advances in Update while it plays.
 */
#include "engine/Renderers.h"

#include <algorithm>
#include <map>

#include "engine/Time.h"

namespace engine {

namespace {
std::vector<std::string>& LayerTable() {
    static std::vector<std::string> table{"Default"};
    return table;
}
std::map<std::string, Vector2, std::less<>>& SizeTable() {
    static std::map<std::string, Vector2, std::less<>> table;
    return table;
}
} // namespace

void SortingLayers::SetLayers(std::vector<std::string> bottomToTop) {
    // Removing the name first keeps it from appearing twice: {A, Default, B} becomes {Default, A,
    // B}.
    std::erase(bottomToTop, std::string("Default"));
    bottomToTop.insert(bottomToTop.begin(), "Default");
    LayerTable() = std::move(bottomToTop);
}

const std::vector<std::string>& SortingLayers::layers() { return LayerTable(); }

int SortingLayers::IndexOf(std::string_view name) {
    const auto& t = LayerTable();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == name) return static_cast<int>(i);
    return 0;
}

void SortingLayers::ResetForTest() { LayerTable() = {"Default"}; }

void SpriteSizes::Set(std::string name, Vector2 size) { SizeTable()[std::move(name)] = size; }

Vector2 SpriteSizes::Get(std::string_view name) {
    auto it = SizeTable().find(name);
    return it == SizeTable().end() ? Vector2{100.f, 100.f} : it->second;
}

void SpriteSizes::Clear() { SizeTable().clear(); }

void Image::SetNativeSize() {
    if (sprite.empty()) return;
    transform().rectData().sizeDelta = SpriteSizes::Get(sprite);
}

void ParticleSystem::Play() {
    playing_ = true;
    // Playing again restarts the clock, even while the effect is still running.
    time_ = 0.f;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    // A looping effect's time_ is not wrapped and grows past duration.
    if (!loop && time_ >= duration) playing_ = false;
}

} // namespace engine
