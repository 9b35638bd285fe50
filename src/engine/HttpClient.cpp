/*
 * Runs HTTP requests through one libcurl multi handle that moves forward only when Poll() is
 * called. Send() wraps a description in a Transfer and queues it; Poll() drops cancelled ones, has
 * Impl::Setup() build curl handles for the queued ones and lets curl work. The static callbacks in
 * Transfer write headers and body straight into the HttpRequest, which the caller shares.
 * Conclude() turns curl's result into an outcome, and Poll() copies that to the request just
 * before calling back. Nothing here locks, so sending, cancelling and polling belong on one
 * thread.
 */
#include "engine/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <exception>

#include <curl/curl.h>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/HttpRedaction.h"

namespace engine {
namespace {

constexpr std::size_t kLoggedBodyLimit = 2048;
constexpr long kMaxRedirects = 10;
constexpr std::string_view kReplyTooLarge = "reply too large";

// curl_global_init once per process, before the first client; cleaned up at exit.
struct CurlGlobal {
    // Kept so that the destructor undoes only an initialisation that succeeded.
    CURLcode code;
    CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
    ~CurlGlobal() {
        if (code == CURLE_OK) curl_global_cleanup();
    }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;
};

// The local static is built on the first call and its result remembered, so a failed start is not
// retried. It is complete before the HttpClient constructor that asks for it returns, so even a
// static client is destroyed ahead of it.
bool CurlReady() {
    static const CurlGlobal global;
    return global.code == CURLE_OK;
}

// The size test comes first because std::equal reads b for as many characters as a has. The lambda
// takes unsigned char because std::tolower is undefined for negative values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Returns a view into the caller's memory, valid only as long as that is. Text of nothing but
// whitespace comes back empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// application/x-www-form-urlencoded: unreserved characters stay, the rest is %XX.
void AppendFormEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // The two hex digits are the high and low half of the byte: a space (0x20) becomes
            // %20, not '+', and a UTF-8 character is escaped byte by byte.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

// A CR or LF inside a header would end its line early and turn the remainder into another header,
// so Setup() refuses such names and values.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Seconds as given by callers to curl milliseconds; 0 (or nonsense) means no limit.
long ToMilliseconds(double seconds) {
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return 0;
    // Rounding up keeps a tiny limit from becoming 0, which would mean no limit: 0.0004 s is 0.4
    // ms and becomes 1.
    const double ms = std::ceil(seconds * 1000.0);
    // Converting a double beyond the range of long is undefined, so large values are clamped
    // first; that also catches a product that overflowed to infinity.
    return ms >= static_cast<double>(LONG_MAX) ? LONG_MAX : std::max(1L, static_cast<long>(ms));
}

bool HasOwner(const std::weak_ptr<const void>& owner) {
    // An empty weak_ptr and one whose object has died both read as expired; only the
    // control block tells them apart.
    const std::weak_ptr<const void> none;
    // Two weak_ptrs share a control block, or both lack one, exactly when neither orders before
    // the other. A true result in either direction therefore means there is or was an owner.
    return owner.owner_before(none) || none.owner_before(owner);
}

// Bytes from 0x80 up pass, so UTF-8 counts as text, and so does an empty body. A single NUL is
// enough to make the body binary.
bool LooksLikeText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](unsigned char c) {
        return c < 0x20 && c != '\t' && c != '\r' && c != '\n';
    });
}

std::string LoggedBody(std::string_view body) {
    if (!LooksLikeText(body)) return "<" + std::to_string(body.size()) + " bytes>";
    // Redaction runs on the whole body before the cut, so it never has to parse a truncated piece.
    std::string shown = HttpRedaction::JsonText(body);
    // The limit applies to the redacted text while the note gives the original size: 3000 redacted
    // bytes from a 3100-byte body show 2048 bytes and "... (3100 bytes)".
    if (shown.size() > kLoggedBodyLimit) {
        shown.resize(kLoggedBodyLimit);
        shown += "... (" + std::to_string(body.size()) + " bytes)";
    }
    return shown;
}

// What the log may show of the address.
std::string LoggedUrl(const HttpRequestDesc& desc) {
    if (!desc.options.secretUrl) return HttpRedaction::Url(desc.url);
    const auto scheme = desc.url.find("://");
    // Without a scheme there is no telling where the host ends, so the whole address is masked.
    if (scheme == std::string::npos) return std::string(HttpRedaction::kMask);
    const auto path = desc.url.find('/', scheme + 3);
    return HttpRedaction::Url(desc.url.substr(0, path)) + "/" + std::string(HttpRedaction::kMask);
}

// Builds the debug line for Send(). Header values, form text and bodies pass through HttpRedaction
// on the way.
std::string DescribeRequest(const HttpRequestDesc& desc) {
    std::string line = "[HTTP] ";
    line += ToString(desc.method);
    line += ' ';
    line += LoggedUrl(desc);
    if (!desc.options.headers.empty()) {
        line += " headers: {";
        bool first = true;
        for (const auto& [name, value] : desc.options.headers) {
            if (!first) line += ", ";
            first = false;
            line += name + ": " + HttpRedaction::HeaderValue(name, value);
        }
        line += '}';
    }
    // Mirrors the choice Setup() makes: a POST form wins over the body, a PUT uses only the body,
    // and a GET sends neither.
    if (desc.method == HttpMethod::Post && !desc.form.empty()) {
        line += " form: {";
        bool first = true;
        for (const auto& field : desc.form) {
            if (!first) line += ", ";
            first = false;
            line += field.name + '=';
            // Binary fields are described by size, file name and type; their bytes are not logged.
            if (field.binary) {
                line += "<" + std::to_string(field.bytes.size()) + " bytes";
                if (!field.fileName.empty()) line += " " + field.fileName;
                if (!field.contentType.empty()) line += " " + field.contentType;
                line += '>';
            } else {
                line += LoggedBody(HttpRedaction::FieldValue(field.name, field.text));
            }
        }
        line += '}';
    } else if (desc.method != HttpMethod::Get && !desc.body.empty()) {
        line += " body: " + LoggedBody(desc.body);
    }
    return line;
}

} // namespace

std::string_view ToString(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get: return "GET";
    case HttpMethod::Post: return "POST";
    case HttpMethod::Put: return "PUT";
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new enumerator is not handled above.
    return "?";
}

std::string_view ToString(HttpState state) {
    switch (state) {
    case HttpState::Queued: return "Queued";
    case HttpState::Processing: return "Processing";
    case HttpState::Finished: return "Finished";
    case HttpState::Error: return "Error";
    case HttpState::Aborted: return "Aborted";
    case HttpState::ConnectTimeout: return "ConnectTimeout";
    case HttpState::Timeout: return "Timeout";
    }
    return "?";
}

HttpFormField HttpFormField::Text(std::string name, std::string value) {
    HttpFormField field;
    field.name = std::move(name);
    field.text = std::move(value);
    return field;
}

// The binary flag, not the presence of bytes, marks a file part, so an empty file still makes the
// form multipart.
HttpFormField HttpFormField::Binary(std::string name, std::vector<std::uint8_t> bytes,
                                    std::string fileName, std::string contentType) {
    HttpFormField field;
    field.name = std::move(name);
    field.bytes = std::move(bytes);
    field.fileName = std::move(fileName);
    field.contentType = std::move(contentType);
    field.binary = true;
    return field;
}

// ---- HttpRequest ------------------------------------------------------------------

HttpRequest::HttpRequest(Key, HttpMethod method, std::string url)
    : method_(method), url_(std::move(url)) {}

// Defined by exclusion, so a state added to the enum counts as final unless it is listed here.
bool HttpRequest::IsDone() const {
    return state_ != HttpState::Queued && state_ != HttpState::Processing;
}

// The span points into body_. While the request is running, the next Poll() may append and move
// that buffer, so do not keep the span across polls before the request is done.
std::span<const std::uint8_t> HttpRequest::Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

// Returns a copy of the first match only. For headers that may repeat, such as Set-Cookie, walk
// ResponseHeaders() instead.
std::string HttpRequest::ResponseHeader(std::string_view name) const {
    for (const auto& [key, value] : responseHeaders_)
        if (EqualsNoCase(key, name)) return value;
    return {};
}

void HttpRequest::Cancel() {
    // The client sees the state at its next Poll() and drops the transfer there.
    if (!IsDone()) state_ = HttpState::Aborted;
}

// ---- HttpClient -------------------------------------------------------------------

struct HttpClient::Transfer {
    // Shared with the caller, so curl's callbacks still have a place to write after the caller has
    // dropped its handle.
    HttpRequestPtr request;
    // Must stay unchanged while the transfer runs: curl reads a POST or PUT body directly from
    // desc.body.
    HttpRequestDesc desc;
    Callback done;
    bool hasOwner = false;

    // Plain C handles owned by this object and freed in Release().
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    // The url-encoded form. curl keeps a pointer to these bytes, so they must outlive the easy
    // handle's use of them.
    std::string payload;
    // curl writes its message here during the transfer. It starts empty, and Conclude() checks the
    // first byte to see whether there is a message.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool attached = false;   // added to the multi handle
    bool connected = false;  // a connection was made or reused
    // Lets Conclude() tell a body over the cap from other write errors.
    bool bodyTooLarge = false;

    // Filled in when the transfer ends; applied to the request just before its callback
    // so that a Cancel() from an earlier callback in the same Poll() still wins.
    HttpState outcome = HttpState::Error;
    long outcomeStatus = 0;
    std::string outcomeError;

    Transfer() = default;
    // The easy handle stores the address of this object and of its buffers, so a Transfer must
    // neither be copied nor change address.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // A last resort for the handles. Without the multi handle it cannot detach anything, so code
    // that drops an attached transfer calls Release(multi) first.
    ~Transfer() { Release(nullptr); }

    // A request without an owner also has an expired weak_ptr, so hasOwner must be tested first or
    // every ownerless request would be dropped.
    bool OwnerGone() const { return hasOwner && desc.options.owner.expired(); }

    // Detaches from the multi handle, then frees the easy handle, then the form and header list it
    // pointed to. Each pointer is cleared, so a second call does nothing.
    void Release(CURLM* multi) {
        if (easy) {
            if (attached && multi) curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        attached = false;
        if (mime) curl_mime_free(mime);  // after the easy handle that used it
        mime = nullptr;
        if (headers) curl_slist_free_all(headers);
        headers = nullptr;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::size_t cap = transfer->desc.options.maxBodyBytes;
        // A chunk that would pass the cap is refused whole. With a cap of 100 and 90 bytes stored,
        // 10 more are accepted while 16 more end the transfer with the body still at 90. curl
        // delivers decompressed data here, so the cap counts decoded bytes.
        if (cap != 0 && transfer->request->body_.size() + size * count > cap) {
            transfer->bodyTooLarge = true;
            return 0;   // curl ends the transfer with a write error
        }
        transfer->request->body_.append(data, size * count);
        return size * count;
    }

    // curl calls this once per header line, including the status line and the closing blank line;
    // the blank one has no colon and is ignored. Only the first colon splits, so "ETag: a:b" gives
    // the value "a:b", and Trim() removes the line ending.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        auto& received = transfer->request->responseHeaders_;
        if (line.starts_with("HTTP/")) {
            received.clear();  // a new response: after a redirect or an interim 1xx
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            received.emplace_back(std::string(Trim(line.substr(0, colon))),
                                  std::string(Trim(line.substr(colon + 1))));
        }
        return size * count;
    }

    // curl calls this once a connection is ready and just before the request goes out, for reused
    // connections too. The flag is not reset on a redirect, so a later failure to connect to the
    // next host counts as Timeout, not ConnectTimeout.
    static int OnConnected(void* self, char*, char*, int, int) {
        static_cast<Transfer*>(self)->connected = true;
        return CURL_PREREQFUNC_OK;
    }
};

struct HttpClient::Impl {
    // Stays null when curl could not start; Setup() then fails each request with an error text.
    CURLM* multi = nullptr;
    // Queued and running transfers in the order they were sent. Holding pointers keeps each
    // Transfer at its address when the vector grows or erases.
    std::vector<std::unique_ptr<Transfer>> transfers;
    bool polling = false;

    // Prepares the easy handle. Returns an error text when the request cannot be made.
    std::string Setup(Transfer& t) {
        // An early return may leave some handles created; they stay in t, and Poll() releases them
        // when it ends the failed transfer.
        if (!multi) return "HTTP is not available (curl failed to start)";
        const auto& desc = t.desc;
        for (const auto& [name, value] : desc.options.headers)
            if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
                name.find(':') != std::string::npos)
                return "invalid header name or value";

        t.easy = curl_easy_init();
        if (!t.easy) return "could not create a transfer";
        CURL* e = t.easy;
        // Lets Poll() get from a curl completion message back to its Transfer.
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        // Keeps curl from using signals for its timeouts, which are process-wide and unsafe with
        // several threads.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_URL, desc.url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are held to the same schemes, so a server cannot send the client on to a file
        // or FTP address.
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, desc.options.followRedirects ? 1L : 0L);
        if (desc.options.freshConnection) {
            curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        }
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Peer and host checks stay on, always.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 is the value that demands a certificate matching the host name.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // For the connect limit, curl reads 0 as its own built-in default; for the total limit
        // below, 0 means none.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(desc.options.connectTimeout));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ToMilliseconds(desc.options.timeout));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
        curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);

        bool hasContentType = false;
        for (const auto& [name, value] : desc.options.headers) {
            // Compared without case, so a caller's "content-type" also suppresses the JSON default
            // below.
            hasContentType = hasContentType || EqualsNoCase(name, "Content-Type");
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        }
        // No "Expect: 100-continue" round trip on large bodies.
        t.headers = curl_slist_append(t.headers, "Expect:");

        switch (desc.method) {
        case HttpMethod::Get:
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
            break;
        case HttpMethod::Post:
            // A form sets no Content-Type here because curl supplies the one that fits, including
            // the multipart boundary. A POST with an empty form falls through and is sent as a
            // plain body.
            if (!desc.form.empty()) {
                if (std::string error = SetupForm(t); !error.empty()) return error;
                break;
            }
            [[fallthrough]];
        case HttpMethod::Put:
            // The body options below make curl send a POST; this replaces only the method word.
            if (desc.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
            if (!hasContentType)
                t.headers = curl_slist_append(t.headers, "Content-Type: application/json");
            // The explicit size allows NUL bytes in the body. curl does not copy what POSTFIELDS
            // points to, so desc.body has to stay in place until the handle is released.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(desc.body.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, desc.body.data());
            break;
        }
        if (!t.headers) return "out of memory";
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);

        // Done last, once the handle is fully configured. On failure attached stays false, so
        // Release() does not try to detach it.
        if (curl_multi_add_handle(multi, e) != CURLM_OK) return "could not start the transfer";
        t.attached = true;
        return {};
    }

    static std::string SetupForm(Transfer& t) {
        const auto& form = t.desc.form;
        const bool multipart = std::any_of(form.begin(), form.end(),
                                           [](const HttpFormField& f) { return f.binary; });
        if (!multipart) {
            for (const auto& field : form) {
                // The payload is non-empty after the first field even if its name and value are
                // empty, because '=' is always written. Fields a="x y" and b="1&2" give
                // "a=x%20y&b=1%262".
                if (!t.payload.empty()) t.payload += '&';
                AppendFormEncoded(t.payload, field.name);
                t.payload += '=';
                AppendFormEncoded(t.payload, field.text);
            }
            // The pointer is handed over only after the last append, since growing the string
            // could move its buffer.
            curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.payload.size()));
            curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.payload.data());
            return {};
        }
        t.mime = curl_mime_init(t.easy);
        if (!t.mime) return "out of memory";
        for (const auto& field : form) {
            curl_mimepart* part = curl_mime_addpart(t.mime);
            if (!part) return "out of memory";
            curl_mime_name(part, field.name.c_str());
            if (field.binary) {
                curl_mime_data(part, reinterpret_cast<const char*>(field.bytes.data()), field.bytes.size());
                // A file name is what makes a server treat the part as an upload, so the field
                // name stands in when none was given.
                curl_mime_filename(part, field.fileName.empty() ? field.name.c_str() : field.fileName.c_str());
                curl_mime_type(part, field.contentType.empty() ? "application/octet-stream"
                                                               : field.contentType.c_str());
            } else {
                curl_mime_data(part, field.text.data(), field.text.size());
            }
        }
        curl_easy_setopt(t.easy, CURLOPT_MIMEPOST, t.mime);
        return {};
    }

    static void Conclude(Transfer& t, CURLcode result) {
        // Must run before the easy handle is released. The status is read for failures too: a
        // transfer that times out halfway through its body can end as Timeout with status 200.
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        t.outcomeStatus = status;
        if (result == CURLE_OK) {
            t.outcome = HttpState::Finished;
            return;
        }
        // Most specific text first: our own cap message, then curl's detailed message, then the
        // generic text for the code.
        t.outcomeError = t.bodyTooLarge ? std::string(kReplyTooLarge)
                         : t.errorBuffer[0]   ? std::string(t.errorBuffer)
                                              : std::string(curl_easy_strerror(result));
        if (result != CURLE_OPERATION_TIMEDOUT) {
            t.outcome = HttpState::Error;
            return;
        }
        // curl reports both limits with one code; no connection yet means the connect
        // limit fired, unless the total limit was the tighter one.
        const auto& options = t.desc.options;
        const long connectMs = ToMilliseconds(options.connectTimeout);
        const long totalMs = ToMilliseconds(options.timeout);
        // With connect 5 s and total 30 s, an unconnected timeout is ConnectTimeout; with connect
        // 30 s and total 5 s it is Timeout. Equal limits count as the connect limit, and a connect
        // limit of 0 never does.
        const bool connectLimitFirst = connectMs > 0 && (totalMs == 0 || connectMs <= totalMs);
        t.outcome = (!t.connected && connectLimitFirst) ? HttpState::ConnectTimeout : HttpState::Timeout;
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    if (CurlReady()) impl_->multi = curl_multi_init();
    if (!impl_->multi) Debug::LogError("[HTTP] curl failed to start; requests will fail");
}

HttpClient::~HttpClient() {
    for (auto& t : impl_->transfers) {
        // Easy handles have to leave the multi handle before it is cleaned up below.
        t->Release(impl_->multi);
        // Callers may hold their handles longer than the client lives, so each unfinished one gets
        // a final state.
        if (!t->request->IsDone()) t->request->state_ = HttpState::Aborted;
    }
    impl_->transfers.clear();
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

HttpRequestPtr HttpClient::Send(HttpRequestDesc desc, Callback done) {
    auto request = std::make_shared<HttpRequest>(HttpRequest::Key{}, desc.method, desc.url);
    // The request line at info level; headers and bodies, even redacted, only at debug level.
    Debug::Log("[HTTP] " + std::string(ToString(desc.method)) + " " + LoggedUrl(desc));
    // The level is checked first so that the description is not built when it would not be shown.
    if (Debug::Level() <= LogLevel::Debug && !desc.options.secretUrl) Debug::LogDebug(DescribeRequest(desc));
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    // The owner and the address for the log are read before desc is moved from.
    transfer->hasOwner = HasOwner(desc.options.owner);
    transfer->desc = std::move(desc);
    transfer->done = std::move(done);
    impl_->transfers.push_back(std::move(transfer));
    return request;
}

HttpRequestPtr HttpClient::Get(std::string url, HttpOptions options, Callback done) {
    HttpRequestDesc desc;
    desc.method = HttpMethod::Get;
    desc.url = std::move(url);
    desc.options = std::move(options);
    return Send(std::move(desc), std::move(done));
}

// An empty form does not produce an empty form post: Setup() then sends an empty body with the
// JSON default type.
HttpRequestPtr HttpClient::PostForm(std::string url, std::vector<HttpFormField> form,
                                    HttpOptions options, Callback done) {
    HttpRequestDesc desc;
    desc.method = HttpMethod::Post;
    desc.url = std::move(url);
    desc.form = std::move(form);
    desc.options = std::move(options);
    return Send(std::move(desc), std::move(done));
}

HttpRequestPtr HttpClient::PostBody(std::string url, std::string body, HttpOptions options,
                                    Callback done) {
    HttpRequestDesc desc;
    desc.method = HttpMethod::Post;
    desc.url = std::move(url);
    desc.body = std::move(body);
    desc.options = std::move(options);
    return Send(std::move(desc), std::move(done));
}

HttpRequestPtr HttpClient::Put(std::string url, std::string body, HttpOptions options, Callback done) {
    HttpRequestDesc desc;
    desc.method = HttpMethod::Put;
    desc.url = std::move(url);
    desc.body = std::move(body);
    desc.options = std::move(options);
    return Send(std::move(desc), std::move(done));
}

void HttpClient::Poll() {
    Impl& impl = *impl_;
    if (impl.polling) return;
    impl.polling = true;
    // Clears the flag on every way out, exceptions included; otherwise one throw would stop all
    // later polls.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{impl.polling};

    auto describe = [](const Transfer& t) {
        return std::string(ToString(t.desc.method)) + " " + LoggedUrl(t.desc);
    };

    // Cancelled requests and requests of owners that are gone: dropped, no callback.
    std::erase_if(impl.transfers, [&](std::unique_ptr<Transfer>& t) {
        const bool cancelled = t->request->State() == HttpState::Aborted;
        if (!cancelled && !t->OwnerGone()) return false;
        // Release needs the multi handle, so it cannot be left to the destructor that runs when
        // the entry is erased.
        t->Release(impl.multi);
        t->request->state_ = HttpState::Aborted;
        Debug::Log("[HTTP] " + describe(*t) + (cancelled ? " cancelled" : " cancelled: owner gone"));
        return true;
    });

    // Ended transfers move out of impl.transfers, so callbacks can queue new requests without
    // invalidating the loop that runs them.
    std::vector<std::unique_ptr<Transfer>> ended;
    auto end = [&](Transfer& t) {
        t.Release(impl.multi);
        auto it = std::find_if(impl.transfers.begin(), impl.transfers.end(),
                               [&](const std::unique_ptr<Transfer>& p) { return p.get() == &t; });
        // Only ownership moves; the Transfer keeps its address, so the reference t stays valid
        // until the ended list goes.
        ended.push_back(std::move(*it));
        impl.transfers.erase(it);
    };

    // Start what was queued since the last step.
    std::vector<Transfer*> unstartable;
    for (auto& t : impl.transfers) {
        if (t->request->State() != HttpState::Queued) continue;
        t->request->state_ = HttpState::Processing;
        if (std::string error = impl.Setup(*t); !error.empty()) {
            t->outcome = HttpState::Error;
            t->outcomeError = std::move(error);
            unstartable.push_back(t.get());
        }
    }
    for (Transfer* t : unstartable) end(*t);

    if (impl.multi) {
        int running = 0;
        // Does whatever can be done without waiting, then returns; transfers attached just above
        // get their first step here.
        curl_multi_perform(impl.multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* privateData = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &privateData);
            auto* t = reinterpret_cast<Transfer*>(privateData);
            if (!t) continue;
            // Copied out because the message is no longer valid once end() has removed the easy
            // handle.
            const CURLcode result = message->data.result;
            Impl::Conclude(*t, result);
            end(*t);
        }
    }

    // Callbacks last: they may send, cancel or poll again without disturbing the loop above.
    for (auto& t : ended) {
        HttpRequest& request = *t->request;
        // Checked again because an earlier callback in this loop may have cancelled this request
        // or destroyed its owner. If A and B end together and A's callback cancels B, B's callback
        // does not run.
        if (request.State() == HttpState::Aborted || t->OwnerGone()) {
            request.state_ = HttpState::Aborted;
            Debug::Log("[HTTP] " + describe(*t) + " cancelled");
            continue;
        }
        request.status_ = t->outcomeStatus;
        request.error_ = t->outcomeError;
        request.state_ = t->outcome;
        if (t->outcome == HttpState::Finished) {
            Debug::Log("[HTTP] " + std::to_string(request.status_) + " " + describe(*t) + " (" +
                       std::to_string(request.body_.size()) + " bytes)");
        } else {
            Debug::LogWarning("[HTTP] " + describe(*t) + " failed: " + std::string(ToString(t->outcome)) +
                              " (" + request.error_ + ")");
        }
        // Without a callback the result is still complete in the request, for callers that check
        // IsDone().
        if (!t->done) continue;
        // An exception is logged and contained here, so the remaining ended requests still get
        // their callbacks.
        try {
            t->done(request);
        } catch (const std::exception& error) {
            Debug::LogError("[HTTP] callback of " + describe(*t) + " threw: " + error.what());
        } catch (...) {
            Debug::LogError("[HTTP] callback of " + describe(*t) + " threw");
        }
    }
}

// Counts by request state rather than list size: a cancelled request stops counting at once,
// although its transfer stays listed until the next Poll().
std::size_t HttpClient::Pending() const {
    return static_cast<std::size_t>(std::count_if(
        impl_->transfers.begin(), impl_->transfers.end(),
        [](const std::unique_ptr<Transfer>& t) { return !t->request->IsDone(); }));
}

void HttpClient::CancelAll() {
    // Changes states only; the list is left alone and the next Poll() frees the handles.
    for (auto& t : impl_->transfers) t->request->Cancel();
}

void WaitForRequest::await_suspend(Routine::Handle h) const {
    // The condition holds its own shared_ptr, so the request outlives the caller's handle while
    // the routine waits. It also becomes true for Aborted, so a routine must check the state after
    // resuming. A null request does not get this far, because await_ready() already returned true.
    Engine::Current().routines().WaitCondition(h.promise().state, h, [r = request] { return r->IsDone(); });
}

bool IsProtectedUrl(std::string_view url) {
    const auto lower = [](std::string_view text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    const std::string scheme = lower(url.substr(0, schemeEnd));
    if (scheme == "https") return true;
    if (scheme != "http") return false;

    std::string_view authority = url.substr(schemeEnd + 3);
    // The authority ends at the first '/', '?' or '#', or at the end of the address.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Drops user information up to the last '@', so "localhost@other" is judged by "other", the
    // host actually contacted.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    std::string_view host;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) return false;
        // An IPv6 address contains colons itself, so the closing bracket marks its end, not the
        // first ':'. "[::1]:8080" gives "[::1]"; without a closing bracket the answer is false.
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    const std::string name = lower(host);
    // Whole names are compared, so "localhost.other" fails, as do an empty host and other loopback
    // spellings such as 127.0.0.2.
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
}

} // namespace engine
