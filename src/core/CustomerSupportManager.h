#pragma once
// The help desk: builds its page addresses with the player's details in the query and opens
// them in the browser. The six addresses and form ids are settings ("support.*"), empty by
// default: an empty address logs a line and opens nothing.
//
//   support.request-url           host and path of the request form  (SendToSupportRequest)
//   support.request-form-id       its form id ("ticket_form_id")
//   support.help-center-url       the maker's help centre            (not used)
//   support.vip-request-url       the game's own request form        (not used)
//   support.vip-request-form-id   its form id                        (not used)
//   support.vip-help-center-url   the game's own help centre         (SendToHelpCenter)
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CustomerSupportManager {
public:
    // Keys in insertion order; a key set again keeps its place.
    using Params = std::vector<std::pair<std::string, std::string>>;

    static constexpr std::string_view kMultipleInstances = "CustomerSupportManager cannot have multiple instances.";

    std::string supportRequestURL;
    std::string supportRequestFormID;
    std::string helpCenterURL;
    std::string vipSupportRequestURL;
    std::string vipSupportRequestFormID;
    std::string vipHelpCenterURL;

    // Reads the settings. Throws std::logic_error while another instance exists.
    CustomerSupportManager();
    ~CustomerSupportManager();
    CustomerSupportManager(const CustomerSupportManager&) = delete;
    CustomerSupportManager& operator=(const CustomerSupportManager&) = delete;

    static CustomerSupportManager& instance();
    // False when no address is set and nothing opened.
    static bool ShowSupportRequest() { return instance().SendToSupportRequest(); }
    static bool ShowHelpCenter() { return instance().SendToHelpCenter(); }
    static void ResetForTest();

    bool SendToSupportRequest();
    bool SendToHelpCenter();

    Params BuildParameters(const Params& baseParams) const;
    static std::string BuildURL(std::string_view urlBase, const Params& params);

    std::string GetVipGrade() const;
    std::string GetPlatform() const;
    static std::string GetOSVersion();
    bool CanUseVipSupport() const { return true; }

private:
    bool Open(std::string_view urlBase, const Params& baseParams, std::string_view what);
    static std::unique_ptr<CustomerSupportManager>& Slot();
    static CustomerSupportManager*& Live();
};
