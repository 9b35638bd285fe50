/*
 * Sets one label's line spacing from the manager's current language, on waking and at each
 * announced change. Awake calls the handler itself because subscribing only covers later changes.
 */
#include "core/locale/LocaleLineSpacing.h"

#include "core/locale/LocaleManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"

void LocaleLineSpacing::Awake() {
    if (LocaleManager* manager = LocaleManager::Instance())
        manager->SubscribeLocaleChange(this, &LocaleLineSpacing::OnChangeLocale);
    OnChangeLocale();
}

void LocaleLineSpacing::OnDestroy() {
    if (LocaleManager* manager = LocaleManager::Existing())
        manager->UnsubscribeLocaleChange(this, &LocaleLineSpacing::OnChangeLocale);
}

void LocaleLineSpacing::OnChangeLocale() {
    engine::Text* label = uiText.get();
    if (!label) {
        engine::Debug::LogError(
            engine::Format("[LocaleLineSpacing] UI.Text componemt is missing at {0}", gameObject()->name()));
        return;
    }
    // With no manager the language is unknown and the label takes enSpacing.
    const LocaleManager* manager = LocaleManager::Instance();
    const bool wide = manager && LocaleManager::UsesWideLineSpacing(manager->LocaleCode());
    label->lineSpacing = wide ? koSpacing : enSpacing;
}
