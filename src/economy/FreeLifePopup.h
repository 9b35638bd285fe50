#pragma once
// Popup 26, the free hour: once per account, the first time the player tries to play without a
// life, an hour of unlimited lives instead of the life shop. Opening the popup grants it; the
// server is told, but the hour does not wait for its answer.
//
// FreeLifePopup in the lobby, InGameFreeLifePopup in a level (which reports where it was
// opened from and leaves the launch report's flag alone).
#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

template <class T>
class FreeLifeBase : public PopupBase<T> {
public:
    static constexpr int kFreeSeconds = 3600;

    bool IsTweening() const { return this->isTween; }

    void ShowPopup();
    void InitPopup(); // the grant
    void Close();
    void TweenComp();
    void TweenCompClose();
};

class FreeLifePopup final : public FreeLifeBase<FreeLifePopup> {
public:
    static constexpr bool kInLevel = false;
    static void BuildTemplate(engine::GameObject& root);
};

class InGameFreeLifePopup final : public FreeLifeBase<InGameFreeLifePopup> {
public:
    static constexpr bool kInLevel = true;
    static constexpr int kFromLevelInfo = 1; // queued by the pre-level popup (and the default)
    static constexpr int kFromLevelFail = 2; // queued by the fail popup's retry
    int lifeLocation = kFromLevelInfo;

    static void BuildTemplate(engine::GameObject& root);
    // Where the next in-level popup 26 comes from; called by its openers before they queue it.
    static void SetLifeLocation(int location);
};

extern template class FreeLifeBase<FreeLifePopup>;
extern template class FreeLifeBase<InGameFreeLifePopup>;
