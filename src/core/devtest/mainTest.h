#pragma once
// The developer test scene's spawn panel: six buttons each take one test object of a size
// from the test scene's pool and drop it at a random cell of the view; a seventh gives back
// every object the pool still counts as taken.
#include <array>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class mainTest : public engine::Component {
public:
    static constexpr std::string_view kPoolName = "DevTestPool";
    // The pool's templates, one per spawn button.
    static constexpr std::array<std::string_view, 6> kObjectNames{"test100", "test150", "test200",
                                                                  "test300", "test400", "test600"};

    // The objects each spawn button took, in order; emptied when the component starts, never by allRemove.
    std::vector<engine::Ref<engine::GameObject>> trans1, trans2, trans3, trans4, trans5, trans6;

    // The test objects' templates (a placeholder sprite and a box collider each); idempotent.
    static void RegisterTemplates();

    void button1();
    void button2();
    void button3();
    void button4();
    void button5();
    void button6();
    // Gives back, list by list and in order, every remembered object still taken.
    void allRemove();

protected:
    void Start() override;

private:
    void Spawn(std::size_t index);
    std::array<std::vector<engine::Ref<engine::GameObject>>*, 6> Lists();
};
