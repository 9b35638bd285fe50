#pragma once
// A scripted HTTP server on 127.0.0.1 for tests. It runs in its own thread on an
// ephemeral port; tests script replies per method and path and read back what arrived.
// Handlers are plain functions of the received request, so a game-server double can
// grow on top of it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace testing_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ReceivedPart {
    std::string name;
    std::string content;
    std::string fileName;
    std::string contentType;
};

struct Received {
    std::string method;
    std::string path;  // without the query
    HeaderList query;  // decoded query parameters, in order
    HeaderList headers;
    std::string body;
    HeaderList form;                  // url-encoded body fields, decoded, in order
    std::vector<ReceivedPart> parts;  // multipart/form-data parts

    std::string Header(std::string_view name) const;  // case-insensitive, "" if absent
    std::string Query(std::string_view name) const;
    // A form value: url-encoded field or multipart part content; "" if absent.
    std::string Field(std::string_view name) const;
    const ReceivedPart* Part(std::string_view name) const;
};

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    HeaderList headers;
    std::chrono::milliseconds delay{0};  // wait before replying (cut short by Stop())
    bool drop = false;                   // close the connection without any reply

    static Reply Text(std::string body, int status = 200);
    static Reply Json(std::string body, int status = 200);
    static Reply Bytes(std::string bytes, std::string contentType = "application/octet-stream");
    static Reply Status(int status, std::string body = {});
    static Reply Drop();

    Reply& WithHeader(std::string name, std::string value);
    Reply& After(std::chrono::milliseconds wait);
};

class LoopbackServer {
public:
    using Handler = std::function<Reply(const Received&)>;

    LoopbackServer();
    ~LoopbackServer();  // stops
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool Start();  // false when it could not bind
    void Stop();   // idempotent; ends pending delays at once
    bool Running() const;

    int Port() const { return port_; }
    std::string Url(std::string_view path) const;  // "http://127.0.0.1:<port><path>"

    // Scripts a method ("GET", "POST", ...) and exact path; replaces an earlier script.
    // Unscripted requests get 404. Safe to call while running.
    void On(std::string method, std::string path, Handler handler);
    void On(std::string method, std::string path, Reply reply);

    std::vector<Received> Requests() const;  // snapshot of everything received so far
    std::size_t RequestCount() const;
    void ClearRequests();

private:
    Reply Handle(const Received& received);
    void Wait(std::chrono::milliseconds delay);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::map<std::pair<std::string, std::string>, Handler> handlers_;
    std::vector<Received> received_;
};

} // namespace testing_support
