/*
 * Stores pictures in one process-wide map under generated names, so that Find can turn a name from
 * Add back into its pixels.
 */
#include "engine/RuntimeSprites.h"

#include <map>
#include <utility>

namespace engine {
namespace {

struct Store {
    std::map<std::string, RgbaImage, std::less<>> images;
    std::uint64_t next = 1;
};

Store& TheStore() {
    static Store store;
    return store;
}

} // namespace

std::string RuntimeSprites::Add(std::string_view prefix, RgbaImage image) {
    Store& store = TheStore();
    std::string name = std::string(prefix) + "#" + std::to_string(store.next++);
    store.images.emplace(name, std::move(image));
    return name;
}

// The pointer leads into the map itself: later calls to Add leave it valid, ResetForTest does not.
const RgbaImage* RuntimeSprites::Find(std::string_view name) {
    const Store& store = TheStore();
    const auto found = store.images.find(name);
    return found == store.images.end() ? nullptr : &found->second;
}

std::size_t RuntimeSprites::Count() { return TheStore().images.size(); }

// The counter runs on, so a name from before the reset is not given out again.
void RuntimeSprites::ResetForTest() { TheStore().images.clear(); }

} // namespace engine
