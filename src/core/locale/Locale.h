#pragma once
// Puts looked-up texts (and the language's font) on several labels, and follows language
// changes. The pairs are wired with the object; the labels fill in when it wakes.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class Locale : public engine::Component {
public:
    struct KeyTextPair {
        std::string key;
        engine::Ref<engine::Text> text;
    };

    std::vector<KeyTextPair> listText;

    // Each pair in order; a pair without a label or without a key is logged and skipped.
    void UpdateText();

protected:
    void Awake() override;
    void OnDestroy() override;
};
