/*
 * Gives event modules their shared start-up sequence and two filters for parameter dictionaries.
 * The filters never change their input: they return the same pointer when nothing has to go, and
 * build a new dictionary otherwise.
 */
#include "analytics/pipeline/AppEventModule.h"

#include <algorithm>
#include <vector>

namespace AppEvents {

void AppEventModule::OnAdded(std::shared_ptr<const DeviceDataCollector> data) {
    // Stored first, so that overrides of the two calls below can already read deviceData().
    deviceData_ = std::move(data);
    OnAppLaunched();
    OnAppActivated();
}

std::shared_ptr<const EventParameters> AppEventModule::SanitizeParameters(
    std::shared_ptr<const EventParameters> parameters) const {
    // No dictionary in means none out, so callers must still expect null.
    if (!parameters) return nullptr;
    const bool anyNull = std::any_of(parameters->begin(), parameters->end(),
                                     [](const EventParameters::Entry& e) { return platform::IsNull(e.second); });
    if (!anyNull) return parameters;
    auto copy = std::make_shared<EventParameters>();
    for (const auto& [key, value] : *parameters)
        if (!platform::IsNull(value)) copy->Set(key, value);
    return copy;
}

std::shared_ptr<const EventParameters> AppEventModule::CapParameters(std::shared_ptr<const EventParameters> parameters,
                                                                     int parameterCount) const {
    // A negative count is treated as 0.
    if (!parameters || parameters->size() <= static_cast<std::size_t>(std::max(parameterCount, 0)))
        return parameters;
    // Sorting pointers avoids copying entries. With keys c, a, b and a count of 2, a and b remain,
    // whatever order they were added in.
    std::vector<const EventParameters::Entry*> sorted;
    for (const auto& entry : *parameters) sorted.push_back(&entry);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    sorted.resize(static_cast<std::size_t>(std::max(parameterCount, 0)));
    auto capped = std::make_shared<EventParameters>();
    for (const auto* entry : sorted) capped->Set(entry->first, entry->second);
    return capped;
}

} // namespace AppEvents
