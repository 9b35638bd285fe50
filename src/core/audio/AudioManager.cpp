/*
 * Applies the player's switch to each request before passing it to SoundToolkit, which keeps the
 * configuration and the voices; nothing is stored here.
 */
#include "core/audio/AudioManager.h"

#include "core/GameGlobalData.h"
#include "core/audio/SoundToolkit.h"

void AudioManager::PlayBGM(std::string_view audioID, bool ignoreAlreadyPlaying) {
    if (!GameGlobalData::isBGM) return;
    Play(audioID, ignoreAlreadyPlaying);
}

void AudioManager::PlayEffect(std::string_view audioID, bool ignoreAlreadyPlaying) {
    if (!GameGlobalData::isEffect) return;
    Play(audioID, ignoreAlreadyPlaying);
}

void AudioManager::StopEffect(std::string_view audioID) {
    if (!GameGlobalData::isEffect) return;
    SoundToolkit::Stop(audioID);
}

void AudioManager::StopAll() { SoundToolkit::StopAll(); }

void AudioManager::Play(std::string_view audioID, bool ignoreAlreadyPlaying) {
    // Without the flag a second instance may start over the first, up to the id's configured
    // instance limit.
    if (ignoreAlreadyPlaying && SoundToolkit::IsPlaying(audioID)) return;
    SoundToolkit::Play(audioID);
}
