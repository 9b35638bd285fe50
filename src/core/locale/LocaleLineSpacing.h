#pragma once
// A label's line spacing by language: Korean, Japanese and Russian take koSpacing, every
// other language enSpacing. Follows language changes.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class LocaleLineSpacing : public engine::Component {
public:
    engine::Ref<engine::Text> uiText;
    float enSpacing = 1.f;
    float koSpacing = 1.f;

    void OnChangeLocale();

protected:
    void Awake() override;
    void OnDestroy() override;
};
