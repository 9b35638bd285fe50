#pragma once
// The gate in front of the sound toolkit: music and effects play only while the player's
// switch for them (GameGlobalData::isBGM, isEffect) is on. Channel, volume and looping come
// from the id's configured entry, not from which of the two play calls is used. Turning a
// switch off does not stop what already plays; the options call StopAll for that.
// Main thread only; pass SoundCommon fields, never literal ids.
#include <string_view>

#include "engine/Component.h"

class AudioManager : public engine::Component {
public:
    // With ignoreAlreadyPlaying, an id that is already playing is not started again.
    static void PlayBGM(std::string_view audioID, bool ignoreAlreadyPlaying);
    static void PlayEffect(std::string_view audioID, bool ignoreAlreadyPlaying);
    // Every playing instance of the id, while effects are on.
    static void StopEffect(std::string_view audioID);
    // Music and effects alike.
    static void StopAll();

private:
    static void Play(std::string_view audioID, bool ignoreAlreadyPlaying);
};
