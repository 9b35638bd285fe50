/*
 * Runs the server as a child process and speaks to it over loopback HTTP. StartServer pipes the
 * child's standard output back and takes the port from its first line; Post needs that port, and
 * Command and StorePurchase build entries for what it sends. Wait collects the child and clears
 * its pid, and Kill goes through Wait, so either can be called again on the same ServerProcess.
 */
#include "support/ServerProcess.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/ReceiptSignature.h"

extern char** environ;

namespace testing_support {

ServerProcess StartServer(const std::string& program, const std::string& database,
                          const std::vector<std::string>& extra) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> arguments = {program, "--listen", "127.0.0.1:0", "--database", database};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `arguments`, which must stay unchanged until the
    // spawn is done.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ServerProcess server;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) server.pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // Close the parent's write end before reading: while it is open, fgets would see no end of
    // file and hang if the child fails to start or exits without printing a line.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    if (lines && std::fgets(line, sizeof line, lines)) {
        const std::string text = line;
        const std::size_t colon = text.rfind(':');
        if (colon != std::string::npos) server.port = std::atoi(text.c_str() + colon + 1);
    }
    if (lines) std::fclose(lines);
    return server;
}

void Kill(ServerProcess& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGKILL);
    Wait(server);
}

int Wait(ServerProcess& server) {
    // Not started or already collected: answer the stored status, which is -1 if there was no
    // child.
    if (server.pid <= 0) return server.status;
    int status = 0;
    waitpid(server.pid, &status, 0);
    server.pid = -1;
    // An exit with 3 gives 3; a death by signal gives 128 plus its number, so SIGKILL (9) gives
    // 137.
    server.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return server.status;
}

engine::Json Post(int port, const engine::Json& commands) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(30);
    const auto reply = client.Post("/dorvane/api.php", httplib::Params{{"commands", engine::DumpJson(commands)}});
    if (!reply || reply->status != 200) return {};
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(reply->body);
    return parsed.ok() ? parsed.value() : engine::Json();
}

engine::Json Command(const std::string& cmd, engine::Json params) {
    return {{"cmd", cmd}, {"id", 0}, {"params", params}};
}

engine::Json StorePurchase(const std::string& hvUid, const std::string& product, const std::string& transaction,
                           const std::string& requestId) {
    const std::string key(platform::ReceiptSignature::kDefaultKey);
    // The receipt signs the same transaction and product that the plain parameters name, so the
    // two agree.
    return Command("store_purchase",
                   {{"hv_uid", hvUid},
                    {"product_id", product},
                    {"item_id", 1},
                    {"transaction_id", transaction},
                    {"receipt", platform::ReceiptSignature::Sign(
                                    key, engine::DumpJson({{"transaction_id", transaction}, {"product_id", product}}))},
                    {"request_id", requestId}});
}

} // namespace testing_support
