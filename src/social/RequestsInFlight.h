#pragma once
// Requests on their way to the server, by what they are about (a message, a friend), so that
// every row showing that thing waits for the reply, also a row rebuilt or recycled meanwhile.
// An entry whose network manager has gone (its requests went with it) no longer counts.
#include <map>

#include "engine/Object.h"
#include "server/NetworkManager.h"

template <class Key, class Detail = bool>
class RequestsInFlight {
public:
    void Add(const Key& key, NetworkManager* network, Detail detail = {}) {
        entries_[key] = Entry{engine::Ref<NetworkManager>(network), detail};
    }
    void Remove(const Key& key) { entries_.erase(key); }
    bool Contains(const Key& key) { return Live().contains(key); }
    // How many live entries have this detail.
    int Count(const Detail& detail) {
        int count = 0;
        for (const auto& [key, entry] : Live()) count += entry.detail == detail ? 1 : 0;
        return count;
    }

private:
    struct Entry {
        engine::Ref<NetworkManager> network;
        Detail detail{};
    };
    std::map<Key, Entry>& Live() {
        std::erase_if(entries_, [](const auto& entry) { return !entry.second.network.get(); });
        return entries_;
    }
    std::map<Key, Entry> entries_;
};
