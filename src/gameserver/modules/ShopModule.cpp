/*
 * Sells things for coins and credits store purchases, with each command handled by a lambda that
 * checks the request first and then writes through the command's transaction. Coin spends pass
 * through HashSeen, so a re-sent request is answered without a second charge. Store purchases are
 * tied to a signed receipt, matched with a product and recorded by transaction id, and that record
 * is how a repeat is recognised. The coin video is limited by a counter for each account and day.
 */
#include "gameserver/modules/ShopModule.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "gameserver/Account.h"
#include "gameserver/GameData.h"
#include "gameserver/ServerConfig.h"
#include "gameserver/modules/EventSaleModule.h"

namespace gameserver {
namespace {

constexpr std::string_view kSaleProductPrefix = "dv2_exclusive_";
constexpr std::int64_t kMovePack = 1; // five moves, used at once and never held
// Counts 0 to 4 let a video through; the sixth of a day is refused.
constexpr std::int64_t kCoinVideosPerDay = 5;
// Paid when the option "ad_coin_reward" is missing or cannot be read as a number.
constexpr std::int64_t kDefaultCoinVideoReward = 20;

// Decodes pairs of digits in either letter case: "4a" gives 4 * 16 + 10 = 74, the byte 'J'. An odd
// length or any other character gives nullopt, while empty input gives an empty string and not a
// failure.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// A coin spend named by the client's request hash is charged once: a known hash answers
// "result_code" 0 and charges nothing (older clients re-send without a request id).
bool HashSeen(CommandContext& c, const std::string& me) {
    // A request without a hash is not recorded here, so each such request is charged.
    const std::string hash = c.OptionalText("hash", 64);
    if (hash.empty()) return false;
    if (c.tx.QueryOne("SELECT 1 FROM purchase_hashes WHERE hash = ? AND hv_uid = ?", {hash, me})) return true;
    // Recorded through the same transaction object as the charge that follows. Callers must finish
    // their own refusals before calling, because from here on the hash counts as charged.
    c.tx.Execute("INSERT INTO purchase_hashes (hash, hv_uid, cmd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                 {hash, me, c.command.cmd});
    return false;
}

// Code 1 means charged now and 0 means a known repeat; both are successful replies.
engine::Json Charged(int code) {
    engine::Json item = Ok(engine::Json::object());
    item["result_code"] = code;
    return item;
}

// Whole days since the epoch, from a time in seconds, so the day turns at midnight UTC: 172799
// gives "1" and 172800 gives "2".
std::string Day(std::int64_t now) { return std::to_string(now / 86'400); }

} // namespace

std::optional<std::string> ShopModule::VerifyReceipt(std::string_view key, std::string_view receipt) {
    // Splits at the first dot. A second dot would land in the signature half, where FromHex
    // rejects it.
    const std::size_t dot = receipt.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::optional<std::string> payload = FromHex(receipt.substr(0, dot));
    const std::optional<std::string> signature = FromHex(receipt.substr(dot + 1));
    // The length must be settled here, because the comparison below reads exactly 32 bytes from
    // the signature.
    if (!payload || !signature || signature->size() != 32) return std::nullopt;
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The signature covers the decoded payload bytes, not their hex text, so the letter case of
    // the hex makes no difference.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(payload->data()), payload->size(), mac, &length) ||
        length != 32)
        return std::nullopt;
    // Compares in a time that does not depend on where the bytes differ, which an ordinary memcmp
    // does not promise.
    if (CRYPTO_memcmp(mac, signature->data(), 32) != 0) return std::nullopt;
    return payload;
}

void ShopModule::Register(CommandTable& table) {
    // A bundle of an item for coins, at the catalogue's price.
    table.Change("item_buy", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t iid = c.Int("iid", 1, 1000);
        const std::optional<GameData::Bundle> bundle = c.config.Data().ItemBundle(iid, c.Int("bundle_id", 1, 3));
        // Refused before HashSeen, so a request for an unknown bundle does not leave its hash
        // behind as already charged.
        if (!bundle) throw Refusal("no such bundle");
        if (HashSeen(c, me)) return Charged(0);
        account::AddCoins(c.tx, me, -bundle->price);
        // The move pack is charged like any bundle but adds nothing to the stored items, as the
        // device uses it at once.
        if (iid != kMovePack) account::AddItems(c.tx, me, iid, bundle->count);
        return Charged(1);
    });
    // Lives are counted on the device; the server charges the refill.
    table.Change("life_buy", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::int64_t price = c.config.Data().LifePrice();
        // A price of zero or less in the data means that no refill is on sale; passed on negated,
        // it would charge nothing or add coins.
        if (price <= 0) throw Refusal("lives are not sold");
        if (HashSeen(c, me)) return Charged(0);
        account::AddCoins(c.tx, me, -price);
        return Charged(1);
    });
    // The one-time gifts: marked once, whatever arrives after.
    table.Change("set_life_once", [](CommandContext& c) {
        account::Set(c.tx, c.RequireAccount(), "life_once_received", 1);
        return Ok();
    });
    table.Change("set_move_once", [](CommandContext& c) {
        account::Set(c.tx, c.RequireAccount(), "move_once_received", 1);
        return Ok();
    });
    // The coin video: the option "ad_coin_reward" in coins, a few times a day.
    table.Change("coin_view_ad", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::string day = Day(c.now);
        const auto seen = c.tx.QueryOne("SELECT count FROM daily_counts WHERE hv_uid = ? AND what = 'coin_video'"
                                        " AND day = ?",
                                        {me, day});
        if (seen && seen->Int(0) >= kCoinVideosPerDay) throw Refusal("no coin video left today");
        // The first video of a day inserts a row with count 1 and later ones raise it. Since the
        // day is part of the key, a new day starts its own row and no reset is needed.
        c.tx.Execute("INSERT INTO daily_counts (hv_uid, what, day, count) VALUES (?, 'coin_video', ?, 1)"
                     " ON CONFLICT (hv_uid, what, day) DO UPDATE SET count = daily_counts.count + 1",
                     {me, day});
        std::int64_t reward = kDefaultCoinVideoReward;
        if (const std::optional<std::string> option = c.config.Data().Option("ad_coin_reward")) {
            // stoll throws on text that does not start with a number or is out of range, and the
            // default of 20 then stands. It stops at the first other character, so "15x" pays 15,
            // and the clamp turns "25000" into 10000.
            try {
                reward = std::clamp<std::int64_t>(std::stoll(*option), 0, 10'000);
            } catch (const std::exception&) {
            }
        }
        account::AddCoins(c.tx, me, reward);
        return Ok();
    });
    // The other rewarded videos pay on the device; the server takes the report.
    for (const char* video : {"life_view_ad", "game_fail_view_ad", "game_fail_tbox_view_ad",
                              "game_continue_success_view_ad", "game_booster_view_ad"})
        table.Change(video, [](CommandContext& c) {
            c.RequireAccount();
            return Ok();
        });

    // A paid store purchase: the receipt must carry the store's signature and name the same
    // transaction and product, and the product must sell the item named; each transaction is
    // credited once, a repeat answers "credited": 0.
    table.Change("store_purchase", [](CommandContext& c) {
        const std::string& me = c.RequireAccount();
        const std::string product = c.Text("product_id", 128);
        const std::string transaction = c.Text("transaction_id", 128);
        const std::int64_t itemId = c.Int("item_id", 0, 1'000'000);
        // Needed for the match below: a payload without a transaction_id reads as empty text and
        // would otherwise equal an empty id in the request.
        if (transaction.empty()) throw Refusal("transaction_id: missing");
        const std::optional<std::string> payload = VerifyReceipt(c.config.receiptKey, c.Text("receipt", 8192));
        if (!payload) throw Refusal("bad receipt");
        // Parsed only once the signature has held, since the payload is the signed content. Its
        // fields must then equal the request's, which keeps a receipt from being used for another
        // product or transaction.
        const engine::JsonResult<engine::Json> read = engine::ParseJson(*payload, engine::JsonBudget::ForBytes(4096));
        const engine::Json& fields = read.value();
        if (!read.ok() || !fields.is_object() || fields.value("transaction_id", std::string()) != transaction ||
            fields.value("product_id", std::string()) != product)
            throw Refusal("bad receipt");
        // The event sale's paid packages are sold as "dv2_exclusive_<price in cents>".
        const bool salePackage = product.starts_with(kSaleProductPrefix);
        // A sale package is looked up by item alone, so its price is checked against the product
        // name next: "dv2_exclusive_499" needs a package of 499 cents. For catalogue products the
        // lookup itself takes both the product and the item.
        const std::optional<GameData::Product> sold =
            salePackage ? EventSaleModule::PaidPackage(c, itemId) : c.config.Data().StoreProduct(product, itemId);
        if (!sold || (salePackage && product.substr(kSaleProductPrefix.size()) != std::to_string(sold->cents)))
            throw Refusal("unknown product");
        if (const auto credited = c.tx.QueryOne("SELECT hv_uid FROM store_credits WHERE transaction_id = ?",
                                                {transaction})) {
            // A repeat from the same account is a success with nothing added, so a client can
            // re-send after a lost reply.
            if (credited->Text(0) != me) throw Refusal("the transaction belongs to another account");
            return Ok({{"credited", 0}});
        }
        account::AddCoins(c.tx, me, sold->coins);
        for (const auto& [iid, count] : sold->items) account::AddItems(c.tx, me, iid, count);
        account::Add(c.tx, me, "pay_count", 1);
        account::Add(c.tx, me, "pay_price", sold->cents);
        // Catalogue products skip this; the sale's own module keeps the record of its packages.
        if (salePackage) EventSaleModule::RecordPurchase(c, me, itemId);
        // This row is what the lookup above finds on a repeat, so it has to be written together
        // with the credit.
        c.tx.Execute("INSERT INTO store_credits (transaction_id, hv_uid, product_id, coins, cents, credited_at)"
                     " VALUES (?, ?, ?, ?, ?, ?)",
                     {transaction, me, product, sold->coins, sold->cents, c.now});
        return Ok({{"credited", sold->coins}});
    });
}

} // namespace gameserver
