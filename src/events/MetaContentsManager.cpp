/*
 * Looks up the product id of an exclusive bundle by its price and runs delayed callbacks for other
 * code, on an object that survives scene changes.
 */
#include "events/MetaContentsManager.h"

#include <array>
#include <utility>

#include "engine/Debug.h"
#include "engine/GameObject.h"

namespace {

struct ExclusiveBundle {
    int price; // cents
    const char* productId;
};

// Prices are matched exactly. The 3999 row doubles as the fallback in GetExclusiveBundleIDByPrice,
// so it has to stay in the table.
constexpr std::array<ExclusiveBundle, 12> dicExclusiveBundleID = {{
    {199, "dv2_exclusive_199"},
    {299, "dv2_exclusive_299"},
    {399, "dv2_exclusive_399"},
    {499, "dv2_exclusive_499"},
    {599, "dv2_exclusive_599"},
    {699, "dv2_exclusive_699"},
    {899, "dv2_exclusive_899"},
    {999, "dv2_exclusive_999"},
    {1499, "dv2_exclusive_1499"},
    {1999, "dv2_exclusive_1999"},
    {2999, "dv2_exclusive_2999"},
    {3999, "dv2_exclusive_3999"},
}};

} // namespace

void MetaContentsManager::Awake() { engine::DontDestroyOnLoad(gameObject()); }

// 499 returns "dv2_exclusive_499"; 500 has no row, so it logs an error and returns the 3999
// product.
std::string MetaContentsManager::GetExclusiveBundleIDByPrice(int price) {
    constexpr int kFallbackPrice = 3999;
    const ExclusiveBundle* fallback = nullptr;
    for (const ExclusiveBundle& row : dicExclusiveBundleID) {
        if (row.price == price) return std::string(row.productId);
        if (row.price == kFallbackPrice) fallback = &row;
    }
    engine::Debug::LogError("[Fatal Error] Can't find bundle id for price:" + std::to_string(price));
    return fallback ? std::string(fallback->productId) : std::string();
}

// The callback is moved into the routine, so it outlives this call. The returned handle lets the
// caller stop the timer before it fires.
engine::RoutineHandle MetaContentsManager::Timer(float sec, std::function<void()> onTime) {
    return StartCoroutine(TimerRoutine(sec, std::move(onTime)));
}

engine::Routine MetaContentsManager::TimerRoutine(float sec, std::function<void()> onTime) {
    co_await engine::WaitForSeconds(sec);
    if (onTime) onTime();
}
