/*
 * Holds the popup tables in four lists that live as long as the process: templates, asset
 * registrations, show routes and close routes. The Add functions keep the first entry for a key
 * and drop later ones, so registration order decides which wins. RegisterTemplates copies the
 * templates into the engine, while the Find functions answer lookups by id.
 */
#include "core/popup/PopupRegistry.h"

#include <algorithm>
#include <vector>

#include "engine/Templates.h"

namespace {

struct Template {
    std::string className;
    PopupRegistry::Build build;
};

// Process-wide, like the engine's template table it fills: the game registers once at start.
std::vector<Template>& Templates() {
    // Created on the first call, so entries can be added even while other static objects are still
    // being initialised.
    static std::vector<Template> templates;
    return templates;
}
std::vector<PopupRegistry::Action>& AssetRegistrations() {
    static std::vector<PopupRegistry::Action> registrations;
    return registrations;
}
std::vector<PopupRegistry::Route>& ShowRoutes() {
    static std::vector<PopupRegistry::Route> routes;
    return routes;
}
std::vector<PopupRegistry::Route>& CloseRoutes() {
    static std::vector<PopupRegistry::Route> routes;
    return routes;
}

// The result points into the vector, so adding another route to the same list may invalidate it.
const PopupRegistry::Route* Find(const std::vector<PopupRegistry::Route>& routes, int popupID) {
    const auto it = std::ranges::find(routes, popupID, &PopupRegistry::Route::popupID);
    return it == routes.end() ? nullptr : &*it;
}

void Add(std::vector<PopupRegistry::Route>& routes, const PopupRegistry::Route& route) {
    if (!Find(routes, route.popupID)) routes.push_back(route);
}

} // namespace

void PopupRegistry::AddTemplate(const std::string& className, Build build) {
    if (std::ranges::find(Templates(), className, &Template::className) == Templates().end())
        Templates().push_back({className, build});
}

void PopupRegistry::AddAssets(Action registerAssets) {
    if (std::ranges::find(AssetRegistrations(), registerAssets) == AssetRegistrations().end())
        AssetRegistrations().push_back(registerAssets);
}

void PopupRegistry::AddShow(const Route& route) { Add(ShowRoutes(), route); }

void PopupRegistry::AddClose(const Route& route) { Add(CloseRoutes(), route); }

const PopupRegistry::Route* PopupRegistry::FindShow(int popupID) { return Find(ShowRoutes(), popupID); }

const PopupRegistry::Route* PopupRegistry::FindClose(int popupID) { return Find(CloseRoutes(), popupID); }

void PopupRegistry::RegisterTemplates() {
    for (const Template& t : Templates())
        if (!engine::Templates::Has(t.className)) engine::Templates::Register(t.className, t.build);
    // Unlike the templates, these run again on each call, and PopupManager calls this for every
    // spawn, so a registration has to tolerate being repeated.
    for (const Action registerAssets : AssetRegistrations()) registerAssets();
}
