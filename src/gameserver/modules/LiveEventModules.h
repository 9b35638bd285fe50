#pragma once
// The timed offers and events that come from data with their schedules: the treasure road's
// records, notices with rewards, the coin sale, the targeted offer, welcome-back and the studio
// cross promotion. Each is its own module; they share this header as a group of small classes.
#include "gameserver/Command.h"
#include "gameserver/modules/FeatureData.h"

namespace gameserver {

// get_tbox_info and the treasure records of the saved state while the road runs.
class TreasureModule : public Module {
public:
    std::string_view Name() const override { return "treasure"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    feature::DataFile& data() { return data_; }
    // The treasure records while the road runs for the account; null otherwise.
    engine::Json Records(CommandContext& context);

private:
    // The box after a ball (its row of "tboxRewardList"), opened by the first clear of that ball
    // while the road runs: its rewards are credited and answered as the result's "rewardInfo".
    void OpenBox(CommandContext& context, const LevelResult& result, engine::Json& reply);

    feature::DataFile data_{"treasure.json"};
};

// The notices that run, and set_notice_reward: a notice's reward once per account.
class NoticeModule : public Module {
public:
    std::string_view Name() const override { return "notices"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    feature::DataFile& data() { return data_; }

private:
    feature::DataFile data_{"notices.json"};
};

// get_coin_sale and the coin sale of the saved state while it runs.
class CoinSaleModule : public Module {
public:
    std::string_view Name() const override { return "coin sale"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    feature::DataFile& data() { return data_; }
    engine::Json Sale(CommandContext& context);

private:
    feature::DataFile data_{"coin_sale.json"};
};

// The targeted offer: its rules and package while it runs, the view report and the free bonus
// (set_ev_optimove_view, set_ev_optimove_bonus), the bonus once per run.
class TargetedOfferModule : public Module {
public:
    std::string_view Name() const override { return "targeted offer"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    feature::DataFile& data() { return data_; }

private:
    feature::DataFile data_{"targeted_offer.json"};
};

// Welcome-back: the short-absence offer in the saved state (set_ev_welcomeback_reward) and the
// seven-day path after a long absence (get_dormant_info, set_claim_dormant).
class WelcomeBackModule : public Module {
public:
    std::string_view Name() const override { return "welcome back"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    feature::DataFile& data() { return data_; }

private:
    feature::DataFile data_{"welcome_back.json"};
};

// The studio cross promotion, as its gv_crosspromotion_* options.
class CrossPromotionModule : public Module {
public:
    std::string_view Name() const override { return "cross promotion"; }
    void Register(CommandTable& table) override;
    void AddToGameInit(CommandContext& context, engine::Json& result);
    feature::DataFile& data() { return data_; }

private:
    feature::DataFile data_{"cross_promotion.json"};
};

} // namespace gameserver
