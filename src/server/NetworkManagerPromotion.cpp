// The cross-promotion service's impression log.
#include "server/NetworkManager.h"

void NetworkManager::SendCrossPromotionImpression(std::string_view) {}
