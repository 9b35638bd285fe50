#pragma once
// HTTP on libcurl's multi interface, driven from the main thread.
//
// Send() only queues; Poll() (once per frame, at the engine's network step) starts
// queued transfers, moves the running ones along without blocking, and runs the
// completion callbacks. Callbacks therefore always run on the thread that polls,
// never inside Send() and never on a curl thread.
//
// A cancelled request never calls back: Cancel() sets Aborted at once and the
// transfer is dropped at the next Poll(). The same holds for a request whose owner
// token has expired and for everything still pending when the client is destroyed.
// Owners that go away do not have to remember to cancel.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Routine.h"

namespace engine {

enum class HttpMethod { Get, Post, Put };

enum class HttpState {
    Queued,          // sent, waiting for the next Poll()
    Processing,      // transfer running
    Finished,        // a complete HTTP response arrived (any status, 500 included)
    Error,           // transport failure: refused, DNS, TLS, bad URL, dropped connection...
    Aborted,         // cancelled, owner gone or client destroyed; no callback
    ConnectTimeout,  // no connection within the connect timeout
    Timeout,         // connected but the whole transfer took longer than the timeout
};

std::string_view ToString(HttpMethod method);
std::string_view ToString(HttpState state);

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One form field: text, or bytes sent as a file part. Any binary field turns the
// whole form into multipart/form-data; otherwise it is url-encoded.
struct HttpFormField {
    std::string name;
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::string fileName;
    std::string contentType;
    bool binary = false;

    static HttpFormField Text(std::string name, std::string value);
    static HttpFormField Binary(std::string name, std::vector<std::uint8_t> bytes,
                                std::string fileName, std::string contentType);
};

struct HttpOptions {
    double connectTimeout = 0.0;  // seconds; 0 = no limit of our own
    double timeout = 0.0;         // seconds for the whole transfer; 0 = none
    HttpHeaders headers;
    // Liveness token of whoever waits for the reply. Empty = no owner. Once it has
    // expired the request is cancelled at the next Poll() without a callback.
    std::weak_ptr<const void> owner;
    // The address itself is a credential (a webhook with its token in the path): the
    // log shows only its scheme and host, and never the body.
    bool secretUrl = false;
    // Off: a redirect is not followed; its 3xx status is the reply.
    bool followRedirects = true;
    // A reply body larger than this ends the request as an error ("reply too large"); 0 = no cap.
    std::size_t maxBodyBytes = 0;
    // On: a connection of its own, closed after it. libcurl silently sends a request again when
    // a kept-alive connection it reused turns out dead, which must not happen to a post that
    // changes state on the server.
    bool freshConnection = false;
};

// Everything Send() needs. Use the HttpClient helpers for the usual shapes.
struct HttpRequestDesc {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<HttpFormField> form;  // POST form; used when not empty
    std::string body;                 // POST/PUT body when there is no form
    HttpOptions options;
};

class HttpClient;

// The handle a caller keeps. Read-only except for Cancel(); the client fills it in.
class HttpRequest {
    struct Key {
        explicit Key() = default;
    };

public:
    HttpRequest(Key, HttpMethod method, std::string url);

    HttpMethod Method() const { return method_; }
    const std::string& Url() const { return url_; }

    HttpState State() const { return state_; }
    bool IsDone() const;  // any final state, Aborted included

    // Finished: an HTTP response arrived, whatever its status. False for every
    // transport failure, timeout or cancel ("finished without a response").
    bool HasResponse() const { return state_ == HttpState::Finished; }
    bool IsHttpError() const { return HasResponse() && status_ >= 400; }
    bool Succeeded() const { return HasResponse() && status_ >= 200 && status_ < 300; }

    long Status() const { return status_; }  // 0 when no status line arrived
    const std::string& Text() const { return body_; }
    std::span<const std::uint8_t> Bytes() const;
    const HttpHeaders& ResponseHeaders() const { return responseHeaders_; }
    std::string ResponseHeader(std::string_view name) const;  // case-insensitive, "" if absent
    const std::string& Error() const { return error_; }

    // Stops the request: state Aborted, no callback. No effect once done.
    void Cancel();

private:
    friend class HttpClient;

    HttpMethod method_;
    std::string url_;
    HttpState state_ = HttpState::Queued;
    long status_ = 0;
    std::string body_;
    HttpHeaders responseHeaders_;
    std::string error_;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

class HttpClient {
public:
    using Callback = std::function<void(HttpRequest&)>;

    HttpClient();
    ~HttpClient();  // aborts pending requests without callbacks
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    HttpRequestPtr Send(HttpRequestDesc desc, Callback done = {});

    HttpRequestPtr Get(std::string url, HttpOptions options = {}, Callback done = {});
    HttpRequestPtr PostForm(std::string url, std::vector<HttpFormField> form,
                            HttpOptions options = {}, Callback done = {});
    // Body requests default to "Content-Type: application/json" unless a header sets one.
    HttpRequestPtr PostBody(std::string url, std::string body, HttpOptions options = {},
                            Callback done = {});
    HttpRequestPtr Put(std::string url, std::string body, HttpOptions options = {},
                       Callback done = {});

    // One network step: drop cancelled requests, start queued ones, advance all, and
    // run the callbacks of those that ended. Never blocks. A Poll() from inside a
    // callback does nothing.
    void Poll();

    // Requests queued or running (not done).
    std::size_t Pending() const;

    // Cancels every pending request; no callbacks.
    void CancelAll();

private:
    struct Transfer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};


// HTTPS anywhere, or plain HTTP to this machine (127.0.0.1, localhost or [::1]: tests and
// local servers). Senders of anything that must not travel in clear text ask here first.
bool IsProtectedUrl(std::string_view url);

// `co_await WaitForRequest(request);` in a routine: resumes in the frame after the
// request is done (completions arrive at the end of a frame).
struct WaitForRequest {
    explicit WaitForRequest(HttpRequestPtr r) : request(std::move(r)) {}
    HttpRequestPtr request;
    bool await_ready() const noexcept { return !request || request->IsDone(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

} // namespace engine
