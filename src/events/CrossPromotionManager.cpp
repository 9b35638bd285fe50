#include "events/CrossPromotionManager.h"

#include "engine/GameObject.h"

void CrossPromotionManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }
