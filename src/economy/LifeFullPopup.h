#pragma once
// Popup 23: the lives are full (or unlimited), so a life a friend sent cannot be taken now.
// The inbox queues itself and then this notice, which only informs.
//
// LifeFullPopup in the lobby, InGameLifeFullPopup in a level.
#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

template <class T>
class LifeFullBase : public PopupBase<T> {
public:
    bool IsTweening() const { return this->isTween; }

    void ShowPopup();
    void InitPopup() {}
    void Close();
    void TweenComp();
    void TweenCompClose();
};

class LifeFullPopup final : public LifeFullBase<LifeFullPopup> {
public:
    static constexpr bool kInLevel = false;
    static void BuildTemplate(engine::GameObject& root);
};

class InGameLifeFullPopup final : public LifeFullBase<InGameLifeFullPopup> {
public:
    static constexpr bool kInLevel = true;
    static void BuildTemplate(engine::GameObject& root);
};

extern template class LifeFullBase<LifeFullPopup>;
extern template class LifeFullBase<InGameLifeFullPopup>;
