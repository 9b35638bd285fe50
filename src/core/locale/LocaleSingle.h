#pragma once
// One label's looked-up text, kept up with language changes. FontChange also puts the
// language's font on it.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class LocaleSingle : public engine::Component {
public:
    engine::Ref<engine::Text> uiText;
    std::string localeKey;
    bool FontChange = true;

    // Wires label and key; a component already awake shows the text at once.
    void Bind(engine::Text* label, std::string key);

    void UpdateLocale();
    // Text only: nothing for an empty key, an error line without a label.
    void UpdateText();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool awake_ = false;
};
