/*
 * Registers six square test templates and spawns them from one pool, a button's number less one
 * being the index into both kObjectNames and Lists(). RegisterTemplates has to run before the
 * first spawn, or the pool has no template to copy. Each spawned object is remembered in its
 * button's list, which allRemove later walks.
 */
#include "core/devtest/mainTest.h"

#include <string>

#include "engine/Debug.h"
#include "engine/Physics2D.h"
#include "engine/Pool.h"
#include "engine/Random.h"
#include "engine/Renderers.h"
#include "engine/Templates.h"

namespace {

// A test object's side in world units: its name's size in hundredths, halved to fit the view.
float SideOf(std::string_view name) { return static_cast<float>(std::stoi(std::string(name.substr(4)))) / 200.f; }

} // namespace

void mainTest::RegisterTemplates() {
    for (std::string_view name : kObjectNames) {
        if (engine::Templates::Has(name)) continue;
        // "test150" loses its first four characters, and 150 / 200 gives a side of 0.75.
        const float side = SideOf(name);
        engine::Templates::Register(std::string(name), [name, side](engine::GameObject& root) {
            root.transform().localScale = {side, side, 1.f};
            root.AddComponent<engine::SpriteRenderer>()->sprite = std::string(name);
            root.AddComponent<engine::BoxCollider2D>();
        });
    }
}

void mainTest::Start() {
    for (auto* list : Lists()) list->clear();
}

void mainTest::button1() { Spawn(0); }
void mainTest::button2() { Spawn(1); }
void mainTest::button3() { Spawn(2); }
void mainTest::button4() { Spawn(3); }
void mainTest::button5() { Spawn(4); }
void mainTest::button6() { Spawn(5); }

// The lists keep their entries, so an object the pool hands out again can be listed twice;
// IsSpawned skips the second entry once the first has been given back.
void mainTest::allRemove() {
    engine::Pool& pool = engine::PoolManager::Pools(kPoolName);
    for (auto* list : Lists())
        for (engine::Ref<engine::GameObject>& object : *list)
            if (engine::GameObject* live = object.get(); live && pool.IsSpawned(live)) pool.Despawn(live);
}

void mainTest::Spawn(std::size_t index) {
    engine::GameObject* object = engine::PoolManager::Pools(kPoolName).Spawn(kObjectNames[index]);
    if (!object) return; // the pool has logged the unknown template
    // A whole cell of the view: x −3..2, y −4..3, in front of the background.
    const float x = static_cast<float>(engine::Random::Range(-3, 3));
    const float y = static_cast<float>(engine::Random::Range(-4, 4));
    object->transform().localPosition = {x, y, 2.f};
    Lists()[index]->push_back(object);
}

std::array<std::vector<engine::Ref<engine::GameObject>>*, 6> mainTest::Lists() {
    return {&trans1, &trans2, &trans3, &trans4, &trans5, &trans6};
}
