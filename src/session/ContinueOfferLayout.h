#pragma once
// The layout the two continue offers share: title, the missing goals, the paid and the
// free continue, the close button, and the hard-level and crown-league dressing.
#include <functional>

#include "core/popup/PopupLayout.h"

class ContinueOfferParts;

class ContinueOfferLayout {
public:
    enum class Kind { Coins, Video }; // what the paid continue costs

    struct Actions {
        std::function<void()> onContinue;
        std::function<void()> onFree;
        std::function<void()> onClose;
    };

    // Builds the frame into `root` and wires the popup's shared fields. Returns the price
    // label of the coin continue (none in the video layout).
    static engine::Text* Build(engine::GameObject& root, PopupParts& popup, ContinueOfferParts& parts, Kind kind,
                      Actions actions);

    template <class T>
    static engine::Text* Build(engine::GameObject& root, T& popup, Kind kind, void (T::*onContinue)(), void (T::*onFree)(),
                      void (T::*onClose)()) {
        const auto bind = [ref = engine::Ref<T>(&popup)](void (T::*step)()) {
            return std::function<void()>([ref, step] {
                if (T* live = ref.get()) (live->*step)();
            });
        };
        return Build(root, popup, popup, kind, Actions{bind(onContinue), bind(onFree), bind(onClose)});
    }
};
