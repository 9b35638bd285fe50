/*
 * Runs an httplib server on its own thread and answers each request from a table of scripts keyed
 * by method and exact path. A worker turns the request into a Received, Handle logs it and picks
 * the script, and the resulting Reply is then delayed, dropped or written back. One mutex guards
 * the scripts, the log and the stop flag, and scripts run outside it. Start binds before launching
 * the thread, so the port is known once it returns; Stop wakes delayed replies before it joins.
 */
#include "support/LoopbackServer.h"

#include "engine/HttpRedaction.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <filesystem>
#include <iostream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <httplib.h>

namespace testing_support {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               // The characters are taken as unsigned because std::tolower is undefined for
               // negative values, which a plain char can hold.
               return std::tolower(x) == std::tolower(y);
           });
}

// Splits before decoding, so an encoded "&" or "=" stays inside its value. Order and repeated
// names are kept: "a=1&&b" gives a with "1" and b with an empty value, and the empty item between
// them is skipped.
HeaderList ParsePairs(std::string_view text) {
    HeaderList pairs;
    while (!text.empty()) {
        const std::size_t amp = text.find('&');
        const std::string_view item = text.substr(0, amp);
        if (!item.empty()) {
            const std::size_t eq = item.find('=');
            pairs.emplace_back(engine::UrlDecode(item.substr(0, eq)),
                               eq == std::string_view::npos ? std::string() : engine::UrlDecode(item.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        text.remove_prefix(amp + 1);
    }
    return pairs;
}

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    // No real port is -1, so sockets of other families can never match in ShutConnection.
    return -1;
}

// The server library gives handlers no socket, so find the accepted one by its two
// ports and shut it: the client then sees the connection close with no reply.
void ShutConnection(int localPort, int remotePort) {
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_storage local{};
        sockaddr_storage peer{};
        socklen_t localSize = sizeof(local);
        socklen_t peerSize = sizeof(peer);
        // Fails for descriptors that are not sockets, such as files and pipes, which skips them.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0) continue;
        // Fails for the listening socket, which has no peer. It shares the local port, so this
        // keeps it out of the comparison below.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        // Both ports must match in this order: a client in the same process holds the other end
        // with the two swapped, and that end is left alone. The socket is shut down but not
        // closed, because the library still owns the descriptor and will close it itself.
        if (PortOf(local) == localPort && PortOf(peer) == remotePort) shutdown(fd, SHUT_RDWR);
    }
}

// Exposes the listening socket, whose backlog the library fixes too small for a burst.
class Server : public httplib::Server {
public:
    // Calling listen again on a socket that already listens only changes its backlog. The subclass
    // is needed because the library keeps svr_sock_ protected.
    void WidenBacklog() { ::listen(svr_sock_, SOMAXCONN); }
};

} // namespace

// ---- Received ---------------------------------------------------------------------

std::string Received::Header(std::string_view name) const {
    // The first match wins when a header is repeated; the headers list holds them all.
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return value;
    return {};
}

// Names are compared exactly, unlike headers. An absent parameter and an empty one both give "".
std::string Received::Query(std::string_view name) const {
    for (const auto& [key, value] : query)
        if (key == name) return value;
    return {};
}

// Url-encoded fields are searched first, then multipart parts, so a test need not know which
// encoding the client used.
std::string Received::Field(std::string_view name) const {
    for (const auto& [key, value] : form)
        if (key == name) return value;
    if (const ReceivedPart* part = Part(name)) return part->content;
    return {};
}

// The pointer refers into this object's parts, so it is valid only while the Received lives and
// its parts are unchanged.
const ReceivedPart* Received::Part(std::string_view name) const {
    for (const auto& part : parts)
        if (part.name == name) return &part;
    return nullptr;
}

// ---- Reply ------------------------------------------------------------------------

Reply Reply::Text(std::string body, int status) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Json(std::string body, int status) {
    Reply reply = Text(std::move(body), status);
    reply.contentType = "application/json";
    return reply;
}

Reply Reply::Bytes(std::string bytes, std::string contentType) {
    Reply reply = Text(std::move(bytes));
    reply.contentType = std::move(contentType);
    return reply;
}

Reply Reply::Status(int status, std::string body) { return Text(std::move(body), status); }

// The status and body keep their defaults but are not sent, since the answer step returns before
// it writes them.
Reply Reply::Drop() {
    Reply reply;
    reply.drop = true;
    return reply;
}

// Adds to the list without replacing an earlier header of the same name. Returning the reply
// itself lets calls be chained.
Reply& Reply::WithHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply& Reply::After(std::chrono::milliseconds wait) {
    delay = wait;
    return *this;
}

// ---- LoopbackServer ---------------------------------------------------------------

LoopbackServer::LoopbackServer() = default;

// Joins the thread first; destroying a std::thread that is still joinable would end the process.
LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start() {
    // A second call while the server exists does nothing. After Stop the pointer is null, so the
    // server can be started again with its scripts and log intact, though usually on another port.
    if (server_) return true;
    {
        std::lock_guard lock(mutex_);
        // Stop leaves this flag set, and a restarted server would otherwise skip every scripted
        // delay.
        stopping_ = false;
    }
    auto server = std::make_unique<Server>();
    // Enough workers that slow scripted replies do not hold up the others.
    server->new_task_queue = [] { return new httplib::ThreadPool(32); };
    // A kept-alive connection occupies a worker while idle, so a short timeout frees it soon.
    server->set_keep_alive_timeout(1);
    server->set_read_timeout(5, 0);

    // `body` and `parts` as read from the request: multipart parts keep the order they came in.
    auto answer = [this](const httplib::Request& request, std::string body, std::vector<ReceivedPart> parts,
                         httplib::Response& response) {
        Received received;
        received.method = request.method;
        received.path = request.path;
        // The query is parsed from the raw target because the library's own parameter map does not
        // keep the order sent.
        const std::size_t queryAt = request.target.find('?');
        if (queryAt != std::string::npos)
            received.query = ParsePairs(std::string_view(request.target).substr(queryAt + 1));
        for (const auto& [name, value] : request.headers) received.headers.emplace_back(name, value);
        received.body = std::move(body);
        received.parts = std::move(parts);
        // The prefix test also accepts a content type with a charset after it. The raw text stays
        // in body beside the decoded fields.
        if (!request.is_multipart_form_data() &&
            request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
            received.form = ParsePairs(received.body);
        }

        Reply reply = Handle(received);
        // The wait comes before the drop check, so a dropped reply can also be delayed. It holds
        // this worker but not the mutex.
        if (reply.delay.count() > 0) Wait(reply.delay);
        if (reply.drop) {
            ShutConnection(port_, request.remote_port);
            return;
        }
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) response.set_header(name, value);
        response.set_content(reply.body, reply.contentType.c_str());
    };
    // Serves the methods other than POST, whose body the library has already read; parts stays
    // empty for them.
    auto route = [answer](const httplib::Request& request, httplib::Response& response) {
        answer(request, request.body, {}, response);
    };
    // Posts are read part by part: a form's fields stay in the order they were sent.
    auto readBody = [answer](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
        std::string body;
        std::vector<ReceivedPart> parts;
        if (request.is_multipart_form_data()) {
            reader(
                [&parts](const httplib::MultipartFormData& file) {
                    // Called once at the start of each part, with its content still empty.
                    parts.push_back({file.name, {}, file.filename, file.content_type});
                    return true;
                },
                [&parts](const char* data, std::size_t length) {
                    // A part's content can arrive in several pieces, each belonging to the part
                    // opened last.
                    if (!parts.empty()) parts.back().content.append(data, length);
                    return true;
                });
        } else {
            reader([&body](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
        }
        answer(request, std::move(body), std::move(parts), response);
    };
    // Matches every path, so unscripted requests also reach Handle, where they are logged and get
    // its 404.
    const std::string any = ".*";
    server->Get(any, route);
    server->Post(any, readBody);
    server->Put(any, route);
    server->Delete(any, route);
    server->Patch(any, route);

    const int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "LoopbackServer: could not bind 127.0.0.1\n";
        // server_ is still null here, so a later Start tries again from the beginning.
        return false;
    }
    // Twenty clients connecting at once overflow a backlog of five; the dropped SYNs
    // would only be retried a second later.
    server->WidenBacklog();
    port_ = port;
    // Stored before the thread starts, because the thread reaches the server through this member.
    server_ = std::move(server);
    thread_ = std::thread([this] {
        // A reply written to a client that already left must not kill the test run;
        // the worker threads inherit this mask.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // Must come before listen_after_bind, which creates the worker pool; threads made earlier
        // would not have the signal blocked.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        server_->listen_after_bind();
    });
    // stop() only works once the accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return server_->is_running();
}

void LoopbackServer::Stop() {
    if (!server_) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a worker about to sleep in Wait cannot check the flag too
        // early and then miss the notification.
        stopping_ = true;
    }
    // Delayed workers must be woken before the join, since the accept loop waits for its workers
    // to finish and would otherwise sit out their full delays.
    wake_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
    // Only after the join, because the thread runs inside this object until then.
    server_.reset();
}

bool LoopbackServer::Running() const { return server_ && server_->is_running(); }

// The path is appended as it is, so it needs its leading slash. Before the first successful Start
// the port is 0.
std::string LoopbackServer::Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// A request already being answered keeps its own copy of the old script; the new one applies from
// the next lookup.
void LoopbackServer::On(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[{std::move(method), std::move(path)}] = std::move(handler);
}

void LoopbackServer::On(std::string method, std::string path, Reply reply) {
    // The reply is captured by value and copied for each request, so the same answer can be sent
    // repeatedly.
    On(std::move(method), std::move(path), [reply](const Received&) { return reply; });
}

std::vector<Received> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return received_.size();
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

// Logs the request before looking for a script, so unscripted requests are visible in Requests and
// a running handler already finds its own request there. The handler is copied out, which lets On
// replace it during the call.
Reply LoopbackServer::Handle(const Received& received) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(received);
        const auto it = handlers_.find({received.method, received.path});
        if (it != handlers_.end()) handler = it->second;
    }
    // Outside the lock: a handler may script or inspect the server itself.
    if (!handler) return Reply::Status(404, "no script for " + received.method + " " + received.path);
    // Several workers can be in the same handler at once, so state it shares needs its own
    // protection.
    return handler(received);
}

void LoopbackServer::Wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The mutex is released while waiting. The predicate ignores spurious wakeups and returns at
    // once if Stop has already begun.
    wake_.wait_for(lock, delay, [this] { return stopping_; });
}

} // namespace testing_support
