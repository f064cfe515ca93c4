#include "engine/services/web_request.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <mutex>

namespace hc {
namespace {

const std::string kEmpty;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    std::string* text;
    std::size_t limit;
    bool overflow = false;
};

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
    globalInit();
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

WebRequest::~WebRequest() {
    cancel_.store(true, std::memory_order_release);
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

const std::string& WebRequest::text() const {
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
    auto* multi = static_cast<CURLM*>(multi_);
    CURL* easy = multi ? curl_easy_init() : nullptr;
    if (!easy) {
        error_ = "cannot start a web request";
        done_.store(true, std::memory_order_release);
        return;
    }
    char detail[CURL_ERROR_SIZE] = {};
    Sink sink{&text_, options_.maxReplyBytes};
    const bool https = url_.rfind("https://", 0) == 0;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "housecat");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, detail);
    curl_multi_add_handle(multi, easy);

    int running = 1;
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    while (running) {
        if (cancel_.load(std::memory_order_acquire)) {
            cancelled = true;
            break;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        if (running) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    int queued = 0;
    bool finished = false;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
            result = msg->data.result;
            finished = true;
        }
    }

    if (cancelled) {
        error_ = "cancelled";
    } else if (sink.overflow) {
        error_ = fmt::format("reply is larger than {} bytes", options_.maxReplyBytes);
    } else if (!finished) {
        error_ = "the transfer stopped unexpectedly";
    } else if (result != CURLE_OK) {
        error_ = curl_easy_strerror(result);
        if (detail[0] && error_ != detail) error_ += std::string(": ") + detail;
    } else {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status_);
        if (status_ >= 400) error_ = fmt::format("HTTP status {}", status_);
    }
    // A partial body is no reply; an HTTP error page is kept for diagnostics.
    if (!error_.empty() && status_ < 400) text_.clear();
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    done_.store(true, std::memory_order_release);
}

}  // namespace hc
