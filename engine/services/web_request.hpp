#pragma once
// An HTTP(S) GET that runs on its own worker thread. The main thread polls isDone() (a coroutine awaits
// it frame by frame); nothing calls back into game code from the worker.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace hc {

struct WebRequestOptions {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{30000};
    // Longer replies are cut off and reported as an error.
    std::size_t maxReplyBytes = 4u << 20;
};

class WebRequest {
  public:
    // Starts the request at once. Only http and https are fetched; https certificates and host names
    // are always verified, and redirects from https stay on https.
    explicit WebRequest(std::string url, WebRequestOptions options = {});
    // Cancels a transfer still running and waits for the worker, which stops promptly.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // The reply body once done ("" before). An HTTP error status keeps its body here too.
    const std::string& text() const;
    // Empty on success; otherwise why the request failed (refused, timed out, certificate, HTTP status).
    const std::string& error() const;
    // HTTP status once done; 0 when no reply arrived.
    long status() const { return isDone() ? status_ : 0; }

    // Blocks up to `timeout` for completion; for tools and tests, never the game loop.
    bool waitFor(std::chrono::milliseconds timeout) const;

  private:
    void run();

    std::string url_;
    WebRequestOptions options_;
    void* multi_ = nullptr;  // the worker's CURLM, woken to cancel
    std::atomic<bool> cancel_{false};
    std::atomic<bool> done_{false};
    std::string text_;
    std::string error_;
    long status_ = 0;
    std::thread worker_;
};

}  // namespace hc
