#pragma once
// A short note over the screen, for a press that has nothing to open (a locked button, a missing
// address or profile): it stands a few seconds, then goes by itself.
#include <string>
#include <string_view>

#include "engine/Component.h"

class ShortNote : public engine::Component {
public:
    static constexpr const char* kObjectName = "ShortNote";
    static constexpr float kSeconds = 2.5f;

    // Shows `text`, already in the player's language, in place of a note still on screen.
    static ShortNote* Show(std::string text);
    // Shows the language table's text for `key`.
    static ShortNote* ShowKey(std::string_view key);
    // The note on screen; empty when there is none.
    static std::string Current();

protected:
    void Update() override;

private:
    float shownAt_ = -1.f;
};
