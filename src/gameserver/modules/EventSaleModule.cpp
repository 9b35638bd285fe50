/*
 * Runs a repeating sale of three packages, with each account's purchases kept in one document
 * stamped with the index of the run they belong to. The schedule picks the current run; the free
 * package is then recorded by buy_labor_package and paid ones by RecordPurchase, and TakeGift pays
 * out once the owned list covers all the packages. No job clears old purchases: PurchasesOf treats
 * a document from another run as empty. AddToGameInit tells the client about the sale and what the
 * account already owns in it.
 */
#include "gameserver/modules/EventSaleModule.h"

#include <algorithm>

#include "gameserver/Account.h"
#include "gameserver/ServerConfig.h"

namespace gameserver {

using feature::IntOf;

namespace {

constexpr std::string_view kTable = "event_sale_purchases";

// The account's purchases in the current run: {"run": index, "owned": [pid...], "gift_taken": 0|1}.
engine::Json PurchasesOf(CommandContext& context, const std::string& hvUid, std::int64_t run) {
    // A document saved in run 3 and read in run 4 comes back empty, gift flag included. A new
    // account has no "run", and the fallback -1 matches no run because indexes start at 0. The
    // fresh state reaches the table only when a caller saves it.
    engine::Json state = feature::LoadDocument(context.tx, kTable, hvUid);
    if (IntOf(state, "run", -1) != run) state = {{"run", run}, {"owned", engine::Json::array()}, {"gift_taken", 0}};
    return state;
}

bool Owns(const engine::Json& state, std::int64_t pid) {
    return std::any_of(state["owned"].begin(), state["owned"].end(),
                       [pid](const engine::Json& owned) { return owned.is_number_integer() && owned == pid; });
}

// The sale and its run when it is on for this account.
struct Running {
    // Borrowed from the caller's data, which has to outlive this object; the window is a copy.
    const engine::Json* data = nullptr;
    feature::Window window;
};

// The sale that runs now, whatever the player's level.
std::optional<Running> RunningSale(CommandContext& context, const engine::Json& data, const std::string& hvUid) {
    // A missing schedule is passed on as null, in which RunningAt finds no dates, so a data file
    // that failed to load simply means no sale.
    const std::optional<feature::Window> window =
        feature::RunningAt(data.value("schedule", engine::Json()), context.now);
    if (!window || hvUid.empty()) return std::nullopt;
    // Later code reads data["packages"] with no check of its own and relies on this one, so those
    // reads must stay behind RunningSale or SaleFor.
    if (data.value("packages", engine::Json::array()).size() != 3) return std::nullopt;
    return Running{&data, *window};
}

// The running sale, when the player has reached its level.
std::optional<Running> SaleFor(CommandContext& context, const engine::Json& data, const std::string& hvUid) {
    std::optional<Running> sale = RunningSale(context, data, hvUid);
    // The level is read only while a sale runs; 16 applies when the data sets none.
    if (sale && account::Get(context.tx, hvUid, "game_level") < IntOf(data, "start_level", 16)) return std::nullopt;
    return sale;
}

} // namespace

feature::DataFile& EventSaleModule::Data() {
    // Created on the first call, which C++ makes safe between threads, so the static methods can
    // reach the data without a module object.
    static feature::DataFile file("event_sale.json");
    return file;
}

std::optional<GameData::Product> EventSaleModule::PaidPackage(CommandContext& context, std::int64_t pid) {
    const engine::Json& data = Data().Get(context.config);
    // Only a price above 0 matches, so the free package cannot be credited as a paid one; an
    // unknown pid gives nullopt.
    for (const engine::Json& package : data.value("packages", engine::Json::array()))
        if (IntOf(package, "pid") == pid && IntOf(package, "price") > 0) return GameData::PackageContents(package);
    return std::nullopt;
}

void EventSaleModule::RecordPurchase(CommandContext& context, const std::string& hvUid, std::int64_t pid) {
    const engine::Json& data = Data().Get(context.config);
    // The purchase counts toward the run that is on now, not the one it was paid in. With no run
    // on, or a player below the level, nothing is recorded, though PaidPackage still finds the
    // contents to credit.
    const std::optional<Running> sale = SaleFor(context, data, hvUid);
    if (!sale) return;
    engine::Json state = PurchasesOf(context, hvUid, sale->window.index);
    // The same pid reported twice is listed once.
    if (!Owns(state, pid)) state["owned"].push_back(pid);
    feature::SaveDocument(context.tx, kTable, hvUid, state);
}

bool EventSaleModule::TakeGift(CommandContext& context, const std::string& hvUid) {
    const engine::Json& data = Data().Get(context.config);
    const std::optional<Running> sale = SaleFor(context, data, hvUid);
    if (!sale) return false;
    engine::Json state = PurchasesOf(context, hvUid, sale->window.index);
    // Looks for each package's own pid instead of counting entries, so an owned pid from outside
    // the current packages cannot complete the set.
    for (const engine::Json& package : data["packages"])
        if (!Owns(state, IntOf(package, "pid"))) return false;
    if (IntOf(state, "gift_taken") == 1) return false;
    // The flag sits in the run's document and so lapses with the run. This method only records the
    // gift; true tells the caller to hand it out.
    state["gift_taken"] = 1;
    feature::SaveDocument(context.tx, kTable, hvUid, state);
    return true;
}

void EventSaleModule::Register(CommandTable& table) {
    // The handler keeps this pointer, so the module must outlive the command table.
    table.OnGameInit([this](CommandContext& c, engine::Json& result) { AddToGameInit(c, result); });
    // The free package of the running sale: its coins and items, once per run.
    table.Change("buy_labor_package", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t pid = c.Int("pid", 0, 1'000'000);
        const engine::Json& data = Data().Get(c.config);
        const std::optional<Running> sale = SaleFor(c, data, me);
        if (!sale) throw Refusal("no sale is running");
        const engine::Json* package = nullptr;
        for (const engine::Json& row : data["packages"])
            if (IntOf(row, "pid") == pid) package = &row;
        // Price divides the two routes: exactly 0 is claimed here, above 0 goes through
        // PaidPackage.
        if (!package || IntOf(*package, "price") != 0) throw Refusal("not a free package of this sale");
        engine::Json state = PurchasesOf(c, me, sale->window.index);
        if (Owns(state, pid)) throw Refusal("claimed already");
        state["owned"].push_back(pid);
        // Reward id 9 is coins in GrantReward.
        feature::GrantReward(c.tx, me, 9, IntOf(*package, "coin"));
        // Reads bundle_1_id and bundle_1_cnt up to bundle_8; a slot with a count of zero or less
        // grants nothing.
        for (int slot = 1; slot <= 8; ++slot) {
            const std::string key = "bundle_" + std::to_string(slot);
            const std::int64_t id = IntOf(*package, key + "_id");
            // Id 14 means medals, which GrantReward does not know and would drop without an error.
            if (id == 14)
                feature::AddMedals(c.tx, me, IntOf(*package, key + "_cnt"));
            else
                feature::GrantReward(c.tx, me, id, IntOf(*package, key + "_cnt"));
        }
        feature::SaveDocument(c.tx, kTable, me, state);
        return Ok({{"pid", pid}});
    });
}

void EventSaleModule::AddToGameInit(CommandContext& context, engine::Json& result) {
    const engine::Json& data = Data().Get(context.config);
    // Sent below the sale's level too: the client sets the sale up once a run, at its first lobby, and
    // opens it itself when the player reaches the level.
    const std::optional<Running> sale = RunningSale(context, data, context.accountId());
    // With no sale on, the result gets neither the ev_labor fields nor the picture options.
    if (!sale) return;
    const engine::Json state = PurchasesOf(context, context.accountId(), sale->window.index);
    engine::Json bought = engine::Json::array();
    // The run index goes out as text in wdate_key, so the same package has a different key in each
    // run.
    for (const engine::Json& pid : state["owned"])
        bought.push_back({{"pay_id", pid}, {"wdate_key", std::to_string(sale->window.index)}});
    result["ev_labor_expose_info"] = {{"group", feature::TextOf(data, "group")},
                                      {"pack_remain_time", sale->window.Remaining(context.now)}};
    result["ev_labor_purchase_list"] = std::move(bought);
    result["ev_labor_expose_list"] = data["packages"];
    // The client shows the sale only once it has fetched its three pictures from here.
    const engine::Json images = data.value("images", engine::Json::object());
    // The base address and the three picture names travel as separate options; a name missing from
    // the data is sent as empty text.
    feature::AddOption(result, "common_sale_img_url",
                       context.config.publicUrl + std::string(ServerConfig::kPicturesPath));
    feature::AddOption(result, "common_sale_img_title_name", feature::TextOf(images, "title"));
    feature::AddOption(result, "common_sale_img_bg_name", feature::TextOf(images, "bg"));
    feature::AddOption(result, "common_sale_img_btn_name", feature::TextOf(images, "button"));
}

} // namespace gameserver
