// The double's capsule machine and costumes: the gacha state and contents, a draw priced by
// the double's own state (the client sends only the machine), wearing and claiming.
#include <algorithm>
#include <string>

#include "core/NumberText.h"
#include "support/GameServerDouble.h"

namespace testing_support {

namespace {

// A server option of the double's game data as a number, or its default.
int OptionOf(const engine::Json& shopData, std::string_view name, int fallback) {
    // Option values are stored as text. The first row with the name decides: if its value does not
    // parse, the fallback is returned and later rows are not tried.
    const auto list = shopData.find("optionList");
    if (list == shopData.end() || !list->is_array()) return fallback;
    for (const engine::Json& row : *list)
        if (row.is_object() && row.value("option_id", std::string()) == name)
            return NumberText::ParseInt(row.value("option_value", std::string())).value_or(fallback);
    return fallback;
}

// The record is created on first use and returned by reference, so what a handler changes through
// it stays with the account.
engine::Json& CostumesOf(GameServerDouble::Account& account) {
    if (account.costumes.is_null()) account.costumes = GameServerDouble::DefaultCostumeRecord();
    return account.costumes;
}

// The pointer leads into the list itself and holds only until a row is added, as adding may move
// the rows.
engine::Json* OwnedRow(engine::Json& costumes, int iid) {
    for (engine::Json& row : costumes["myCostumeList"])
        if (row.value("iid", 0) == iid) return &row;
    return nullptr;
}

// A const lookup cannot add a missing key, so the record must already hold "specCostume".
const engine::Json* SpecRow(const engine::Json& costumes, int iid) {
    for (const engine::Json& row : costumes["specCostume"])
        if (row.value("iid", 0) == iid) return &row;
    return nullptr;
}

} // namespace

// A new player owns and wears costume 30, which needs no cards. The others must first reach their
// require_card through draws. The last two numbers of each spec are the reward id and its amount.
engine::Json GameServerDouble::DefaultCostumeRecord() {
    const auto spec = [](int iid, const char* name, const char* grade, int cards, int reward, int seconds) {
        return engine::Json{{"iid", iid},         {"name", name},       {"card_grade", grade},
                            {"require_card", cards}, {"init_time", 0},     {"effect_type", 0},
                            {"effect_time", 0},   {"reward_1", reward}, {"reward_1_num", seconds}};
    };
    engine::Json record = engine::Json::object();
    record["specCostume"] = engine::Json::array({spec(30, "Basic", "B", 0, 0, 0),
                                                 spec(31, "Alice", "A", 5, 16, 3600),
                                                 spec(32, "Strape", "B", 5, 17, 3600),
                                                 spec(33, "Duck", "A", 8, 9, 1800),
                                                 spec(34, "Velto", "S", 10, 10, 3600),
                                                 spec(35, "Pilot", "S", 10, 23, 3600)});
    record["myCostumeList"] = engine::Json::array({{{"iid", 30}, {"item_cnt", 1}, {"is_wear", 1}}});
    record["chargeRemainTime"] = 0;
    return record;
}

// Replaces the draws still queued for one machine. The last draw is kept apart, so an empty script
// makes the machine repeat it, or give its default if it has not drawn yet.
void GameServerDouble::ScriptCapsules(bool coinMachine, std::vector<std::vector<Capsule>> draws) {
    std::lock_guard lock(mutex_);
    capsules_[coinMachine] = std::deque<std::vector<Capsule>>(draws.begin(), draws.end());
}

void GameServerDouble::InstallCostumeCommands() {
    handlers_["get_gacha_info"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        return {{"success", true},
                {"gacha_remain_time", account->gachaRemainTime},
                {"sale_pay_gacha", account->salePayGacha},
                {"paid_gacha_count", account->paidGachaCount},
                {"is_tutorial", account->gachaTutorial},
                {"gacha_free_since_ago", 0}};
    };
    handlers_["get_spec_gacha"] = [](const Command&, Account*) -> engine::Json {
        engine::Json rows = engine::Json::array();
        // The mid runs on across both machines, from 1 to 6.
        int mid = 1;
        for (const auto& [machine, reward] : {std::pair{1, 16}, {1, 17}, {1, 9}, {2, 31}, {2, 34}, {2, 10}})
            rows.push_back({{"mid", mid++}, {"machine_type", machine}, {"capsule_grade", 1}, {"tag", 1},
                            {"reward_1", reward}, {"reward_1_num", 600}});
        return rows;
    };
    handlers_["get_costume_info"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // A copy, so the "success" key does not end up in the account's own record.
        engine::Json item = CostumesOf(*account);
        item["success"] = true;
        return item;
    };
    // Refusals come first, then the price, the capsules and the crediting, so a refused draw
    // changes neither the balance nor the script.
    handlers_["set_gacha"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const std::string flag = command.params.value("flag", std::string());
        // Flags "1" and "2" both draw from the coin machine, but only "1" is priced and counted;
        // "2" costs nothing and leaves the sale and the counter alone.
        const bool coinMachine = flag == "1" || flag == "2";
        if (!coinMachine && flag != "0") return Fail("unknown machine");
        if (!coinMachine && account->gachaRemainTime > 0) return Fail("the free machine is not ready");
        int price = 0;
        if (flag == "1") {
            const int every = OptionOf(shopData_, "coin_gacha_free_available", 5);
            // With the default of 5, draws made at counts 0 to 4 are paid and the one at count 5,
            // the sixth, is free. Free draws raise the count too, so the next free one comes at
            // 10. The test for every > 0 avoids a division by zero.
            const bool freeNth = account->paidGachaCount > 0 && every > 0 && account->paidGachaCount % every == 0;
            if (!freeNth)
                price = account->salePayGacha == 1 ? OptionOf(shopData_, "from_free_to_coin_price", 30)
                                                   : OptionOf(shopData_, "coin_gacha_price", 59);
            // Checked before anything is taken. A free draw has price 0, but still counts and
            // still ends the sale below.
            if (account->coin < price) return Fail("not enough coins");
            account->coin -= price;
            account->paidGachaCount += 1;
            account->salePayGacha = 0;
        } else if (flag == "0") {
            account->gachaRemainTime = kFreeGachaWait;
        }
        // One entry per accepted draw, with 0 for the free machine, flag "2" and every free coin
        // draw.
        account->gachaCharged.push_back(price);

        std::deque<std::vector<Capsule>>& script = capsules_[coinMachine];
        std::vector<Capsule>& last = lastCapsules_[coinMachine];
        // A scripted draw moves into last, which is repeated once the script runs out: a script of
        // A, B gives A, B, B and so on. The default is used only when nothing has been drawn from
        // this machine, and it then repeats as well.
        if (!script.empty()) {
            last = std::move(script.front());
            script.pop_front();
        } else if (last.empty()) {
            last = coinMachine ? std::vector<Capsule>{{31, 2}, {16, 600}, {10, 1800}} : std::vector<Capsule>{{16, 600}};
        }
        engine::Json rewards = engine::Json::array();
        engine::Json& costumes = CostumesOf(*account);
        for (const Capsule& capsule : last) {
            rewards.push_back({{"mid", 1}, {"reward_id", capsule.reward_id}, {"reward_num", capsule.reward_num}});
            // Every capsule is listed in the reply, but only ids from 30 up are costumes kept on
            // the account.
            if (capsule.reward_id < 30) continue;
            // The row is looked up anew for each capsule, so a costume drawn twice in one draw
            // adds to the row made by the first. The default coin draw gives 2 cards of costume
            // 31: counts 2 and 4 fall short of its 5, and the third draw makes 6.
            if (engine::Json* owned = OwnedRow(costumes, capsule.reward_id))
                (*owned)["item_cnt"] = owned->value("item_cnt", 0) + capsule.reward_num;
            else
                costumes["myCostumeList"].push_back(
                    {{"iid", capsule.reward_id}, {"item_cnt", capsule.reward_num}, {"is_wear", 0}});
        }
        return {{"success", true},
                {"gacha_remain_time", account->gachaRemainTime},
                {"paid_gacha_count", account->paidGachaCount},
                {"sale_pay_gacha", account->salePayGacha},
                {"reward", rewards}};
    };
    handlers_["set_wear_costume"] = [](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const int iid = command.params.value("iid", 0);
        engine::Json& costumes = CostumesOf(*account);
        engine::Json* owned = OwnedRow(costumes, iid);
        const engine::Json* spec = SpecRow(costumes, iid);
        // Owning a row is not enough, the cards must reach require_card: costume 33 with 7 cards
        // is refused, with 8 it can be worn. The refusal leaves the worn costume as it was.
        if (!owned || !spec || owned->value("item_cnt", 0) < spec->value("require_card", 0))
            return {{"success", false}, {"message", "not wearable"}};
        // All rows are cleared before the chosen one is set, so the previous costume comes off. No
        // row is added here, so the owned pointer stays valid.
        for (engine::Json& row : costumes["myCostumeList"]) row["is_wear"] = 0;
        (*owned)["is_wear"] = 1;
        return {{"success", true}, {"message", ""}};
    };
    handlers_["set_claim_costume"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // An iid sent as text is refused here, before it is read as a number. A missing iid passes
        // and becomes 0, which the ownership check then has to turn down.
        if (command.params.contains("iid") && !command.params["iid"].is_number_integer())
            return Fail("iid is not a number");
        const int iid = command.params.value("iid", 0);
        engine::Json& costumes = CostumesOf(*account);
        const engine::Json* owned = OwnedRow(costumes, iid);
        const engine::Json* spec = SpecRow(costumes, iid);
        const int charge = costumes.value("chargeRemainTime", 0);
        engine::Json item = {{"history_claim", engine::Json::array()}};
        // Only the worn costume can be claimed, not the basic 30, and only with no charge left. A
        // refusal still tells the remaining charge, with an empty history.
        if (!owned || owned->value("is_wear", 0) != 1 || iid == 30 || !spec || charge > 0) {
            item["success"] = false;
            item["chargeRemainTime"] = charge;
            return item;
        }
        // Set on the account as well as in the reply, so a second claim is refused while the
        // charge is above 0.
        costumes["chargeRemainTime"] = CostumeClaimCharge();
        account->costumeClaims[iid] += 1;
        // The history covers every costume this account has claimed, not just this one, with ids
        // and counts written as text.
        for (const auto& [claimed, count] : account->costumeClaims)
            item["history_claim"].push_back({{"iid", std::to_string(claimed)}, {"claim_count", std::to_string(count)}});
        item["success"] = true;
        item["chargeRemainTime"] = CostumeClaimCharge();
        item["reward"] = {{"iid", iid}, {"reward_1", spec->value("reward_1", 0)},
                          {"reward_1_num", spec->value("reward_1_num", 0)}};
        return item;
    };
}

} // namespace testing_support
