#include "events/MetaContentsManager.h"

#include "engine/GameObject.h"

void MetaContentsManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }
