#pragma once
// Sends a pooled effect object back to its pool once its life time is over. The timer runs
// each time the object comes out of the pool, not only the first time, so a reused effect
// goes back as well. It never waits longer than SAFETY_QUIT_TIME.
#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

class Despawner : public engine::Component {
public:
    std::string poolName;          // the pool to go back to; set on the object
    float lifeTime = 0.f;          // seconds; 0 or less: the despawner never sends it back
    float SAFETY_QUIT_TIME = 10.f; // the longest the despawner waits

    // Back to the pool named poolName, if the object is still out of it; nothing when the
    // name is empty.
    void Despawn();

protected:
    void OnEnable() override;
    void Start() override;

private:
    void StartTimer();
    engine::Routine DespawnTimer(float time);

    bool started_ = false;
};
