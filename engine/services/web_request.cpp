/*
 * Runs one HTTP(S) GET per WebRequest on a worker thread, through a libcurl that is opened at run
 * time and called through a table of function pointers. The constructor creates the multi handle
 * and starts the thread; run() drives the transfer, lets collect() append the body to the reply
 * text, then settles the error and status. The worker owns the text, error and status until it
 * stores the done flag, and the accessors give empty values before that. The destructor raises the
 * cancel flag, wakes the worker, joins it and only then frees the multi handle.
 */
#include "engine/services/web_request.hpp"

#include "engine/core/shared_library.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <mutex>

namespace hc {
namespace {

const std::string kEmpty;

// The web library is opened when the first request is made: it pulls in some twenty others (TLS,
// Kerberos, LDAP, SSH...), about 5 MB resident, which a run that never goes online has no use for.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    std::string error;  // why it could not be opened
};

// The static local makes the first caller do the loading once, even with several threads.
// WebRequest's constructor calls this before it starts its worker, so curl_global_init has already
// run by the time a transfer begins.
const Curl& curl() {
    static const Curl api = [] {
        Curl c;
        SharedLibrary lib("libcurl.so.4");
        // The chain stops at the first symbol that cannot be bound and leaves the later pointers
        // null, so nothing may be called through the table unless all of them were found.
        const bool all =
            lib.bind(c.global_init, "curl_global_init") && lib.bind(c.multi_init, "curl_multi_init") &&
            lib.bind(c.multi_wakeup, "curl_multi_wakeup") &&
            lib.bind(c.multi_cleanup, "curl_multi_cleanup") &&
            lib.bind(c.multi_add_handle, "curl_multi_add_handle") &&
            lib.bind(c.multi_remove_handle, "curl_multi_remove_handle") &&
            lib.bind(c.multi_perform, "curl_multi_perform") && lib.bind(c.multi_poll, "curl_multi_poll") &&
            lib.bind(c.multi_info_read, "curl_multi_info_read") && lib.bind(c.easy_init, "curl_easy_init") &&
            lib.bind(c.easy_setopt, "curl_easy_setopt") && lib.bind(c.easy_getinfo, "curl_easy_getinfo") &&
            lib.bind(c.easy_strerror, "curl_easy_strerror") && lib.bind(c.easy_cleanup, "curl_easy_cleanup");
        c.error = lib.error();
        if (all) c.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return api;
}

struct Sink {
    std::string* text;
    std::size_t limit;
    bool overflow = false;
};

// libcurl takes a return value other than the byte count as a write error and ends the transfer.
// The overflow flag lets run() tell this case from a real write error. A reply of exactly the
// limit passes: with a limit of 100 and 90 bytes held, a chunk of 10 is kept and one of 11 is
// refused whole.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t n = size * count;
    if (sink->text->size() + n > sink->limit) {
        sink->overflow = true;
        return 0;  // aborts the transfer
    }
    sink->text->append(data, n);
    return n;
}

}  // namespace

WebRequest::WebRequest(std::string url, WebRequestOptions options) : url_(std::move(url)), options_(options) {
    // Made here rather than in the worker, so the destructor can read the pointer without a race.
    // It stays null when the library did not load, and run() then reports the reason.
    if (curl().error.empty()) multi_ = curl().multi_init();
    worker_ = std::thread([this] { run(); });
}

WebRequest::~WebRequest() {
    cancel_.store(true, std::memory_order_release);
    // The flag is set before the wakeup, so a worker roused from multi_poll sees it on its next
    // pass. curl_multi_wakeup is the one multi call that may come from another thread.
    if (multi_) curl().multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl().multi_cleanup(static_cast<CURLM*>(multi_));
}

const std::string& WebRequest::text() const {
    // Until the release store in run() is seen, the worker may still be appending to the string,
    // so callers get a constant empty one instead.
    return isDone() ? text_ : kEmpty;
}
const std::string& WebRequest::error() const {
    return isDone() ? error_ : kEmpty;
}

bool WebRequest::waitFor(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!isDone()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void WebRequest::run() {
    const Curl& c = curl();
    auto* multi = static_cast<CURLM*>(multi_);
    CURL* easy = multi ? c.easy_init() : nullptr;
    if (!easy) {
        error_ = c.error.empty() ? "cannot start a web request" : "cannot start a web request: " + c.error;
        done_.store(true, std::memory_order_release);
        return;
    }
    char detail[CURL_ERROR_SIZE] = {};
    Sink sink{&text_, options_.maxReplyBytes};
    const bool https = url_.rfind("https://", 0) == 0;
    c.easy_setopt(easy, CURLOPT_URL, url_.c_str());
    c.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    c.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    c.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    c.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    c.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    c.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    c.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
    // Keeps libcurl from using signals for its timeouts, which do not suit a process with several
    // threads.
    c.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    c.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    c.easy_setopt(easy, CURLOPT_USERAGENT, "housecat");
    c.easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    c.easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // The handle keeps pointers to this buffer and to sink, both on the stack, so it must be
    // cleaned up before run() returns.
    c.easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
    c.multi_add_handle(multi, easy);

    int running = 1;
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    while (running) {
        if (cancel_.load(std::memory_order_acquire)) {
            cancelled = true;
            break;
        }
        if (c.multi_perform(multi, &running) != CURLM_OK) break;
        // Sleeps until there is socket activity, a wakeup or one second has passed. Skipped once
        // nothing is running, so a finished transfer is not held up.
        if (running) c.multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    bool finished = false;
    while (CURLMsg* msg = c.multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
            result = msg->data.result;
            finished = true;
        }
    }

    // The order matters: an overflow also shows up as a write error in the result, so it is tested
    // first to give the clearer message.
    if (cancelled) {
        error_ = "cancelled";
    } else if (sink.overflow) {
        error_ = fmt::format("reply is larger than {} bytes", options_.maxReplyBytes);
    } else if (!finished) {
        error_ = "the transfer stopped unexpectedly";
    } else if (result != CURLE_OK) {
        error_ = c.easy_strerror(result);
        if (detail[0] && error_ != detail) error_ += std::string(": ") + detail;
    } else {
        c.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
        if (status_ >= 400) error_ = fmt::format("HTTP status {}", status_);
    }
    // A partial body is no reply; an HTTP error page is kept for diagnostics.
    if (!error_.empty() && status_ < 400) text_.clear();
    c.multi_remove_handle(multi, easy);
    c.easy_cleanup(easy);
    // Must come last: the release store publishes text, error and status to whichever thread sees
    // isDone() return true.
    done_.store(true, std::memory_order_release);
}

}  // namespace hc
