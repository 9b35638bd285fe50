/*
 * Passes this object's enabling and disabling on to the listed objects, skipping references that
 * are empty.
 */
#include "session/EnablePair.h"

void EnablePair::Awake() { SetAll(gameObject()->activeSelf()); }

void EnablePair::OnEnable() { SetAll(true); }

void EnablePair::OnDisable() { SetAll(false); }

void EnablePair::SetAll(bool active) {
    for (const engine::Ref<engine::GameObject>& child : listChildren)
        if (engine::GameObject* object = child.get()) object->SetActive(active);
}
