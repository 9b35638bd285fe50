/*
 * Acts as an in-process game server that tests can script, inspect and edit while a client posts
 * commands to it. The constructor fills the shop and treasure data and installs one handler per
 * command name; Start then routes POST requests to Serve. Serve takes one scripted step, parses
 * and records the batch, and then returns either a scripted raw reply, an error, or an array with
 * one Answer per command. The accounts, the scripts, the records and the handler table are guarded
 * by mutex_. Serve holds that lock for the whole request, so handlers touch the state directly,
 * while the setters and getters for tests lock for themselves.
 */
#include "support/GameServerDouble.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <tuple>
#include <utility>

#include "platform/ReceiptSignature.h"

namespace testing_support {
namespace {

// An empty id, "none" and "off" count as having no account yet. The check_auth handler uses this
// to tell a first login from a login with an id this server does not know.
bool IsNoAccount(const std::string& id) { return id.empty() || id == "none" || id == "off"; }

// Lenient lookup: params that are not an object, a missing key and a value that is not a string
// give an empty string. Handlers can therefore treat absent and malformed text alike, for instance
// a purchase without a "hash".
std::string TextOf(const engine::Json& params, const char* key) {
    if (!params.is_object()) return {};
    const auto found = params.find(key);
    return found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The integer counterpart of TextOf, with 0 for a missing or non-integer value. Numbers sent as
// text are not converted, so "5" reads as 0.
int IntOf(const engine::Json& params, const char* key) {
    if (!params.is_object()) return 0;
    const auto found = params.find(key);
    return found != params.end() && found->is_number_integer() ? found->get<int>() : 0;
}

} // namespace

// Fills shopData_ and treasure_ with their defaults before any request can arrive. The
// game_init_v2 handler later copies the keys of both objects into its result, so the key names
// used here are the names the client sees.
GameServerDouble::GameServerDouble() {
    shopData_ = engine::Json::object();
    shopData_["packageList"] = DefaultPackageList();
    shopData_["coinList"] = DefaultCoinList();
    shopData_["shopInfo"] = DefaultShopInfo();
    shopData_["coinSaleList"] = DefaultCoinSaleList();
    shopData_["coinSaleInfo"] = DefaultCoinSaleInfo();
    treasure_ = engine::Json::object();
    treasure_["tboxGameRankList"] = DefaultTreasureLevels();
    treasure_["subTboxGameList"] = engine::Json::array();
    treasure_["tboxRewardList"] = DefaultTreasureRewards();
    treasure_["tboxRemainTime"] = 0;
    treasure_["tboxID"] = 1;
    // Runs during construction, so a handler that a test sets later through Handle replaces the
    // built-in one of the same name.
    InstallProtocol();
}

// The routes capture this, so the server is stopped while the members they use still exist.
GameServerDouble::~GameServerDouble() { Stop(); }

// The route is registered before the server starts, so the first request already finds it. The
// result is whatever the underlying server reports about starting.
bool GameServerDouble::Start() {
    server_.On("POST", std::string(kPath), [this](const Received& request) { return Serve(request); });
    return server_.Start();
}

void GameServerDouble::Stop() { server_.Stop(); }

std::string GameServerDouble::Url() const { return server_.Url(kPath); }

// Shorthand for a raw reply that answers a single POST.
void GameServerDouble::QueueRaw(Reply reply) { QueueRaw(std::move(reply), 1); }

// Queues one step per POST, and each step carries its own copy of the reply. The raw reply stands
// in for the whole batch: the commands are still recorded, but no handler runs and no account
// changes. A count of zero or less queues nothing.
void GameServerDouble::QueueRaw(Reply reply, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) script_.push_back(Step{reply, {}});
}

// Unlike QueueRaw, this waits for a batch that contains the named command, however many other
// POSTs come first. Replies for the same command are used in the order they were queued, one per
// POST.
void GameServerDouble::QueueRawFor(std::string cmd, Reply reply) {
    std::lock_guard lock(mutex_);
    rawFor_[std::move(cmd)].push_back(std::move(reply));
}

// A step without a raw reply: the batch is answered normally and only the reply's delay is set.
// These steps share one queue with QueueRaw, so a delay queued after two raw replies applies to
// the third POST.
void GameServerDouble::QueueDelay(std::chrono::milliseconds delay, int times) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < times; ++i) script_.push_back(Step{std::nullopt, delay});
}

// Drops the queued steps and the raw replies per command. Settings that stay until undone, such as
// those of AnswerUnsuccessful and FailTransport, are left as they are.
void GameServerDouble::ClearScript() {
    std::lock_guard lock(mutex_);
    script_.clear();
    rawFor_.clear();
}

// Stays in force until AnswerSuccessful is called for the same command. The HTTP reply is still a
// normal one: only this command's item reports failure, its handler does not run, and the other
// commands in the batch are answered as usual.
void GameServerDouble::AnswerUnsuccessful(std::string cmd) {
    std::lock_guard lock(mutex_);
    unsuccessful_.insert(std::move(cmd));
}

void GameServerDouble::AnswerSuccessful(const std::string& cmd) {
    std::lock_guard lock(mutex_);
    unsuccessful_.erase(cmd);
}

// Replaces the handler for a command or adds a new one. The handler runs inside Serve with mutex_
// held and gets a null account when the sender's id is unknown. What it returns is wrapped by the
// rules in Answer.
void GameServerDouble::Handle(std::string cmd, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[std::move(cmd)] = std::move(handler);
}

void GameServerDouble::SetAdCoinReward(int coins) {
    std::lock_guard lock(mutex_);
    adCoinReward_ = coins;
}

// The price and the count belong to the pair of item id and bundle id, so one item can be sold in
// several sizes. The item_buy handler refuses a pair that was not set.
void GameServerDouble::SetBundle(int iid, int bundleId, int coins, int count) {
    std::lock_guard lock(mutex_);
    bundles_[{iid, bundleId}] = Bundle{coins, count};
}

void GameServerDouble::SetLifePrice(int coins) {
    std::lock_guard lock(mutex_);
    lifePrice_ = coins;
}

// A null value brings back the default answer of get_coin_sale, an empty list with no remaining
// time. Only that command reads this value; the sale lists in the game-init reply come from
// shopData_.
void GameServerDouble::SetCoinSale(engine::Json result) {
    std::lock_guard lock(mutex_);
    coinSale_ = std::move(result);
}

// Makes a package available to buy_labor_package, which takes no coins for it. Setting the same
// pid again replaces both the coins and the items.
void GameServerDouble::SetFreePackage(int pid, int coins, std::map<int, int> items) {
    std::lock_guard lock(mutex_);
    freePackages_[pid] = FreePackage{coins, std::move(items)};
}

namespace {

// Builds a package record with eight numbered bundle slots, whatever the length of contents. With
// three pairs, bundle_1 to bundle_3 are filled and bundle_4 to bundle_8 get id 0 and count 0;
// pairs beyond the eighth are ignored. StoreProductOf relies on id 0 meaning an empty slot.
engine::Json Package(int pid, std::string name, int coin, int price, std::vector<std::pair<int, int>> contents) {
    engine::Json record = {{"pid", pid},     {"package_type", 0}, {"name", std::move(name)}, {"coin", coin},
                           {"price", price}, {"unlock_level", 0}, {"reg_since_ago", 0},     {"unlimit_life_time", 0}};
    for (int k = 1; k <= 8; ++k) {
        const std::size_t at = static_cast<std::size_t>(k - 1);
        record["bundle_" + std::to_string(k) + "_id"] = at < contents.size() ? contents[at].first : 0;
        record["bundle_" + std::to_string(k) + "_cnt"] = at < contents.size() ? contents[at].second : 0;
    }
    record["discountrate_tag"] = 0;
    record["target_group_name"] = "";
    return record;
}

// Returns a copy of the first record with that id, or a null value when the list is not an array
// or nothing matches. Callers tell the two apart with is_object(). A record without the key reads
// as -1, so it cannot match a real id.
engine::Json FindById(const engine::Json& list, std::string_view idKey, int id) {
    if (!list.is_array()) return engine::Json();
    for (const engine::Json& record : list)
        if (record.is_object() && record.value(std::string(idKey), -1) == id) return record;
    return engine::Json();
}

} // namespace

// The pids here are also named in DefaultShopInfo and in the product table of StoreProductOf. A
// pid changed only here would leave a null entry in the shop view and a store product that can no
// longer be found.
engine::Json GameServerDouble::DefaultPackageList() {
    // The starter pack replaces three of the zeros that Package writes by default; the other
    // packages keep them.
    engine::Json starter = Package(1, "starter_pack", 500, 199, {{6, 1}, {7, 1}, {8, 1}});
    starter["unlock_level"] = 10;
    starter["unlimit_life_time"] = 3600;
    starter["discountrate_tag"] = 70;
    return engine::Json::array({
        starter,
        Package(12, "toy_bundle", 300, 499, {{10, 3600}, {6, 1}, {7, 1}}),
        Package(13, "super_bundle", 800, 999, {{10, 7200}, {6, 2}, {7, 2}, {8, 2}}),
        Package(14, "mega_bundle", 1800, 1999, {{10, 21600}, {2, 2}, {3, 2}, {6, 3}, {7, 3}, {8, 3}}),
        Package(15, "giant_bundle", 4000, 4999, {{10, 43200}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 5}, {7, 5}, {8, 5}}),
        Package(16, "legendary_bundle", 9000, 9999,
                {{10, 86400}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 10}, {7, 10}, {8, 10}}),
    });
}

// The cids 1 to 6 are what the store product table refers to, and the sale list is derived from
// these rows. The name comes from the coin count, so the pack of 60 is called "coin_60".
engine::Json GameServerDouble::DefaultCoinList() {
    struct Pack {
        int cid, coin, price, tag, sale_rate;
    };
    constexpr Pack kPacks[] = {{1, 60, 99, 0, 0},      {2, 110, 199, 0, 10},    {3, 230, 399, 0, 15},
                               {4, 500, 799, 1, 25},   {5, 1100, 1599, 0, 35},  {6, 2200, 2999, 2, 45}};
    engine::Json list = engine::Json::array();
    for (const Pack& p : kPacks)
        list.push_back({{"cid", p.cid},
                        {"name", "coin_" + std::to_string(p.coin)},
                        {"coin", p.coin},
                        {"price", p.price},
                        {"tag", p.tag},
                        {"sale_rate", p.sale_rate},
                        {"life_time", 0}});
    return list;
}

// Built from the default lists and not from the current shopData_, so a test that replaces
// "packageList" must also replace "shopInfo" if the two are to agree.
engine::Json GameServerDouble::DefaultShopInfo() {
    const engine::Json packages = DefaultPackageList();
    const engine::Json coins = DefaultCoinList();
    // Not in id order, so a view that sorts instead of keeping the server's order shows.
    return {{"shopCoinList", {FindById(coins, "cid", 4), FindById(coins, "cid", 2), FindById(coins, "cid", 1)}},
            {"shopPackageList", {FindById(packages, "pid", 14), FindById(packages, "pid", 12)}}};
}

// Each regular pack at its old price with half as many coins again, which matches the "+50%" text.
// The pack of 110 becomes 110 + 55 = 165 and keeps 110 in "ori_coin". The division is between
// integers, so an odd coin count would round the bonus down.
engine::Json GameServerDouble::DefaultCoinSaleList() {
    engine::Json list = engine::Json::array();
    for (const engine::Json& pack : DefaultCoinList()) {
        const int coin = pack.value("coin", 0);
        list.push_back({{"cid", pack.value("cid", 0)},
                        {"name", pack.value("name", std::string()) + "_sale"},
                        {"coin", coin + coin / 2},
                        {"ori_coin", coin},
                        {"price", pack.value("price", 0)},
                        {"tag", pack.value("tag", 0)},
                        {"sale_text", "+50%"}});
    }
    return list;
}

engine::Json GameServerDouble::DefaultCoinSaleInfo() {
    return {{"subject_text", "Coin sale"}, {"cont_imgsrc", ""},  {"content_text", "More coins for the same price"},
            {"content_value", "50"},       {"btn_text", "Buy"}, {"remain_time", 0}};
}

// Three steps for level 13: the first acts on item 2, the second on the cell "4_4", and the third
// asks for no action. Nothing installs these rows by default here; they are a value for a test to
// use.
engine::Json GameServerDouble::ItemTutorialRows() {
    // The cells serve both as the highlighted coordinates and as the touch position, and the order
    // number also forms the text key, so order 2 gives "Tutorial_Level13_Step2".
    const auto row = [](int order, int isAction, int itemId, const char* cells, const char* finger) {
        return engine::Json{{"location", 0},
                            {"gid", 13},
                            {"order", order},
                            {"text_key", "Tutorial_Level13_Step" + std::to_string(order)},
                            {"text_location", 1},
                            {"coordination", cells},
                            {"touch_position", cells},
                            {"finger_position", finger},
                            {"booster_position", ""},
                            {"is_action", isAction},
                            {"character_index", 1},
                            {"item_id", itemId},
                            {"start_delay", 0.5}};
    };
    engine::Json rows = engine::Json::array();
    rows.push_back(row(1, 1, 2, "", ""));
    rows.push_back(row(2, 1, 0, "4_4", "4_4"));
    rows.push_back(row(3, 0, 0, "", ""));
    return rows;
}

// A null value removes the key, so the game-init reply leaves it out instead of sending null.
// Store products are looked up in the same data, so changing "coinList" or "packageList" also
// changes what a store purchase credits.
void GameServerDouble::SetGameData(const std::string& key, engine::Json value) {
    std::lock_guard lock(mutex_);
    if (value.is_null())
        shopData_.erase(key);
    else
        shopData_[key] = std::move(value);
}

// Returns a copy, so editing the result changes nothing on the server until it is passed to
// SetGameData. A missing key gives null.
engine::Json GameServerDouble::GameData(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = shopData_.find(key);
    return it != shopData_.end() ? *it : engine::Json();
}

engine::Json GameServerDouble::PackageRecord(int pid) const {
    std::lock_guard lock(mutex_);
    return FindPackageLocked(pid);
}

engine::Json GameServerDouble::CoinRecord(int cid) const {
    std::lock_guard lock(mutex_);
    return FindCoinLocked(cid);
}

// The caller must already hold mutex_, because this reads shopData_ without locking. It serves
// both PackageRecord, which takes the lock, and the purchase handlers, which run under Serve's
// lock.
engine::Json GameServerDouble::FindPackageLocked(int pid) const {
    const auto it = shopData_.find("packageList");
    return it != shopData_.end() ? FindById(*it, "pid", pid) : engine::Json();
}

engine::Json GameServerDouble::FindCoinLocked(int cid) const {
    const auto it = shopData_.find("coinList");
    return it != shopData_.end() ? FindById(*it, "cid", cid) : engine::Json();
}

// Takes precedence over the built-in product table and over the game data. A product set here is
// accepted for any item id, because StoreProductOf returns it before comparing ids.
void GameServerDouble::SetStoreProduct(const std::string& productId, int cents, int coins, std::map<int, int> items) {
    std::lock_guard lock(mutex_);
    storeProducts_[productId] = StoreProduct{cents, coins, std::move(items)};
}

// The key with which store_purchase verifies receipts from now on. A receipt signed with the
// earlier key is then answered with "bad receipt", even for a transaction that was already
// credited.
void GameServerDouble::SetReceiptKey(std::string key) {
    std::lock_guard lock(mutex_);
    receiptKey_ = std::move(key);
}

std::map<std::string, GameServerDouble::StoreCredit> GameServerDouble::StoreCredits() const {
    std::lock_guard lock(mutex_);
    return storeCredits_;
}

// Passes -1 as the item id, which skips the check that the product sells a particular item. An
// unknown product counts as 0 coins.
int GameServerDouble::StoreProductCoins(const std::string& productId) const {
    std::lock_guard lock(mutex_);
    const std::optional<StoreProduct> product = StoreProductOf(productId, -1);
    return product ? product->coins : 0;
}

// Works out what a store product gives, from the test's own settings first and then from the
// current game data. The caller must hold mutex_. A negative itemId means any item; otherwise it
// must equal the row's id. For "dv2_mega_bundle_pack" the default data gives 1999 cents, 1800
// coins and two each of items 2 and 3, three each of items 6, 7 and 8.
std::optional<GameServerDouble::StoreProduct> GameServerDouble::StoreProductOf(const std::string& productId,
                                                                               int itemId) const {
    if (const auto set = storeProducts_.find(productId); set != storeProducts_.end()) return set->second;
    // Which record of the game data's lists a product sells.
    struct Row {
        const char* product;
        bool package;
        int id;
    };
    static constexpr Row kRows[] = {
        {"dv2_coin_60", false, 1},           {"dv2_coin_110", false, 2},           {"dv2_coin_230", false, 3},
        {"dv2_coin_500", false, 4},          {"dv2_coin_1100", false, 5},          {"dv2_coin_2200", false, 6},
        {"pl_coin_60", false, 1},            {"pl_coin_110", false, 2},            {"pl_coin_230", false, 3},
        {"pl_coin_500", false, 4},           {"pl_coin_1100", false, 5},           {"pl_coin_60_sale", false, 1},
        {"pl_coin_110_sale", false, 2},      {"pl_coin_230_sale", false, 3},       {"pl_coin_500_sale", false, 4},
        {"pl_coin_1100_sale", false, 5},     {"dv2_toy_bundle_pack", true, 12},    {"dv2_super_bundle_pack", true, 13},
        {"dv2_mega_bundle_pack", true, 14},  {"dv2_giant_bundle_pack", true, 15},
        {"dv2_legendary_bundle_pack", true, 16}, {"dv2_starter_pack", true, 1}};
    for (const Row& row : kRows) {
        if (productId != row.product) continue;
        // A purchase that sends no item id arrives here as 0, since IntOf falls back to that. No
        // row has the id 0, so such a request is refused too.
        if (itemId >= 0 && itemId != row.id) return std::nullopt; // the product does not sell that item
        const engine::Json record = row.package ? FindPackageLocked(row.id) : FindCoinLocked(row.id);
        // The row exists but the test removed or replaced the record in the game data, so the
        // product counts as unknown.
        if (!record.is_object()) return std::nullopt;
        StoreProduct product;
        product.cents = record.value("price", 0);
        product.coins = record.value("coin", 0);
        // Coin rows skip this loop because they have no bundle slots. Counts are added up, so an
        // item that appears in two slots is credited with both.
        for (int k = 1; row.package && k <= 8; ++k) {
            const int id = record.value("bundle_" + std::to_string(k) + "_id", 0);
            // Id 10 is unlimited lives: the device's to grant, not the server's.
            if (id != 0 && id != 10) product.items[id] += record.value("bundle_" + std::to_string(k) + "_cnt", 0);
        }
        return product;
    }
    return std::nullopt;
}

// The failure item that handlers return. It already holds "success", so Answer passes it on as the
// whole item and does not wrap it in "result".
engine::Json GameServerDouble::Fail(std::string_view message) {
    engine::Json item = engine::Json::object();
    item["success"] = false;
    item["message"] = std::string(message);
    return item;
}

// Produces 32 hexadecimal digits from 128 random bits. Collisions with existing accounts are not
// checked for, as the chance is negligible.
std::string GameServerDouble::NewAccountId() {
    std::random_device device;
    std::uint64_t halves[2] = {0, 0};
    for (std::uint64_t& half : halves)
        half = (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
    // Two halves of 16 digits each plus the terminating zero. The zero padding in the format keeps
    // the length at 32 even when a half starts with zeros.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(halves[0]),
                  static_cast<unsigned long long>(halves[1]));
    return text;
}

// Adds an account without any request, for tests that need a known player before the client logs
// in. Apart from the id it starts with the default values of Account.
std::string GameServerDouble::CreateAccount() {
    std::lock_guard lock(mutex_);
    std::string id = NewAccountId();
    accounts_[id].hv_uid = id;
    return id;
}

// A snapshot: later requests do not change it, and changing it does not change the server. Use
// EditAccount to alter the stored account.
std::optional<GameServerDouble::Account> GameServerDouble::AccountOf(const std::string& hv_uid) const {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(hv_uid);
    if (found == accounts_.end()) return std::nullopt;
    return found->second;
}

// Runs the callback on the stored account with mutex_ held, so no request sees a half-finished
// edit. The reference must not be kept after the callback returns. For an unknown id the callback
// is not called.
void GameServerDouble::EditAccount(const std::string& hv_uid, const std::function<void(Account&)>& edit) {
    std::lock_guard lock(mutex_);
    const auto found = accounts_.find(hv_uid);
    if (found != accounts_.end()) edit(found->second);
}

// Counts each POST that reached Serve, including those with unreadable commands. It can therefore
// be larger than the number of envelopes.
std::size_t GameServerDouble::PostCount() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

// Clears what was observed, so a test can count from a certain point on. Accounts, store credits,
// handlers and queued scripts stay, which means a transaction credited earlier is still treated as
// a replay.
void GameServerDouble::ClearRecord() {
    std::lock_guard lock(mutex_);
    posts_ = 0;
    envelopes_.clear();
    socialMessages_.clear();
    receipts_.clear();
    livesSent_.clear();
    checkAuthTokens_.clear();
    pictureRequests_.clear();
}

// One entry per readable POST, holding its commands in the order sent. This shows how the client
// grouped its commands, which CommandNames flattens away.
std::vector<std::vector<GameServerDouble::Command>> GameServerDouble::Envelopes() const {
    std::lock_guard lock(mutex_);
    return envelopes_;
}

std::vector<std::string> GameServerDouble::CommandNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& envelope : envelopes_)
        for (const Command& command : envelope) names.push_back(command.cmd);
    return names;
}

std::vector<GameServerDouble::SocialMessage> GameServerDouble::SocialMessages() const {
    std::lock_guard lock(mutex_);
    return socialMessages_;
}

std::vector<engine::Json> GameServerDouble::TutorialFlags() const {
    std::lock_guard lock(mutex_);
    return tutorialFlags_;
}

std::vector<std::string> GameServerDouble::CheckAuthTokens() const {
    std::lock_guard lock(mutex_);
    return checkAuthTokens_;
}

// Adds a separate GET route that does not pass through Serve, so the handler takes mutex_ itself,
// and only while counting. The id, bytes and status are captured by value because the route
// outlives this call.
void GameServerDouble::ServePicture(const std::string& id, std::string bytes, int status) {
    server_.On("GET", "/" + id + "/picture", [this, id, bytes, status](const Received& request) {
        {
            std::lock_guard lock(mutex_);
            ++pictureRequests_[id];
        }
        // The count was raised above, so requests with a wrong size also show up in
        // PictureRequests. The size check comes before the scripted status, so a wrong size gives
        // 400 even for a picture set to fail.
        if (request.Query("width") != "50" || request.Query("height") != "50") return Reply::Status(400, "50x50 only");
        if (status != 200) return Reply::Status(status);
        return Reply::Bytes(bytes, "image/png");
    });
}

int GameServerDouble::PictureRequests(const std::string& id) const {
    std::lock_guard lock(mutex_);
    const auto found = pictureRequests_.find(id);
    return found == pictureRequests_.end() ? 0 : found->second;
}

// Answers one POST under a single lock, so concurrent requests are handled one after another. The
// order of precedence is: a queued raw step, a 400 for unreadable commands, a raw reply queued for
// a command, a scripted transport failure, and finally the real answers.
Reply GameServerDouble::Serve(const Received& request) {
    std::lock_guard lock(mutex_);
    ++posts_;
    Step step;
    // The step is consumed before the request is parsed, so an unreadable POST uses up a step as
    // well.
    if (!script_.empty()) {
        step = std::move(script_.front());
        script_.pop_front();
    }

    // Recorded whatever the answer, so tests can count what reached the server.
    std::vector<Command> commands;
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(request.Field("commands"));
    // The client may send one command as an object or several as an array. An empty array is
    // readable too: it is recorded as an empty envelope and answered with an empty array.
    bool readable = parsed.ok() && (parsed.value().is_object() || parsed.value().is_array());
    if (readable) {
        const engine::Json& value = parsed.value();
        // Converts one element into a Command. One malformed element makes the whole batch
        // unreadable, so none of its commands is recorded or run. The "id", "params" and "hv_uid"
        // are optional; an id that is not an integer becomes 0.
        const auto take = [&commands, &readable](const engine::Json& element) {
            if (!element.is_object() || !element.contains("cmd") || !element["cmd"].is_string()) {
                readable = false;
                return;
            }
            Command command;
            command.cmd = element["cmd"].get<std::string>();
            const auto id = element.find("id");
            command.id = id != element.end() && id->is_number_integer() ? id->get<int>() : 0;
            const auto params = element.find("params");
            command.params = params != element.end() ? *params : engine::Json();
            const auto owner = element.find("hv_uid");
            if (owner != element.end() && owner->is_string()) command.hv_uid = owner->get<std::string>();
            commands.push_back(std::move(command));
        };
        if (value.is_object())
            take(value);
        else
            for (const engine::Json& element : value) take(element);
    }
    // Done before any reply is chosen, so batches answered by a raw reply or a scripted failure
    // are recorded as well.
    if (readable) envelopes_.push_back(commands);

    if (step.raw) return *step.raw;
    if (!readable) return Reply::Status(400, "commands must hold one command or an array of commands");
    // The first command in the batch that has a queued reply decides the answer for the whole
    // batch. Replies queued for later commands of the same batch stay queued.
    for (const Command& command : commands)
        if (const auto raw = rawFor_.find(command.cmd); raw != rawFor_.end() && !raw->second.empty()) {
            Reply reply = std::move(raw->second.front());
            raw->second.pop_front();
            return reply;
        }
    // The batch is checked as a whole before anything is answered. If its third command is set to
    // fail, the first two do not run either, so a client that sends the batch again does not apply
    // them twice.
    for (const Command& command : commands)
        if (failingTransport_.count(command.cmd)) return Reply::Status(500, "scripted transport failure");

    engine::Json results = engine::Json::array();
    // Commands run in the order sent, on the same stored accounts. A "user_info" after a
    // "coin_view_ad" therefore reports the raised coin total.
    for (const Command& command : commands) results.push_back(Answer(command));
    Reply reply = Reply::Json(engine::DumpJson(results));
    reply.delay = step.delay;
    // The longest of the applicable delays wins; they are not added up. A queued delay of 200 ms
    // with a treasure delay of 500 ms gives 500 ms.
    for (const Command& command : commands)
        if (command.cmd == "game_end_tbox" && treasureEndDelay_ > reply.delay) reply.delay = treasureEndDelay_;
    reply.delay = std::max(reply.delay, RankingDelayLocked(commands));
    return reply;
}

// Runs one command and brings its result into the reply's shape. A scripted failure is checked
// first, so it also covers commands that have no handler. The caller must hold mutex_, because
// handlers change the accounts directly.
engine::Json GameServerDouble::Answer(const Command& command) {
    engine::Json item;
    if (unsuccessful_.count(command.cmd)) {
        item = Fail("scripted failure");
    } else if (const auto handler = handlers_.find(command.cmd); handler == handlers_.end()) {
        item = Fail("unknown command");
    } else {
        // The id inside the params wins over the one beside them. If neither names a stored
        // account, the handler receives a null pointer and decides for itself whether that is an
        // error.
        std::string owner = TextOf(command.params, "hv_uid");
        if (owner.empty()) owner = command.hv_uid;
        const auto account = accounts_.find(owner);
        engine::Json answer = handler->second(command, account == accounts_.end() ? nullptr : &account->second);
        // A handler that returns an object with "success" has written the whole item itself. Any
        // other value goes under "result", and null gives a plain success without a result. A
        // handler that needs keys beside "result" must therefore set "success" on its own.
        if (answer.is_object() && answer.contains("success")) {
            item = std::move(answer);
        } else {
            item = engine::Json::object();
            item["success"] = true;
            if (!answer.is_null()) item["result"] = std::move(answer);
        }
    }
    // Rebuilt so that "success" and "id" are written first. The id is taken from the request, so
    // an "id" key set by a handler is dropped.
    engine::Json ordered = engine::Json::object();
    ordered["success"] = item.value("success", false);
    ordered["id"] = command.id;
    for (auto& [key, value] : item.items())
        if (key != "success" && key != "id") ordered[key] = value;
    return ordered;
}

// Fills the handler table. The groups of related commands are installed by their own methods, the
// common ones below. An assignment to a name that is already present replaces the earlier handler,
// so the order matters if two groups ever share a command.
void GameServerDouble::InstallProtocol() {
    InstallCostumeCommands();
    InstallTreasureCommands();
    InstallWelcomeCommands();
    InstallSocialCommands();
    InstallRankingCommands();
    InstallShareCommands();
    InstallOfferCommands();
    InstallChallengeCommands();
    InstallDevCommands();
    InstallCaptureCommands();
    // Authentication: a known id is kept, anything else gets a new account.
    handlers_["check_auth"] = [this](const Command& command, Account* account) {
        // Recorded before the account is looked at, so known and new players both leave a token. A
        // request without one records an empty string.
        checkAuthTokens_.push_back(TextOf(command.params, "access_token"));
        std::string id;
        std::string exist = "1";
        if (account) {
            id = account->hv_uid;
        } else {
            id = NewAccountId();
            accounts_[id].hv_uid = id;
            accounts_[id].fb_uid = TextOf(command.params, "fb_uid");
            // Tells a client without an id from one whose id is not stored here: "none" gives "0",
            // while an unknown id gives "1". Both receive a fresh account and must take over the
            // new id from the reply.
            exist = IsNoAccount(TextOf(command.params, "hv_uid")) ? "0" : "1";
        }
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["valid"] = true;
        item["user_group"] = "a";
        item["result"] = {{"exist", exist}, {"hv_uid", id}};
        return item;
    };
    // The numbers are sent as text here, whereas game_init_v2 sends the same values as numbers. A
    // client has to accept both forms.
    handlers_["user_info"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json result = engine::Json::object();
        result["hv_uid"] = account->hv_uid;
        result["fb_uid"] = account->fb_uid;
        result["game_level"] = std::to_string(account->game_level);
        result["star_point"] = std::to_string(account->star_point);
        result["coin"] = std::to_string(account->coin);
        result["pay_count"] = std::to_string(account->pay_count);
        result["pay_price"] = std::to_string(account->pay_price);
        result["life_once_received"] = std::to_string(account->life_once_received);
        result["move_once_received"] = std::to_string(account->move_once_received);
        result["league_honor_point"] = std::to_string(account->league_honor_point);
        result["game_level_tbox"] = std::to_string(account->game_level_tbox);
        return result;
    };
    handlers_["user_item"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json rows = engine::Json::array();
        for (const auto& [iid, count] : account->items)
            rows.push_back({{"iid", std::to_string(iid)}, {"item_cnt", std::to_string(count)}});
        return rows;
    };
    // Commands whose arrival is all that matters. They change nothing and succeed even without an
    // account; tests find them through the recorded envelopes.
    const Handler counted = [](const Command&, Account*) { return engine::Json(); };
    for (const char* name : {"appevent", "appevent_server", "set_coppa", "set_gdpr",
                             "social_og", "action_rate", "get_game_collect_data", "life_view_ad",
                             "game_fail_view_ad", "game_fail_tbox_view_ad", "game_continue_success_view_ad",
                             "game_booster_view_ad", "action_ad", "set_ad_log"})
        handlers_[name] = counted;
    // An in-level item used: one fewer owned, never below none.
    handlers_["item_use"] = [](const Command& command, Account* account) -> engine::Json {
        if (!account) return engine::Json();
        const int iid = command.params.value("iid", 0);
        // An item used up stays in the map with count 0, so user_item still lists it. An item
        // never owned is not added, and the answer is success in either case.
        if (auto it = account->items.find(iid); it != account->items.end() && it->second > 0) --it->second;
        return engine::Json();
    };
    // The coin advertisement: the coins are the server's to add; "user_info" after it in the
    // same batch reports the new total.
    handlers_["coin_view_ad"] = [this](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        account->coin += adCoinReward_;
        return engine::Json();
    };
    handlers_["set_life_once"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        account->life_once_received = 1;
        return engine::Json();
    };
    handlers_["set_move_once"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        account->move_once_received = 1;
        return engine::Json();
    };

    // Coin purchases, charged once per "hash": a re-sent request finds its hash known and is
    // answered with "result_code" 0 and no second charge; a new one with "result_code" 1.
    const auto charge = [](Account& account, const engine::Json& params, int coins) -> std::optional<engine::Json> {
        const std::string hash = TextOf(params, "hash");
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["result"] = engine::Json::object();
        // Checked before the balance, so a repeated request still succeeds when the first one has
        // used up the coins.
        if (!hash.empty() && account.purchaseHashes.count(hash)) {
            item["result_code"] = 0;
            return item;
        }
        if (account.coin < coins) return std::nullopt;
        account.coin -= coins;
        // Stored only after the charge went through. A purchase refused for lack of coins can be
        // repeated later with the same hash and is then charged normally.
        if (!hash.empty()) account.purchaseHashes.insert(hash);
        item["result_code"] = 1;
        return item;
    };
    handlers_["item_buy"] = [this, charge](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const int iid = IntOf(command.params, "iid");
        const auto bundle = bundles_.find({iid, IntOf(command.params, "bundle_id")});
        if (bundle == bundles_.end()) return Fail("no such bundle");
        // Must be read before charge runs, because charge stores the hash and a new purchase would
        // then look like a repeat.
        const bool known = account->purchaseHashes.count(TextOf(command.params, "hash")) > 0;
        std::optional<engine::Json> item = charge(*account, command.params, bundle->second.coins);
        if (!item) return Fail("not enough coins");
        // A repeat adds no items, just as it takes no coins. For iid 1 the coins are charged but
        // nothing is added to the account's items.
        if (!known && iid != 1) account->items[iid] += bundle->second.count;
        return *item;
    };
    handlers_["life_buy"] = [this, charge](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        std::optional<engine::Json> item = charge(*account, command.params, lifePrice_);
        return item ? *item : Fail("not enough coins");
    };
    handlers_["get_coin_sale"] = [this](const Command&, Account*) -> engine::Json {
        if (!coinSale_.is_null()) return coinSale_;
        return {{"coinSaleList", engine::Json::array()}, {"coinSaleInfo", {{"remain_time", 0}}}};
    };
    // Gives the package's contents on each call; there is no hash here, so a repeated request pays
    // out again. It raises pay_count but leaves pay_price alone, since no money was paid.
    handlers_["buy_labor_package"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const auto package = freePackages_.find(IntOf(command.params, "pid"));
        if (package == freePackages_.end()) return Fail("no such free package");
        account->coin += package->second.coins;
        for (const auto& [iid, count] : package->second.items) account->items[iid] += count;
        ++account->pay_count;
        return engine::Json();
    };

    // A paid store purchase: the receipt must carry the store's signature and name the same
    // transaction and product, and the product the item sold; each transaction is credited
    // once, a replay answers "credited": 0.
    receiptKey_ = std::string(platform::ReceiptSignature::kDefaultKey);
    handlers_["store_purchase"] = [this](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        const std::string product = TextOf(command.params, "product_id");
        const std::string transaction = TextOf(command.params, "transaction_id");
        const std::optional<std::string> payload =
            platform::ReceiptSignature::Verify(receiptKey_, TextOf(command.params, "receipt"));
        // A failed signature is turned into a failed parse, so the single check below covers a bad
        // signature, broken JSON and mismatched fields with one answer.
        const auto parsed = payload ? engine::ParseJson(*payload) : engine::JsonResult<engine::Json>::Fail("");
        if (!parsed.ok() || !parsed.value().is_object() || TextOf(parsed.value(), "transaction_id") != transaction ||
            TextOf(parsed.value(), "product_id") != product || transaction.empty())
            return Fail("bad receipt");
        // Looked up before the replay check, so a replay that names the wrong item is refused and
        // not counted as a replay.
        const std::optional<StoreProduct> known = StoreProductOf(product, IntOf(command.params, "item_id"));
        if (!known) return Fail("unknown product");
        engine::Json result = engine::Json::object();
        // Credits are stored per transaction and not per account, so a transaction already
        // credited to one account gives nothing to another. The replay counter lets a test see how
        // often the client sent it again.
        if (const auto credited = storeCredits_.find(transaction); credited != storeCredits_.end()) {
            ++credited->second.replays;
            result["credited"] = 0;
            return result;
        }
        account->coin += known->coins;
        for (const auto& [iid, count] : known->items) account->items[iid] += count;
        ++account->pay_count;
        account->pay_price += known->cents;
        // Recorded in the same locked request that added the coins, so two simultaneous copies of
        // one purchase cannot both be credited.
        storeCredits_[transaction] = StoreCredit{product, 0};
        result["credited"] = known->coins;
        return result;
    };

    // The request dialog's results: recorded, answered with success; the replies are not read.
    const auto socialMessage = [this](const Command& command, Account*) {
        SocialMessage message;
        message.cmd = command.cmd;
        message.recvURL = TextOf(command.params, "recvURL");
        if (command.params.is_object()) {
            if (const auto type = command.params.find("message_type");
                type != command.params.end() && type->is_number_integer())
                message.message_type = type->get<int>();
            if (const auto form = command.params.find("message_form");
                form != command.params.end() && form->is_number_integer())
                message.message_form = form->get<int>();
            message.hasCommonParams = command.params.contains("hv_uid") && command.params.contains("device") &&
                                      command.params.contains("version");
        }
        message.hv_uid = TextOf(command.params, "hv_uid");
        socialMessages_.push_back(std::move(message));
        return engine::Json();
    };
    handlers_["message_send"] = socialMessage;
    handlers_["message_invite"] = socialMessage;

    handlers_["check_version"] = [](const Command& command, Account*) {
        engine::Json item = engine::Json::object();
        item["success"] = true;
        // The device is echoed back from the request, and force_update 0 means no update is
        // demanded. "lang" stands beside "result", which is why the handler sets "success" itself.
        item["result"] = {{"seq", "1"},   {"device", TextOf(command.params, "device")},
                          {"version", 1}, {"force_update", 0},
                          {"title", ""},  {"message", ""},
                          {"link", ""}};
        item["lang"] = {{"lang_en_ver", 1}};
        return item;
    };
    handlers_["check_language"] = [](const Command&, Account*) {
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["lang"] = {{"lang_en_ver", 1}};
        return item;
    };
    handlers_["get_push_setting"] = [](const Command&, Account*) {
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["push"] = 1;
        return item;
    };
    // The whole state of the account, in the game-init record's shape.
    handlers_["game_init_v2"] = [this](const Command&, Account* account) -> engine::Json {
        engine::Json user = engine::Json::object();
        user["hv_uid"] = account ? account->hv_uid : std::string("none");
        user["fb_uid"] = account ? account->fb_uid : std::string();
        user["game_level"] = account ? account->game_level : 1;
        user["star_point"] = account ? account->star_point : 0;
        user["coin"] = account ? account->coin : 0;
        user["life_once_received"] = account ? account->life_once_received : 0;
        user["move_once_received"] = account ? account->move_once_received : 0;
        user["pay_count"] = account ? account->pay_count : 0;
        user["league_honor_point"] = account ? account->league_honor_point : 0;
        user["game_level_tbox"] = account ? account->game_level_tbox : 1;
        engine::Json items = engine::Json::array();
        if (account)
            for (const auto& [iid, count] : account->items) items.push_back({{"iid", iid}, {"item_cnt", count}});
        user["myItemList"] = items;
        engine::Json result = engine::Json::object();
        // The items appear both at the top level and inside "userInfo". They are copied from one
        // array, so the two lists agree.
        result["myItemList"] = items;
        result["userInfo"] = std::move(user);
        // The quest board as "quest_process" would answer it, under the game data's own keys.
        if (account && account->questBoard && account->questBoard->is_object())
            for (const auto& [from, to] : {std::pair{"questProcessInfo", "questProcessList"},
                                           std::pair{"questBasicInfo", "questBasicInfo"},
                                           std::pair{"questExtraInfo", "questExtraInfo"}})
                if (const auto part = account->questBoard->find(from); part != account->questBoard->end())
                    result[to] = *part;
        // Copied last, so a key that a test sets through SetGameData replaces one of the same name
        // built above, even "userInfo". The treasure keys in turn replace equal shop keys.
        for (const auto& [key, value] : shopData_.items()) result[key] = value;
        for (const auto& [key, value] : treasure_.items()) result[key] = value;
        return result;
    };
    handlers_["game_start"] = [](const Command& command, Account*) {
        engine::Json item = engine::Json::object();
        item["success"] = true;
        engine::Json info = engine::Json::object();
        info["success"] = true;
        // A fixed level reply that only echoes the requested gid. The level information carries
        // its own "success" inside the item's, so both are set.
        info["gameInfo"] = {{"gid", command.params.value("gid", 0)}, {"move", 17}, {"block_data", "server-layout"}};
        item["gameInfo"] = std::move(info);
        return item;
    };
    // Stores a level result and applies a win to the account; game_end and the offline replay
    // share it. Results other than "success" are stored without any further effect.
    const auto recordResult = [](const engine::Json& params, Account& account) {
        account.results.push_back(params);
        if (params.is_object() && params.value("result", std::string()) == "success") {
            const int gid = params.value("gid", 0);
            // The level only moves forward: clearing 13 at level 13 gives 14, while clearing 5
            // again leaves 14. A clear beyond the current level jumps to the one after it.
            if (gid >= account.game_level) account.game_level = gid + 1;
            // A clear raises each board quest by the count the level reports for it.
            const auto counts = params.find("quest");
            if (counts != params.end() && counts->is_array() && account.questBoard &&
                account.questBoard->is_object() && (*account.questBoard)["questProcessInfo"].is_array())
                for (const engine::Json& count : *counts)
                    for (engine::Json& quest : (*account.questBoard)["questProcessInfo"])
                        if (count.is_object() && quest.is_object() &&
                            TextOf(count, "qid") == TextOf(quest, "qid"))
                            quest["process_value"] = IntOf(quest, "process_value") + IntOf(count, "value");
        }
    };
    handlers_["game_end"] = [recordResult](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        recordResult(command.params, *account);
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["result"] = engine::Json::object();
        item["check_update"] = "0";
        // Sent only when a test has set it on the account, so by default the key is missing from
        // the reply.
        if (!account->oneClearResult.is_null()) item["oneClearResult"] = account->oneClearResult;
        return item;
    };
    handlers_["quest_process"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["result"] = engine::Json::object();
        // A scripted board is copied key by key beside "result", not inside it. Without one a
        // default empty board is answered, but it is not stored on the account; the quest commands
        // that change the board create it through QuestBoardOf.
        if (account->questBoard && account->questBoard->is_object()) {
            for (const auto& [key, value] : account->questBoard->items()) item[key] = value;
            return item;
        }
        item["questProcessInfo"] = engine::Json::array();
        item["questBasicInfo"] = {{"quest_status_code", 1}};
        item["questExtraInfo"] = {{"extraGoalNum", 3}, {"extraGoalProcess", 1}};
        return item;
    };
    InstallQuestCommands();
    handlers_["get_party_info"] = [](const Command&, Account*) {
        engine::Json item = engine::Json::object();
        item["success"] = true;
        item["oneClearInfo"] = {{"oneClearReainTime", 600}, {"oneClearStep", 2}};
        return item;
    };
    // The mascot's daily mission: the state as scripted on the account (code 200 and no
    // mission by default), a start of three gift levels above the player's, and claims that
    // each reward the next gift level.
    handlers_["get_mirel_happiness"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json info = account->mirelHappiness;
        // An object set by the test is sent as it is. Otherwise the reply is built from the lists
        // kept by the start and reward commands, with the ids joined by commas.
        if (!info.is_object()) {
            const auto join = [](const std::vector<int>& ids) {
                std::string text;
                for (int id : ids) text += (text.empty() ? "" : ",") + std::to_string(id);
                return text;
            };
            info = {{"code", 200},
                    {"happinessGids", join(account->mirelGids)},
                    {"happinessRewardedGids", join(account->mirelRewarded)},
                    {"happinessRemainTime", 86400},
                    {"happinessRewardInfo",
                     engine::Json::array({{{"step", 1}, {"reward_1", 2}, {"reward_1_num", 1}},
                                          {{"step", 2}, {"reward_1", 3}, {"reward_1_num", 2}},
                                          {{"step", 3}, {"reward_1", 10}, {"reward_1_num", 1800}}})}};
        }
        return engine::Json{{"success", true}, {"happinessInfo", std::move(info)}};
    };
    handlers_["set_mirel_happiness_start"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // At level 10 the gift levels become 11, 12 and 13, answered as "11,12,13". Starting again
        // replaces them and clears the claims, so the reward list cannot refer to an older
        // mission.
        account->mirelGids = {account->game_level + 1, account->game_level + 2, account->game_level + 3};
        account->mirelRewarded.clear();
        std::string gids;
        for (int id : account->mirelGids) gids += (gids.empty() ? "" : ",") + std::to_string(id);
        return engine::Json{{"success", true}, {"happinessGids", gids}};
    };
    handlers_["set_mirel_happiness_reward"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        // The number of claims so far is also the index of the next gift level: after one claim,
        // index 1 is added. The size check keeps the index in range, and a claim beyond the last
        // one, or before a start, succeeds without adding anything.
        if (account->mirelRewarded.size() < account->mirelGids.size())
            account->mirelRewarded.push_back(account->mirelGids[account->mirelRewarded.size()]);
        return engine::Json{{"success", true}, {"code", 200}};
    };
    for (const char* name : {"league_check", "league_join", "league_rank", "league_check_reward"})
        handlers_[name] = [this, name](const Command&, Account*) { return LeagueAnswerLocked(name); };
    handlers_["set_tutorial"] = [this](const Command& command, Account*) -> engine::Json {
        tutorialFlags_.push_back(command.params);
        return engine::Json();
    };

    // The replay: every list's entries are recorded on the replaying account;
    // the play results among them count as results.
    handlers_["game_offline_sync"] = [recordResult](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        if (!command.params.is_object()) return Fail("no lists");
        for (const auto& [name, list] : command.params.items()) {
            if (!list.is_array()) continue;
            for (const engine::Json& entry : list) {
                account->synced[name].push_back(entry);
                if (name == "game_end") recordResult(entry, *account);
                if (name == "game_end_tbox") RecordTreasureResult(entry, *account);
            }
        }
        return engine::Json();
    };
}

// ---- the quest board's commands ----

namespace {

// Gives the stored board and creates a default one when the account has none, so the quest
// commands can change it in place. The default starts with one of three extra steps done, the same
// state that quest_process reports without a board.
engine::Json& QuestBoardOf(GameServerDouble::Account& account) {
    if (!account.questBoard || !account.questBoard->is_object())
        account.questBoard = engine::Json{{"questProcessInfo", engine::Json::array()},
                                          {"questBasicInfo", {{"quest_status_code", 1}}},
                                          {"questExtraInfo", {{"extraGoalNum", 3}, {"extraGoalProcess", 1}}}};
    return *account.questBoard;
}

// The board's quest of that id, as an iterator into its list; end() when there is none.
engine::Json::iterator FindQuest(engine::Json& board, const std::string& qid) {
    engine::Json& list = board["questProcessInfo"];
    if (!list.is_array()) list = engine::Json::array();
    for (auto quest = list.begin(); quest != list.end(); ++quest)
        if (quest->is_object() && quest->value("qid", std::string()) == qid) return quest;
    return list.end();
}

} // namespace

void GameServerDouble::InstallQuestCommands() {
    handlers_["quest_claim"] = [](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json& board = QuestBoardOf(*account);
        const std::string qid = TextOf(command.params, "qid");
        const auto quest = FindQuest(board, qid);
        if (quest == board["questProcessInfo"].end()) return Fail("no such quest");
        if (IntOf(*quest, "process_value") < IntOf(*quest, "q_goal_num")) return Fail("quest not complete");
        const bool doubled = IntOf(command.params, "ad_watch") == 1;
        // The amount is doubled when the request says a video was watched, so a reward of 10 pays
        // 20. The reply reports this amount in "reward".
        const int paid = IntOf(*quest, "q_reward_1_num") * (doubled ? 2 : 1);
        const int kind = IntOf(*quest, "q_reward_1");
        // Kind 1 is added to the league honour points and kind 9 to the coins. For other kinds the
        // account stays as it is, although the quest is still removed and counted.
        if (kind == 1) account->league_honor_point += paid;
        if (kind == 9) account->coin += paid;
        // Comes after the reward fields are read, because erasing the quest invalidates the
        // iterator. A second claim with the same id then fails with "no such quest".
        board["questProcessInfo"].erase(quest);
        if (board.contains("questExtraInfo") && board["questExtraInfo"].is_object())
            board["questExtraInfo"]["extraGoalProcess"] = IntOf(board["questExtraInfo"], "extraGoalProcess") + 1;
        return engine::Json{{"qid", qid}, {"reward", paid}};
    };
    handlers_["honor_double_view_ad"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        return engine::Json();
    };
    handlers_["quest_cancel"] = [](const Command& command, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json& board = QuestBoardOf(*account);
        const auto quest = FindQuest(board, TextOf(command.params, "qid"));
        if (quest == board["questProcessInfo"].end()) return Fail("no such quest");
        engine::Json& basic = board["questBasicInfo"];
        // Needs both a quest marked as cancelable and a cancellation left on the board. The
        // default board has no such count, which reads as 0, so a test must set one before a
        // cancel can succeed.
        if (IntOf(*quest, "q_cancelable") != 1 || IntOf(basic, "quest_cancel_able_cnt") < 1)
            return Fail("quest cannot be cancelled");
        basic["quest_cancel_able_cnt"] = IntOf(basic, "quest_cancel_able_cnt") - 1;
        board["questProcessInfo"].erase(quest);
        return engine::Json::object();
    };
    handlers_["quest_view_ad"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json& board = QuestBoardOf(*account);
        engine::Json& basic = board["questBasicInfo"];
        // The default board holds no video count either, so this fails until a test sets
        // "ad_available_cnt" to at least 1.
        if (IntOf(basic, "ad_available_cnt") < 1) return Fail("no quest left for a video");
        basic["ad_available_cnt"] = IntOf(basic, "ad_available_cnt") - 1;
        engine::Json quest = account->questForVideo;
        if (!quest.is_object())
            quest = {{"qid", "qad" + std::to_string(board["questProcessInfo"].size() + 1)},
                     {"q_script", "Quest_Script_Clear_Level"},
                     {"q_goal", 2},
                     {"q_goal_num", 20},
                     {"process_value", 0},
                     {"q_reward_1", 9},
                     {"q_reward_1_num", 10},
                     {"q_cancelable", 1}};
        if (!board["questProcessInfo"].is_array()) board["questProcessInfo"] = engine::Json::array();
        board["questProcessInfo"].push_back(std::move(quest));
        return engine::Json::object();
    };
    handlers_["quest_extra_claim"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        engine::Json& board = QuestBoardOf(*account);
        engine::Json& extra = board["questExtraInfo"];
        if (IntOf(extra, "extraGoalProcess") < 3) return Fail("extra box not complete");
        // Goes back to 0 and drops any surplus, so three more quest claims are needed for the next
        // box. From the default board, which starts at 1, two claims are enough for the first.
        extra["extraGoalProcess"] = 0;
        engine::Json box = account->questBoxResult;
        if (!box.is_object())
            box = {{"q_box_id", 1},          {"q_box_probability", 100}, {"q_box_reward_1", 2},
                   {"q_box_reward_1_num", 1}, {"q_box_reward_2", 0},      {"q_box_reward_2_num", 0},
                   {"q_box_reward_3", 0},     {"q_box_reward_4_num", 1}};
        if (const int item = IntOf(box, "q_box_reward_1"); item > 0) account->items[item] += 1;
        return box;
    };
    handlers_["quest_test"] = [](const Command&, Account* account) -> engine::Json {
        if (!account) return Fail("no account");
        return engine::Json::object();
    };
}

// ---- league commands ----

void GameServerDouble::SetLeagueReply(const std::string& cmd, engine::Json item) {
    std::lock_guard lock(mutex_);
    leagueReplies_[cmd] = std::move(item);
}

// A one-time answer. Queued answers are used in order and before the standing one, so a test can
// script a few special replies and then fall back to it.
void GameServerDouble::QueueLeagueReply(const std::string& cmd, engine::Json item) {
    std::lock_guard lock(mutex_);
    leagueQueued_[cmd].push_back(std::move(item));
}

// The user id and the honour points are taken as JSON values, so a test can send them as text, as
// numbers or as null.
engine::Json GameServerDouble::LeagueMember(std::string hv_uid, engine::Json fb_uid, engine::Json honor_point,
                                            std::string fb_name, int rank) {
    engine::Json row = engine::Json::object();
    row["hv_uid"] = std::move(hv_uid);
    row["fb_uid"] = std::move(fb_uid);
    row["honor_point"] = std::move(honor_point);
    row["fb_name"] = std::move(fb_name);
    row["rank"] = rank;
    return row;
}

// Keeps the rows in the given order and does not sort by rank. The "success" key is left out
// because LeagueAnswerLocked adds it.
engine::Json GameServerDouble::LeagueRankReply(std::vector<engine::Json> rows, int league_type) {
    engine::Json item = engine::Json::object();
    item["result"] = engine::Json::array();
    for (engine::Json& row : rows) item["result"].push_back(std::move(row));
    item["league_type"] = league_type;
    return item;
}

// Makes any batch containing the command get a 500 until it is switched off again. This differs
// from AnswerUnsuccessful, where the transport works and just the one command reports failure.
void GameServerDouble::FailTransport(std::string cmd, bool failing) {
    std::lock_guard lock(mutex_);
    if (failing)
        failingTransport_.insert(std::move(cmd));
    else
        failingTransport_.erase(cmd);
}

// Picks the queued answer first, then the standing one, then a default: joining gives result 0,
// and the other league commands report that there is no league. The caller must hold mutex_, since
// a queued answer is removed here.
engine::Json GameServerDouble::LeagueAnswerLocked(const std::string& cmd) {
    engine::Json item;
    if (auto queued = leagueQueued_.find(cmd); queued != leagueQueued_.end() && !queued->second.empty()) {
        item = std::move(queued->second.front());
        queued->second.pop_front();
    } else if (auto standing = leagueReplies_.find(cmd); standing != leagueReplies_.end()) {
        item = standing->second;
    } else if (cmd == "league_join") {
        item = {{"result", 0}};
    } else {
        item = {{"message", "no league"}};
    }
    // The reply item as the server writes it: "success" first, the league keys beside it.
    engine::Json reply = engine::Json::object();
    reply["success"] = true;
    if (item.is_object())
        for (auto& [key, value] : item.items()) reply[key] = value;
    return reply;
}

} // namespace testing_support
