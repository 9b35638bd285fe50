#pragma once
// The analytics facade. Every event of the game passes through it on its way to the
// social network's event log and the in-house uploader (through the event hub), and the
// attribution events on their way to the install-attribution SDK.
//
// It keeps the user attributes that the uploader attaches to every record: payer state,
// payment totals, level, user group, country and ad source. Calls never fail towards the
// caller: a dropped event is silent.
#include <optional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "engine/Routine.h"
#include "platform/EventParameters.h"

class AppEventManager : public Singleton<AppEventManager> {
public:
    static constexpr std::string_view KEY_AD_TRACKER_ID = "AD_TRACKER_ID";
    static constexpr std::string_view KEY_INTERNAL_USER_ID = "HV_UID";
    static constexpr std::string_view kUndefined = "--undefined--";
    static constexpr double kConversionPollSeconds = 2.0;

    std::string adTrackerID{kUndefined};      // the attribution SDK's id for this install
    std::string internalUserID{kUndefined};   // the server user id attribution events carry

    // ---- logging ----
    // To the social SDK and then the uploader while the SDK is initialised; otherwise the
    // event reaches nobody and nothing is queued. The flag changes nothing.
    void LogFacebookEvent(std::string_view eventName, std::optional<float> valueToSum,
                          const platform::EventParameters& parameters, bool mirrorToFirebase);
    // To the uploader, with the user attributes refreshed first.
    void LogInternalEvent(std::string_view eventName, std::optional<float> valueToSum,
                          const platform::EventParameters& parameters);
    void LogInternalEvent(std::string_view eventName, std::optional<float> valueToSum,
                          const platform::TextParameters& parameters);
    // An attribution event: "HV_UID" added, sent to the attribution SDK only for a player
    // known to be over 13, and mirrored to the uploader when asked, whatever the age.
    void LogAdTrackerEvent(std::string_view eventName, std::optional<platform::TextParameters> parameters,
                           bool mirrorToFirebase, bool mirrorToInternal);
    // The values as texts to the attribution SDK; the uploader gets the caller's values.
    void LogAdTrackerEvent(std::string_view eventName, const platform::EventParameters& parameters,
                           bool mirrorToFirebase);
    // Like LogAdTrackerEvent, but sent to the attribution SDK whatever the age.
    void LogAdTrackerEventForce(std::string_view eventName, std::optional<platform::TextParameters> parameters,
                                bool mirrorToFirebase, bool mirrorToInternal);
    // These receivers are not part of this game: the calls do nothing.
    void LogFirebaseEvent(std::string_view /*eventName*/, bool /*mirror*/) {}
    void LogFirebaseEvent(std::string_view /*eventName*/, const platform::EventParameters& /*parameters*/,
                          bool /*mirror*/) {}
    void LogFirebaseEvent(std::string_view /*eventName*/, const platform::TextParameters& /*parameters*/,
                          bool /*mirror*/) {}
    void LogPurchaseToBraze(std::string_view /*productID*/, std::string_view /*currencyCode*/, double /*localPrice*/,
                            const platform::TextParameters& /*additionalData*/) {}
    void SendAppEventToJandi(std::string_view /*eventName*/, std::optional<float> /*valueToSum*/,
                             const platform::EventParameters& /*parameters*/) {}

    // ---- user attributes ----
    // Everything again from the device store, the attribution id and the run's user id;
    // at start-up and each time the server user id is stored.
    void SetUserProperty();
    // Stores the user record's payment state for the next start, then refreshes.
    void SetUserPaymentProperty();
    void SetUserCountryProperty(std::string_view country);
    // The live user record's values, before every event that goes to the uploader.
    void UpdateInternalUserAttributes();

    static void AddToDictionary(platform::EventParameters& parameters, std::string_view key,
                                platform::EventValue value);
    static void AddToDictionary(platform::TextParameters& parameters, std::string_view key, std::string value);
    // "HV_UID" set on the dictionary, or a new one holding only it.
    platform::TextParameters AddUserPropertyToAdTrackerEvent(std::optional<platform::TextParameters> parameters) const;
    // "AD_TRACKER_ID" and "HV_UID" added.
    platform::EventParameters AddUserPropertyToEvent(platform::EventParameters parameters) const;
    platform::TextParameters AddUserPropertyToEvent(platform::TextParameters parameters) const;

protected:
    void Awake() override;
    // Builds and registers the uploader, starts watching for conversion data and pushes
    // the user attributes.
    void Start() override;

private:
    void SendAdTrackerEvent(std::string_view eventName, std::optional<platform::TextParameters> parameters,
                            bool mirrorToInternal, bool skipAgeGate);
    engine::Routine WatchConversionData();
};
