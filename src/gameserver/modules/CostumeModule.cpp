/*
 * Keeps each account's closet as one JSON document and answers the costume commands by combining
 * it with the costume data file. Closet loads the document and fills in its gaps; the writing
 * paths change that copy and save it whole through the caller's transaction. A costume moves from
 * cards (AddCards) to being worn to giving its item by a claim, and each step checks the one
 * before. The charge time belongs to the closet and not to a costume, so changing clothes neither
 * restarts nor skips the wait.
 */
#include "gameserver/modules/CostumeModule.h"

#include <algorithm>

namespace gameserver {

using feature::IntOf;

namespace {

constexpr std::string_view kTable = "costumes";
// The costume everyone has: worn by default, listed even with no cards, wearable without them and
// never claimable.
constexpr std::int64_t kBasic = 30;

// Returns a pointer into data, valid only as long as data is, or null when the list is missing or
// has no such iid. Both callers turn null into a refusal.
const engine::Json* Spec(const engine::Json& data, std::int64_t iid) {
    const auto specs = data.find("specCostume");
    if (specs == data.end() || !specs->is_array()) return nullptr;
    for (const engine::Json& spec : *specs)
        if (IntOf(spec, "iid") == iid) return &spec;
    return nullptr;
}

// The account's closet: {"cards": {iid: count}, "worn": iid, "charged_at": time, "claims": {iid: count}}.
engine::Json Closet(CommandContext& context, const std::string& hvUid) {
    // Gaps are filled in memory only, so reading a new account's closet writes no row. The
    // defaults also let Cards index "cards" on a const closet without checking for it.
    engine::Json closet = feature::LoadDocument(context.tx, kTable, hvUid);
    if (!closet.contains("worn")) closet["worn"] = kBasic;
    if (!closet.contains("cards")) closet["cards"] = engine::Json::object();
    if (!closet.contains("claims")) closet["claims"] = engine::Json::object();
    return closet;
}

std::int64_t Cards(const engine::Json& closet, std::int64_t iid) { return IntOf(closet["cards"], std::to_string(iid)); }

// The document stores the moment the next claim opens, not the last claim. With charged_at
// 1,021,600 and now 1,000,000 this gives 21,600; once that moment has passed it gives 0.
std::int64_t ChargeLeft(const CommandContext& context, const engine::Json& closet) {
    return std::max<std::int64_t>(0, IntOf(closet, "charged_at") - context.now);
}

} // namespace

engine::Json CostumeModule::Record(CommandContext& context, const engine::Json& data, const std::string& hvUid) {
    const engine::Json closet = Closet(context, hvUid);
    engine::Json owned = engine::Json::array();
    // Walks the data's costumes rather than the account's cards, so cards of a costume no longer
    // in the data stay stored but are not listed.
    for (const engine::Json& spec : data.value("specCostume", engine::Json::array())) {
        const std::int64_t iid = IntOf(spec, "iid");
        const std::int64_t cards = Cards(closet, iid);
        if (cards > 0 || iid == kBasic)
            owned.push_back({{"iid", iid}, {"item_cnt", cards}, {"is_wear", IntOf(closet, "worn") == iid ? 1 : 0}});
    }
    return {{"specCostume", data.value("specCostume", engine::Json::array())},
            {"myCostumeList", std::move(owned)},
            {"chargeRemainTime", ChargeLeft(context, closet)}};
}

void CostumeModule::AddCards(CommandContext& context, const std::string& hvUid, std::int64_t iid, std::int64_t cards) {
    // Cards can only be added here; zero or a negative amount leaves the document unwritten.
    if (cards <= 0) return;
    engine::Json closet = Closet(context, hvUid);
    closet["cards"][std::to_string(iid)] = Cards(closet, iid) + cards;
    feature::SaveDocument(context.tx, kTable, hvUid, closet);
}

void CostumeModule::Register(CommandTable& table) {
    table.Read("get_costume_info", [this](CommandContext& c) {
        engine::Json item = Record(c, data_.Get(c.config), c.RequireAccount());
        item["success"] = true;
        return item;
    });

    table.Change("set_wear_costume", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t iid = c.Int("iid", 30, 99);
        const engine::Json& data = data_.Get(c.config);
        engine::Json closet = Closet(c, me);
        // In the test below, the separate check for at least one card covers a costume whose
        // require_card is 0. With require_card 5, four cards are refused and five accepted;
        // wearing does not spend them.
        const engine::Json* spec = Spec(data, iid);
        // Wearable once the account holds the cards the costume needs (the basic one always).
        if (!spec || (iid != kBasic && (Cards(closet, iid) < 1 || Cards(closet, iid) < IntOf(*spec, "require_card"))))
            throw Refusal("not wearable", {{"success", false}, {"message", "not wearable"}});
        closet["worn"] = iid;
        feature::SaveDocument(c.tx, kTable, me, closet);
        return engine::Json{{"success", true}, {"message", ""}};
    });

    table.Change("set_claim_costume", [this](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t iid = c.Int("iid", 30, 99);
        const engine::Json& data = data_.Get(c.config);
        engine::Json closet = Closet(c, me);
        const engine::Json* spec = Spec(data, iid);
        const std::int64_t left = ChargeLeft(c, closet);
        // Captures the closet by reference: a refusal lists the claims as they were, while the
        // success answer, built after the count goes up, includes the new one.
        const auto history = [&closet] {
            engine::Json rows = engine::Json::array();
            for (const auto& claim : closet["claims"].items())
                rows.push_back(
                    {{"iid", claim.key()}, {"claim_count", std::to_string(IntOf(closet["claims"], claim.key()))}});
            return rows;
        };
        // Only the worn costume's item, once charged; the basic costume gives none.
        if (!spec || iid == kBasic || IntOf(closet, "worn") != iid || left > 0 || IntOf(*spec, "reward_1") == 0)
            throw Refusal("not claimable",
                          {{"success", false}, {"chargeRemainTime", left}, {"history_claim", history()}});
        // Without a value in the data the wait is 21,600 seconds, six hours.
        const std::int64_t charge = IntOf(data, "claim_charge_seconds", 21'600);
        closet["charged_at"] = c.now + charge;
        closet["claims"][std::to_string(iid)] = IntOf(closet["claims"], std::to_string(iid)) + 1;
        // GrantItem stores only the item ids it knows and its result is ignored here: for other
        // ids the claim still counts and the answer's "reward" tells the device what to apply.
        feature::GrantItem(c.tx, me, IntOf(*spec, "reward_1"), IntOf(*spec, "reward_1_num")); // a buff: the device's
        feature::SaveDocument(c.tx, kTable, me, closet);
        return engine::Json{
            {"success", true},
            {"chargeRemainTime", charge},
            {"history_claim", history()},
            {"reward",
             {{"iid", iid}, {"reward_1", IntOf(*spec, "reward_1")}, {"reward_1_num", IntOf(*spec, "reward_1_num")}}}};
    });
}

} // namespace gameserver
