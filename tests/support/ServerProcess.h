#pragma once
// dorvane-server as its own process on an ephemeral loopback port, and posts to it over HTTP.
#include <string>
#include <vector>

#include "engine/Json.h"

namespace testing_support {

struct ServerProcess {
    int pid = -1;
    int port = 0;    // 0: it did not start
    int status = -1; // its exit status once it ended
};

// Starts `program` (dorvane-server) on `database` (plus `extra` arguments) and reads the port from its
// first line.
ServerProcess StartServer(const std::string& program, const std::string& database,
                          const std::vector<std::string>& extra = {});
// Ends it with SIGKILL and waits for it.
void Kill(ServerProcess& server);
// Waits for it to end by itself; answers its exit status.
int Wait(ServerProcess& server);

// One post: the reply array, or null when no reply came.
engine::Json Post(int port, const engine::Json& commands);
engine::Json Command(const std::string& cmd, engine::Json params);
// A receipt-signed store purchase of `product` under `transaction`, as the desktop store makes it.
engine::Json StorePurchase(const std::string& hvUid, const std::string& product, const std::string& transaction,
                           const std::string& requestId);

} // namespace testing_support
