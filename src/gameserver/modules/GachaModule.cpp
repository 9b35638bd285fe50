/*
 * Each account's machine state is one small JSON document: when the free machine is ready again,
 * how many paid draws were made, and whether the next paid draw is on sale. A draw loads it,
 * settles the price for the requested flag, picks the capsules by weight and saves it last, so a
 * Refusal on the way leaves before the new state is written. A free draw can open the sale and a
 * paid draw closes it. The read commands and the game-init options only report.
 */
#include "gameserver/modules/GachaModule.h"

#include <algorithm>

#include "gameserver/Account.h"
#include "gameserver/modules/CostumeModule.h"
#include "gameserver/modules/EventSaleModule.h"

namespace gameserver {

using feature::IntOf;

namespace {

constexpr std::string_view kTable = "gacha_state";
constexpr std::int64_t kFree = 0;
constexpr std::int64_t kPaid = 1;
constexpr std::int64_t kSaleReward = 2;

// Seconds until the free machine is ready, never below 0. With free_at 1000 it gives 60 at time
// 940 and 0 from 1000 on; a state without free_at reads as 0 and is ready at once.
std::int64_t FreeLeft(const CommandContext& context, const engine::Json& state) {
    return std::max<std::int64_t>(0, IntOf(state, "free_at") - context.now);
}

} // namespace

void GachaModule::Register(CommandTable& table) {
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    table.Read("get_gacha_info", [](CommandContext& c) {
        const engine::Json state = feature::LoadDocument(c.tx, kTable, c.RequireAccount());
        // is_tutorial stays 1 until a free or paid draw has written its member; a gift draw writes
        // neither. gacha_free_since_ago is 0 during the wait and for an account that never used
        // the free machine.
        return engine::Json{{"success", true},
                            {"result", engine::Json::object()},
                            {"gacha_remain_time", FreeLeft(c, state)},
                            {"sale_pay_gacha", IntOf(state, "sale")},
                            {"paid_gacha_count", IntOf(state, "paid")},
                            {"is_tutorial", state.contains("free_at") || state.contains("paid") ? 0 : 1},
                            {"gacha_free_since_ago", IntOf(state, "free_at") > 0 && FreeLeft(c, state) == 0
                                                         ? c.now - IntOf(state, "free_at")
                                                         : 0}};
    });

    // What the machines can give: every capsule of the data, the shown ones tagged.
    table.Read("get_spec_gacha", [this](CommandContext& c) {
        const engine::Json& data = data_.Get(c.config);
        engine::Json rows = engine::Json::array();
        // The number runs on through both machines: after four free capsules the first coin
        // capsule is 5.
        int mid = 0;
        for (const auto& [machine, type] : {std::pair{"free", 1}, std::pair{"coin", 2}})
            for (const engine::Json& capsule :
                 data.value("machines", engine::Json::object()).value(machine, engine::Json::array()))
                rows.push_back({{"mid", ++mid},
                                {"machine_type", type},
                                {"capsule_grade", 1},
                                {"tag", IntOf(capsule, "tag")},
                                {"reward_1", IntOf(capsule, "reward_id")},
                                {"reward_1_num", IntOf(capsule, "reward_num")}});
        return Ok(std::move(rows));
    });

    table.Change("set_gacha", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t flag = c.Int("flag", kFree, kSaleReward);
        const engine::Json& data = data_.Get(c.config);
        engine::Json state = feature::LoadDocument(c.tx, kTable, me);
        // A gift draw also uses the coin machine's list and capsule count.
        const bool coinMachine = flag != kFree;
        if (account::Get(c.tx, me, "game_level") < IntOf(data, "start_level", 41)) throw Refusal("the gacha is closed");
        if (flag == kFree) {
            if (FreeLeft(c, state) > 0) throw Refusal("the free machine is not ready");
            state["free_at"] = c.now + IntOf(data, "free_wait_seconds", 21'600);
            if (IntOf(data, "sale_after_free", 1) == 1) state["sale"] = 1;
        } else if (flag == kPaid) {
            // paid counts earlier draws, so with free_every 5 the sixth draw costs nothing, then
            // the eleventh. Testing paid > 0 keeps the very first draw from passing as free, and
            // every > 0 prevents a remainder by zero. A free turn goes before the sale price.
            const std::int64_t paid = IntOf(state, "paid");
            const std::int64_t every = IntOf(data, "free_every", 5);
            const bool freeNth = paid > 0 && every > 0 && paid % every == 0;
            const std::int64_t price = freeNth                     ? 0
                                       : IntOf(state, "sale") == 1 ? IntOf(data, "sale_price", 30)
                                                                   : IntOf(data, "coin_price", 59);
            account::AddCoins(c.tx, me, -price); // refuses a draw the player cannot pay
            // Free turns are counted too, otherwise the remainder would stay 0 and the following
            // draws would all be free.
            state["paid"] = paid + 1;
            state["sale"] = 0;
        } else {
            // The event sale's completion gift: one free coin draw once all its packages are owned.
            if (!EventSaleModule::TakeGift(c, me)) throw Refusal("no free draw granted");
        }
        const engine::Json capsules =
            data.value("machines", engine::Json::object()).value(coinMachine ? "coin" : "free", engine::Json::array());
        const std::int64_t count = coinMachine ? IntOf(data, "coin_capsules", 3) : 1;
        engine::Json rewards = engine::Json::array();
        for (std::int64_t drawn = 0; drawn < count; ++drawn) {
            // Each pick is made from the full list, so one draw can give the same capsule twice. A
            // missing machine gives an empty list and so -1.
            const int pick = dice_.PickWeighted(capsules);
            if (pick < 0) throw Refusal("the machine is empty");
            const engine::Json& capsule = capsules[static_cast<std::size_t>(pick)];
            const std::int64_t id = IntOf(capsule, "reward_id");
            const std::int64_t amount = IntOf(capsule, "reward_num");
            rewards.push_back({{"mid", pick + 1}, {"reward_id", id}, {"reward_num", amount}});
            if (id >= 30) CostumeModule::AddCards(c, me, id, amount); // buffs are applied by the device
        }
        feature::SaveDocument(c.tx, kTable, me, state);
        return engine::Json{{"success", true},
                            {"result", engine::Json::object()},
                            {"gacha_remain_time", FreeLeft(c, state)},
                            {"paid_gacha_count", IntOf(state, "paid")},
                            {"sale_pay_gacha", IntOf(state, "sale")},
                            {"reward", std::move(rewards)}};
    });
}

void GachaModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json& data = data_.Get(context.config);
    if (!data.contains("machines")) return;
    const auto option = [&](std::string_view id, std::int64_t value) {
        feature::AddOption(result, id, std::to_string(value));
    };
    // The fallbacks repeat those of set_gacha and have to change together with them, or the price
    // shown would differ from the price charged.
    option("gacha_start_level", IntOf(data, "start_level", 41));
    option("coin_gacha_price", IntOf(data, "coin_price", 59));
    option("from_free_to_coin_price", IntOf(data, "sale_price", 30));
    option("from_free_to_coin_rate", IntOf(data, "sale_rate", 50));
    option("coin_gacha_free_available", IntOf(data, "free_every", 5));
}

} // namespace gameserver
