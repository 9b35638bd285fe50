/*
 * Keeps one label's text, and with FontChange its font, in step with the current language: Awake
 * subscribes UpdateLocale to the manager and runs it once, and each finished table load runs it
 * again.
 */
#include "core/locale/LocaleSingle.h"

#include <utility>

#include "core/locale/LocaleManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"

void LocaleSingle::Awake() {
    awake_ = true;
    if (LocaleManager* manager = LocaleManager::Instance())
        manager->SubscribeLocaleChange(this, &LocaleSingle::UpdateLocale);
    UpdateLocale();
}

void LocaleSingle::OnDestroy() {
    // Existing does not make a manager, so a label destroyed after the manager has gone does not
    // bring up a new one.
    if (LocaleManager* manager = LocaleManager::Existing())
        manager->UnsubscribeLocaleChange(this, &LocaleSingle::UpdateLocale);
}

void LocaleSingle::Bind(engine::Text* label, std::string key) {
    uiText = label;
    localeKey = std::move(key);
    // Before Awake the values are only stored; Awake's own UpdateLocale then shows them.
    if (awake_) UpdateLocale();
}

void LocaleSingle::UpdateLocale() {
    if (FontChange)
        if (const LocaleManager* manager = LocaleManager::Instance()) manager->UpdateFont(uiText.get());
    UpdateText();
}

void LocaleSingle::UpdateText() {
    if (localeKey.empty()) return;
    engine::Text* label = uiText.get();
    if (!label) {
        engine::Debug::LogError(engine::Format("[LOCALE] Key {0}  hasn't text UI", localeKey));
        return;
    }
    if (const LocaleManager* manager = LocaleManager::Instance()) label->text = manager->GetStr(localeKey);
}
