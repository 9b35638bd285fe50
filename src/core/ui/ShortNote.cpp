/*
 * Shows one short text over the other screens and removes it after kSeconds. Show clears earlier
 * notes, builds a canvas with a panel and label, and stamps the time that Update measures against.
 * Current finds the label again through the object names Show gave it.
 */
#include "core/ui/ShortNote.h"

#include <utility>

#include "core/locale/LocaleManager.h"
#include "core/popup/PopupLayout.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Time.h"

namespace {

constexpr int kNoteSortingOrder = 900; // over every scene's popups

// Depends on the names "Panel" and "Text" used in Show; a missing link in the chain gives null.
engine::Text* NoteText(const ShortNote& note) {
    const engine::GameObject* object = note.gameObject();
    const engine::GameObject* panel = object ? object->FindChild("Panel") : nullptr;
    const engine::GameObject* label = panel ? panel->FindChild("Text") : nullptr;
    return label ? label->GetComponent<engine::Text>() : nullptr;
}

} // namespace

ShortNote* ShortNote::Show(std::string text) {
    // Destroys the whole object, since removing just the component would leave the canvas and its
    // text behind.
    for (ShortNote* old : engine::FindObjectsOfType<ShortNote>()) engine::Destroy(old->gameObject());
    // Logged before text is moved into the label below.
    engine::Debug::Log("[Note] " + text);
    engine::GameObject* root = engine::GameObject::CreateUI(kObjectName);
    PopupLayout::Stretch(*root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = kNoteSortingOrder;
    // Above the bottom buttons, clear of the board and the popups' buttons.
    engine::GameObject* panel = PopupLayout::Place(*root, "Panel", {0.f, -400.f}, {600.f, 110.f});
    auto* frame = panel->AddComponent<engine::Image>();
    frame->sprite = "lobby_button_frame";
    frame->raycastTarget = false; // taps go through to the screen below
    engine::Text* label = PopupLayout::AddText(*panel, "Text", std::move(text), {0.f, 0.f}, {560.f, 96.f}, 28);
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->UpdateFont(label);
    auto* note = root->AddComponent<ShortNote>();
    // Unscaled time lets the note expire even while the game's time scale is 0.
    note->shownAt_ = engine::Time::unscaledTime();
    return note;
}

ShortNote* ShortNote::ShowKey(std::string_view key) {
    const LocaleManager* locale = LocaleManager::Instance();
    // Without a locale manager the key itself is shown.
    return Show(locale ? locale->GetStr(key) : std::string(key));
}

std::string ShortNote::Current() {
    for (const ShortNote* note : engine::FindObjectsOfType<ShortNote>())
        if (const engine::Text* label = NoteText(*note)) return label->text;
    // Also the result when no note is up, so it looks the same as a note with empty text.
    return {};
}

void ShortNote::Update() {
    if (engine::Time::unscaledTime() - shownAt_ >= kSeconds) engine::Destroy(gameObject());
}
