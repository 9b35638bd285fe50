/*
 * Simulates a phone's in-app store on the desktop, from reading the catalogue to keeping paid
 * purchases on disk until they are finished. Initialize must complete first: it loads the products
 * and the stored purchases, and until then Purchase is refused. The outcome of a purchase comes
 * from a setting or from an overlay, and both routes meet in Resolve, which saves a paid or
 * pending entry before the caller hears of it. A pending entry becomes paid through a timer or at
 * the next load. Delayed work runs through the engine's routines and holds a weak token, so it
 * does nothing once the store is gone.
 */
#include "platform/InAppStore.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>

#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "platform/ReceiptSignature.h"

namespace platform {
namespace {

// Bounds on what the store reads back: its own file in the data folder can be edited or cut
// short, so nothing in it is trusted to be small.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
// Applied separately to three lists: the products, the purchases read back and the rows kept
// aside.
constexpr std::size_t kMaxEntries = 1000;
constexpr std::size_t kMaxTextLength = 4096;
constexpr double kDefaultPendingSeconds = 10.0;
constexpr int kOverlaySortingOrder = 1000; // above the popups, like the other simulated overlays

// Changes only the ASCII letters A to Z, without a locale; other bytes, such as those of UTF-8
// letters, pass through as they are. "Paid" becomes "paid".
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A text member of at most kMaxTextLength characters, or none.
std::optional<std::string> BoundedText(const engine::Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    // Empty text counts as missing, so callers test one condition for both. size() counts bytes,
    // so text with non-ASCII letters reaches the limit with fewer characters.
    if (text.empty() || text.size() > kMaxTextLength) return std::nullopt;
    return text;
}

// Checks the type only and leaves the range to the caller. A number written as text, such as
// "499", gives none.
std::optional<std::int64_t> BoundedInt(const engine::Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<std::int64_t>();
}

double PendingSeconds() {
    const std::string text = engine::Settings::Get(InAppStore::kPendingSecondsSetting);
    if (text.empty()) return kDefaultPendingSeconds;
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that doesn't fit, so "10s" would parse as 10;
    // comparing `end` with the end of the text rejects it. It also accepts "inf" and "nan", and
    // since a NaN is not below zero, only the isfinite test catches it.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < 0.0) {
        engine::Debug::LogWarning("[InAppStore] store.pending-seconds is not a number of seconds; using the default");
        return kDefaultPendingSeconds;
    }
    return value;
}

std::string NewTransactionId() {
    // Unique across runs and processes: never from the game's seeded generators.
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id = "dtx-";
    // Four 32-bit words of eight hex digits each give 128 random bits, so an id is 4 + 32 = 36
    // characters long. Digits come out lowest first: the word 0x1a2b3c4d is written as "d4c3b2a1".
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int j = 0; j < 8; ++j, word >>= 4) id += kDigits[word & 15];
    }
    return id;
}

// The simulated store sheet: asks how the purchase ends.
class StoreOverlay final : public engine::Component {
public:
    // Called at most once, by Answer or by OnDestroy, whichever comes first. OpenOverlay leaves it
    // empty, and the caller sets it before the sheet can be answered.
    std::function<void(StorePurchaseOutcome)> onAnswer;

    void Answer(StorePurchaseOutcome outcome) {
        // A button, Escape and the object's destruction can each bring an answer; the first one
        // wins and the rest are ignored.
        if (answered_) return;
        answered_ = true;
        engine::Input::SetKeyCaptured(engine::KeyCode::Escape, false);
        // Moved into a local first, so the callback and what it captured are released here, not
        // whenever the component is finally destroyed.
        if (auto answer = std::move(onAnswer)) answer(outcome);
        // When this leads to OnDestroy, answered_ is already set, so no second answer of Cancelled
        // follows.
        engine::Destroy(gameObject());
    }

protected:
    // Every capture needs its release: Answer and OnDestroy both give the key back, and answered_
    // makes sure that only one of them does.
    void Start() override { engine::Input::SetKeyCaptured(engine::KeyCode::Escape, true); }
    void Update() override {
        if (engine::Input::GetCapturedKeyDown(engine::KeyCode::Escape)) Answer(StorePurchaseOutcome::Cancelled);
    }
    void OnDestroy() override {
        // Gone without an answer (the engine going away): the sheet was dismissed.
        if (!answered_) {
            answered_ = true;
            engine::Input::SetKeyCaptured(engine::KeyCode::Escape, false);
            if (auto answer = std::move(onAnswer)) answer(StorePurchaseOutcome::Cancelled);
        }
    }

private:
    bool answered_ = false;
};

engine::Text* Label(engine::GameObject& parent, std::string name, std::string text, engine::Vector2 position,
                    int size) {
    engine::GameObject* object = engine::GameObject::CreateUI(std::move(name), &parent);
    object->transform().rectData().anchoredPosition = position;
    object->transform().rectData().sizeDelta = {640.f, 90.f};
    auto* label = object->AddComponent<engine::Text>();
    label->text = std::move(text);
    label->fontSize = size;
    label->color = engine::Color(1.f, 1.f, 1.f);
    // The caption must not take the pointer hit itself, because the button under it is what
    // listens for the press.
    label->raycastTarget = false;
    return label;
}

// Builds the sheet and returns its component with no callback set. Returns null when no engine
// runs, which the caller has to turn into a refusal.
StoreOverlay* OpenOverlay(const StoreProduct& product) {
    if (!engine::Engine::HasCurrent()) return nullptr;
    engine::GameObject* root = engine::GameObject::CreateUI(std::string(InAppStore::kOverlayName));
    engine::RectData& rect = root->transform().rectData();
    // Anchors at opposite corners with a zero sizeDelta stretch the root over its whole parent;
    // the shade below uses the same setup.
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.sizeDelta = {0.f, 0.f};
    root->AddComponent<engine::Canvas>()->sortingOrder = kOverlaySortingOrder;
    engine::GameObject* shade = engine::GameObject::CreateUI("Screen", root);
    shade->transform().rectData().anchorMin = {0.f, 0.f};
    shade->transform().rectData().anchorMax = {1.f, 1.f};
    shade->transform().rectData().sizeDelta = {0.f, 0.f};
    shade->AddComponent<engine::Image>()->color = engine::Color(0.f, 0.f, 0.f, 0.75f);
    engine::GameObject* sheet = engine::GameObject::CreateUI("Sheet", root);
    sheet->transform().rectData().sizeDelta = {620.f, 760.f};
    sheet->AddComponent<engine::Image>()->color = engine::Color(0.12f, 0.13f, 0.18f);
    Label(*root, "Title", "Store (simulated)", {0.f, 300.f}, 44);
    Label(*root, "Product", product.title, {0.f, 220.f}, 40);
    Label(*root, "Price", product.priceText, {0.f, 150.f}, 48);
    auto* overlay = root->AddComponent<StoreOverlay>();
    const struct {
        const char* name;
        const char* text;
        StorePurchaseOutcome outcome;
        engine::Color color;
    } buttons[] = {
        {"StorePayButton", "Pay", StorePurchaseOutcome::Paid, engine::Color(0.2f, 0.6f, 0.3f)},
        {"StorePendingButton", "Ask to buy (pending)", StorePurchaseOutcome::Pending, engine::Color(0.3f, 0.4f, 0.7f)},
        {"StoreFailButton", "Decline payment", StorePurchaseOutcome::Failed, engine::Color(0.7f, 0.3f, 0.2f)},
        {"StoreCancelButton", "Cancel", StorePurchaseOutcome::Cancelled, engine::Color(0.4f, 0.4f, 0.4f)},
    };
    // The buttons sit at 40, -80, -200 and -320. At 90 high they leave gaps of 30, and the last
    // one ends at -365, just inside the sheet's lower edge at -380. A fifth button would need a
    // taller sheet or a smaller step.
    float y = 40.f;
    for (const auto& entry : buttons) {
        engine::GameObject* button = engine::GameObject::CreateUI(entry.name, root);
        button->transform().rectData().anchoredPosition = {0.f, y};
        button->transform().rectData().sizeDelta = {460.f, 90.f};
        auto* image = button->AddComponent<engine::Image>();
        image->color = entry.color;
        auto* control = button->AddComponent<engine::Button>();
        control->targetGraphic = image;
        // The listener holds a Ref and looks the overlay up at the press, since the component may
        // be gone by then. The outcome is copied because the `buttons` array ends with this
        // function.
        control->onClick.AddListener([ref = engine::Ref<StoreOverlay>(overlay), outcome = entry.outcome] {
            if (StoreOverlay* live = ref.get()) live->Answer(outcome);
        });
        Label(*button, "Label", entry.text, {0.f, 0.f}, 34);
        y -= 120.f;
    }
    // Without this a scene change would destroy the open sheet, and OnDestroy would report the
    // purchase as cancelled.
    engine::DontDestroyOnLoad(root);
    return overlay;
}

class DesktopInAppStore final : public InAppStore {
public:
    void Initialize(InitializeCallback onDone) override {
        if (!engine::Engine::HasCurrent()) {
            // Nothing runs frames (a tool, a test without an engine): answer now.
            Complete(std::move(onDone));
            return;
        }
        // The catalogue is a local file: its prices are known at once, so a shop that opens in this
        // same frame shows them. The answer still comes as a store's does, on the next frame
        // (unscaled, so a frozen game gets it too).
        if (!productsLoaded_) LoadProducts();
        // FindProduct already works at this point, but Purchase keeps refusing until Complete has
        // run and set ready_.
        Later([this, onDone = std::move(onDone)]() mutable { Complete(std::move(onDone)); });
    }

    bool IsReady() const override { return ready_; }

    // Returns a copy, so the result doesn't depend on the product list staying unchanged. If two
    // rows share an id, the first one in the file is found.
    std::optional<StoreProduct> FindProduct(std::string_view productId) const override {
        for (const StoreProduct& product : products_)
            if (product.id == productId) return product;
        return std::nullopt;
    }

    // Sends refusals through Answer as well, so with an engine running the caller is not called
    // back from inside its own Purchase call. Without an engine the callback does run before
    // Purchase returns.
    void Purchase(std::string_view productId, PurchaseCallback onResult) override {
        const std::optional<StoreProduct> product = FindProduct(productId);
        if (!ready_ || !product) {
            Answer(std::move(onResult), Refusal(StorePurchaseOutcome::Failed,
                                                ready_ ? "Unknown product" : "Store not initialised"));
            return;
        }
        // Read anew for each purchase, so a changed setting counts from the next one on. The
        // comparison ignores case, and an empty setting means the player is asked.
        const std::string outcome = Lower(engine::Settings::Get(kOutcomeSetting));
        if (outcome.empty()) {
            StoreOverlay* overlay = OpenOverlay(*product);
            if (!overlay) {
                Answer(std::move(onResult), Refusal(StorePurchaseOutcome::Failed, "Store sheet unavailable"));
                return;
            }
            // The overlay belongs to the engine and may outlive this store, so the token is tested
            // before anything touches `this`. The lambda is mutable so that it can move onResult
            // out.
            overlay->onAnswer = [this, alive = std::weak_ptr<int>(alive_), id = product->id,
                                 onResult = std::move(onResult)](StorePurchaseOutcome answer) mutable {
                if (alive.expired()) return;
                Resolve(id, answer, std::move(onResult));
            };
            return;
        }
        // The callback is dropped without being called, and no entry is recorded.
        if (outcome == "never") return; // the store keeps the sheet up forever
        StorePurchaseOutcome answer = StorePurchaseOutcome::Paid;
        if (outcome == "failed")
            answer = StorePurchaseOutcome::Failed;
        else if (outcome == "cancelled")
            answer = StorePurchaseOutcome::Cancelled;
        else if (outcome == "pending")
            answer = StorePurchaseOutcome::Pending;
        else if (outcome != "paid")
            engine::Debug::LogWarning("[InAppStore] store.outcome is not paid, failed, cancelled, pending or never; "
                                      "the purchase is paid");
        Resolve(product->id, answer, std::move(onResult));
    }

    void SetCompletedListener(CompletedCallback listener) override { completed_ = std::move(listener); }

    // New entries are appended and loaded ones keep their order in the file, which gives oldest
    // first. Returning copies lets a caller finish transactions while it walks the result.
    std::vector<StoreTransaction> UnfinishedTransactions() const override {
        std::vector<StoreTransaction> out;
        for (const Entry& entry : entries_)
            if (!entry.pending) out.push_back(entry.transaction);
        return out;
    }

    void FinishTransaction(std::string_view transactionId) override {
        const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
            return entry.transaction.transactionId == transactionId;
        });
        // A pending entry can't be finished: its payment is still to come, and erasing it would
        // leave CompletePending nothing to mark as paid.
        if (it == entries_.end() || it->pending) return;
        entries_.erase(it);
        Persist();
    }

private:
    struct Entry {
        StoreTransaction transaction;
        // True only from Resolve until CompletePending within one run; entries read from disk are
        // loaded as paid.
        bool pending = false;
        // UTC seconds, or 0 when a stored row has no whole number for it.
        std::int64_t purchaseTime = 0;
    };

    static StorePurchaseResult Refusal(StorePurchaseOutcome outcome, std::string reason) {
        StorePurchaseResult result;
        result.outcome = outcome;
        result.reason = std::move(reason);
        return result;
    }

    // Without an engine this runs the work at once and ignores the delay. A purchase set to
    // "pending" then gets its Pending answer and its completion one after the other, both before
    // Purchase returns.
    void Later(std::function<void()> run, double seconds = 0.0) {
        if (!engine::Engine::HasCurrent()) {
            run();
            return;
        }
        engine::Engine::Current().routines().After(
            engine::SecondsToTicks(seconds),
            [alive = std::weak_ptr<int>(alive_), run = std::move(run)] {
                // The lambda handed to the engine can outlast the store. The token expires with
                // the store, so `run`, which may use `this`, is then skipped.
                if (!alive.expired()) run();
            },
            true);
    }

    void Answer(PurchaseCallback onResult, StorePurchaseResult result) {
        Later([onResult = std::move(onResult), result = std::move(result)] {
            if (onResult) onResult(result);
        });
    }

    // Failed and Cancelled leave no trace in entries_ or on disk. Paid and Pending share the path
    // below and differ only in the pending flag, in whether the result carries the transaction,
    // and in the timer.
    void Resolve(const std::string& productId, StorePurchaseOutcome outcome, PurchaseCallback onResult) {
        switch (outcome) {
        case StorePurchaseOutcome::Failed:
            Answer(std::move(onResult), Refusal(outcome, "Payment declined"));
            return;
        case StorePurchaseOutcome::Cancelled:
            Answer(std::move(onResult), Refusal(outcome, "User cancelled"));
            return;
        case StorePurchaseOutcome::Paid:
        case StorePurchaseOutcome::Pending: break;
        }
        Entry entry;
        entry.transaction.transactionId = NewTransactionId();
        entry.transaction.productId = productId;
        entry.purchaseTime = engine::Time::UtcNowSeconds();
        // Has to follow the three assignments above, because the receipt signs the id, the product
        // and the time.
        entry.transaction.receipt = MakeReceipt(entry);
        entry.pending = outcome == StorePurchaseOutcome::Pending;
        // The list gets a copy, and the code below keeps using the local one. Without an engine
        // the answer runs right here and may buy or finish something, which would invalidate a
        // reference into the vector.
        entries_.push_back(entry);
        // On disk before anyone hears of it: a paid purchase survives a crash from here on.
        Persist();
        StorePurchaseResult result;
        result.outcome = outcome;
        // A pending result carries an empty transaction, so the caller has nothing to deliver yet;
        // the details come later through the completed listener.
        if (!entry.pending) result.transaction = entry.transaction;
        Answer(std::move(onResult), std::move(result));
        if (entry.pending) {
            // The timer remembers the id and not a position or pointer, since entries may be added
            // or erased while it waits.
            const std::string id = entry.transaction.transactionId;
            Later([this, id] { CompletePending(id); }, PendingSeconds());
        }
    }

    // Does nothing when the id is unknown or its entry is already paid. The new state is saved
    // before the listener is told. With no listener set the purchase isn't lost:
    // UnfinishedTransactions lists it from now on.
    void CompletePending(const std::string& transactionId) {
        for (Entry& entry : entries_) {
            if (entry.transaction.transactionId != transactionId || !entry.pending) continue;
            entry.pending = false;
            Persist();
            engine::Debug::Log("[InAppStore] a pending purchase of " + entry.transaction.productId + " was paid");
            if (completed_) completed_(entry.transaction);
            return;
        }
    }

    // Leaves the pending flag out of the signed payload, so a receipt made for a pending purchase
    // still fits once it has been paid.
    static std::string MakeReceipt(const Entry& entry) {
        engine::Json payload = engine::Json::object();
        payload["transaction_id"] = entry.transaction.transactionId;
        payload["product_id"] = entry.transaction.productId;
        payload["purchase_time"] = entry.purchaseTime;
        return ReceiptSignature::Sign(ReceiptSignature::Key(), engine::DumpJson(payload));
    }

    // Loads only on the first call; later calls find ready_ set and just report success. Success
    // doesn't depend on the files: with a missing catalogue or an unreadable purchase file the
    // store still comes up, only with less in it.
    void Complete(InitializeCallback onDone) {
        if (!ready_) {
            // Needed when Initialize ran without an engine, because that path comes here before
            // the products have been read.
            if (!productsLoaded_) LoadProducts();
            LoadTransactions();
            // Set only after LoadTransactions, which clears entries_. A purchase accepted earlier
            // would be wiped from memory by that load.
            ready_ = true;
            engine::Debug::Log("[InAppStore] Initialised: " + std::to_string(products_.size()) + " products, " +
                               std::to_string(UnfinishedTransactions().size()) + " unfinished purchases");
        }
        if (onDone) onDone(true);
    }

    void LoadProducts() {
        products_.clear();
        // Set before reading, so a missing or broken list is tried once and not again at the next
        // Initialize.
        productsLoaded_ = true;
        const engine::TextResult text = engine::Resources::LoadText(kProductsAsset);
        if (!text.ok()) {
            engine::Debug::LogWarning("[InAppStore] no product list; the store offers no products");
            return;
        }
        const auto parsed = engine::ParseJson(text.value(), engine::JsonBudget::ForBytes(kMaxFileBytes));
        // `rows` points into `parsed`, which therefore has to stay alive until the loop below is
        // done.
        const engine::Json* rows = parsed.ok() && parsed.value().is_object() && parsed.value().contains("products")
                                       ? &parsed.value()["products"]
                                       : nullptr;
        if (!rows || !rows->is_array()) {
            engine::Debug::LogWarning("[InAppStore] the product list is unreadable; the store offers no products");
            return;
        }
        for (const engine::Json& row : *rows) {
            if (products_.size() >= kMaxEntries) break;
            if (!row.is_object()) continue;
            const auto id = BoundedText(row, "id");
            const auto price = BoundedText(row, "price_text");
            const auto cents = BoundedInt(row, "cents");
            // The upper limit, 10,000.00 in a currency with cents, also guarantees that the cast
            // to int below fits. A price of zero is allowed.
            if (!id || !price || !cents || *cents < 0 || *cents > 1'000'000) {
                engine::Debug::LogWarning("[InAppStore] a product row is incomplete; left out");
                continue;
            }
            // A missing, empty or overlong title falls back to the id, and the currency to "USD"
            // in the same way, so neither costs the row its place.
            products_.push_back({*id, BoundedText(row, "title").value_or(*id), static_cast<int>(*cents), *price,
                                 BoundedText(row, "currency").value_or("USD")});
        }
    }

    void LoadTransactions() {
        entries_.clear();
        aside_ = engine::Json::array();
        const std::optional<std::filesystem::path> file = engine::FileSystem::PersistentFile(kTransactionsFile);
        // No file is the normal first start: the lists stay empty, and nothing is written until
        // there is a purchase.
        if (!file || !engine::FileSystem::Exists(*file)) return;
        const auto length = engine::FileSystem::Length(*file);
        std::optional<engine::Json> document;
        // The length is checked before reading, so an oversized file is never pulled into memory;
        // it counts as unreadable, like one that fails to parse or isn't an object.
        if (length.ok() && length.value() <= kMaxFileBytes) {
            const auto text = engine::FileSystem::ReadAllText(*file);
            if (text.ok()) {
                auto parsed = engine::ParseJson(text.value(), engine::JsonBudget::ForBytes(kMaxFileBytes));
                if (parsed.ok() && parsed.value().is_object()) document = std::move(parsed).value();
            }
        }
        if (!document) {
            // Kept whole beside a fresh file: it may hold paid purchases someone can recover.
            const auto kept = engine::FileSystem::PersistentFile("store-transactions.unreadable.json");
            std::error_code error;
            // Moving the file away frees its name, so the next Persist starts a new one and
            // doesn't overwrite the old contents. The error_code form keeps a failed rename from
            // throwing.
            if (kept) std::filesystem::rename(*file, *kept, error);
            engine::Debug::LogWarning("[InAppStore] the purchase file is unreadable; kept aside as "
                                      "store-transactions.unreadable.json");
            return;
        }
        // Rows set aside in earlier runs must be read back first: Persist rewrites the whole file,
        // and the call at the end of this method would otherwise drop them.
        if (const auto aside = document->find("aside"); aside != document->end() && aside->is_array())
            for (const engine::Json& kept : *aside)
                if (aside_.size() < kMaxEntries) aside_.push_back(kept);
        bool changed = false;
        const auto list = document->find("transactions");
        if (list != document->end() && list->is_array()) {
            for (const engine::Json& row : *list) {
                // A row that isn't an object gives none for every field, so it takes the same path
                // as an incomplete one.
                const auto id = row.is_object() ? BoundedText(row, "transaction_id") : std::nullopt;
                const auto product = row.is_object() ? BoundedText(row, "product_id") : std::nullopt;
                const auto receipt = row.is_object() ? BoundedText(row, "receipt") : std::nullopt;
                const auto state = row.is_object() ? BoundedText(row, "state") : std::nullopt;
                // One missing or unknown part is enough to reject the row. A state of "refunded",
                // for example, is not guessed at; the row is kept aside exactly as it was read.
                if (!id || !product || !receipt || !state || (*state != "paid" && *state != "pending") ||
                    entries_.size() >= kMaxEntries) {
                    engine::Debug::LogWarning("[InAppStore] an unreadable purchase entry was kept aside");
                    if (aside_.size() < kMaxEntries) aside_.push_back(row);
                    // Forces a save, which moves the row from "transactions" to "aside" on disk.
                    // Otherwise it would be rejected, with a warning, at every start.
                    changed = true;
                    continue;
                }
                Entry entry;
                entry.transaction = {*id, *product, *receipt};
                entry.purchaseTime = BoundedInt(row, "purchase_time").value_or(0);
                // A purchase left pending by the last run has completed by now.
                if (*state == "pending") changed = true;
                // The completed listener isn't called for these. The game finds them through
                // UnfinishedTransactions after the store has come up.
                entry.pending = false;
                entries_.push_back(std::move(entry));
            }
        }
        // One save after the loop covers all changes; a file that was read without any is left
        // untouched.
        if (changed) Persist();
    }

    // Writes the complete state each time, so it has to be called after every change to entries_
    // that should outlast the run.
    void Persist() {
        engine::Json list = engine::Json::array();
        for (const Entry& entry : entries_) {
            engine::Json row = engine::Json::object();
            row["transaction_id"] = entry.transaction.transactionId;
            row["product_id"] = entry.transaction.productId;
            row["receipt"] = entry.transaction.receipt;
            // These two words are the only states LoadTransactions accepts, so a new one has to be
            // added there too.
            row["state"] = entry.pending ? "pending" : "paid";
            row["purchase_time"] = entry.purchaseTime;
            list.push_back(std::move(row));
        }
        engine::Json document = engine::Json::object();
        document["transactions"] = std::move(list);
        // aside_ goes along in every save, because a file written without it would lose those
        // rows.
        if (!aside_.empty()) document["aside"] = aside_;
        const std::optional<std::filesystem::path> file = engine::FileSystem::PersistentFile(kTransactionsFile);
        const auto status = file ? engine::FileSystem::WriteAllText(*file, engine::DumpJson(document))
                                 : engine::FileStatus::Fail("no data folder");
        // A failed write is only logged. The entries stay in memory, and the next save writes all
        // of them again.
        if (!status.ok()) engine::Debug::LogError("[InAppStore] the purchase file could not be written");
    }

    // Set once by Complete and never cleared.
    bool ready_ = false;
    std::vector<StoreProduct> products_;
    // Separate from ready_ because the catalogue is read during the Initialize call, while the
    // store becomes ready only when Complete runs.
    bool productsLoaded_ = false;
    std::vector<Entry> entries_;
    // Stored rows that couldn't be understood, carried unchanged from load to save.
    engine::Json aside_ = engine::Json::array();
    CompletedCallback completed_;
    // Only its lifetime matters; the number is never read. Delayed work and the overlay hold weak
    // pointers to it, and these expire when the store is destroyed.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace

std::unique_ptr<InAppStore> InAppStore::CreateDesktop() { return std::make_unique<DesktopInAppStore>(); }

} // namespace platform
