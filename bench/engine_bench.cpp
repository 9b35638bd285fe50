// One frame of the engine loop with a scene's worth of objects: 1,000 active components
// with an empty Update and 1,000 routines waiting on timers (a few fall due each frame
// and wait again). The frame budget is 16.7 ms; the engine should take well under 1 % of it.
// BM_StillFrame holds 10,000 components that override no frame hook, as most of a scene's
// pieces are, beside the same 1,000 waiting routines (goal: under 20 us a frame).
#include <benchmark/benchmark.h>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "support/EngineHarness.h"

namespace {

class Idle : public engine::Component {
protected:
    void Update() override {}
};

// Data that sits on an object: no frame hook of its own.
class Still : public engine::Component {
public:
    int value = 0;
};

class Waiter : public engine::Component {
public:
    engine::Routine Loop(double seconds) {
        for (;;) co_await engine::WaitForSeconds(seconds);
    }
};

template <class C>
void BM_Frame(benchmark::State& state) {
    const int components = static_cast<int>(state.range(0));
    const int routines = static_cast<int>(state.range(1));
    testing_support::EngineHarness h;
    for (int i = 0; i < components; ++i) engine::GameObject::Create("Piece")->AddComponent<C>();
    auto* waiter = engine::GameObject::Create("Waiter")->AddComponent<Waiter>();
    for (int i = 0; i < routines; ++i) waiter->StartCoroutine(waiter->Loop(0.5 + 0.01 * (i % 200)));
    h.StepFrames(2);
    for (auto _ : state) h.StepFrame();
}

// Baseline in the same run: an empty engine frame.
BENCHMARK(BM_Frame<Idle>)->Name("BM_Frame")->Args({0, 0})->Args({1000, 1000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame<Still>)->Name("BM_StillFrame")->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
