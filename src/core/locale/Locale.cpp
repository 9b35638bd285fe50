/*
 * Fills a list of labels with looked-up texts on waking and again whenever LocaleManager announces
 * a change. The subscription made in Awake is undone in OnDestroy.
 */
#include "core/locale/Locale.h"

#include "core/locale/LocaleManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"

void Locale::Awake() {
    if (LocaleManager* manager = LocaleManager::Instance()) manager->SubscribeLocaleChange(this, &Locale::UpdateText);
    UpdateText();
}

void Locale::OnDestroy() {
    // Existing gives null once the application is quitting, so teardown then leaves the manager
    // alone.
    if (LocaleManager* manager = LocaleManager::Existing()) manager->UnsubscribeLocaleChange(this, &Locale::UpdateText);
}

void Locale::UpdateText() {
    const LocaleManager* manager = LocaleManager::Instance();
    // Without a manager the labels keep the text they have.
    if (!manager) return;
    for (const KeyTextPair& pair : listText) {
        engine::Text* label = pair.text.get();
        if (!label) {
            engine::Debug::LogError(
                engine::Format("[LOCALE] Key {0}  hasn't text UI {1}", pair.key, gameObject()->name()));
        } else if (pair.key.empty()) {
            engine::Debug::LogError(engine::Format("[LOCALE] Text {0}'s key is empty", label->gameObject()->name()));
        } else {
            manager->SetString(label, pair.key);
        }
    }
}
