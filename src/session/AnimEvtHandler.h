#pragma once
// Relays the animation events of its animations to whoever listens (the quest popup plays
// the named sound).
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

class AnimEvtHandler : public engine::Component {
public:
    engine::Event<const std::string&> OnPlaySoundEvent;
    engine::Event<int> OnAnimEvtInt;

    void PlaySound(const std::string& text) { OnPlaySoundEvent.Invoke(text); }
    void AnimEvtInt(int value) { OnAnimEvtInt.Invoke(value); }
};
