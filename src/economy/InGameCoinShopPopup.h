#pragma once
// The legacy coin shop's twin for the level scene. Nothing opens it (in a level popup 3 opens
// PackageCoinShop); it differs from CoinShopPopup in its events, its blocker and coin counter by
// scene, a three-second advertisement block and no developer free-coin cheat.
#include "economy/CoinShopPopup.h"

class InGameCoinShopPopup final : public LegacyCoinShop<InGameCoinShopPopup> {};

extern template class LegacyCoinShop<InGameCoinShopPopup>;
