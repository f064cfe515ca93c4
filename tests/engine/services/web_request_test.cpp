#include "engine/services/web_request.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>

#include "engine/services/json_record.hpp"

namespace hc {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// A one-thread HTTP server on 127.0.0.1. The handler returns the raw reply for a request; an empty
// reply keeps the connection open without answering until the server stops.
class LoopbackServer {
  public:
    using Handler = std::function<std::string(const std::string& request)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 8) != 0) {
            throw std::runtime_error("cannot listen on loopback");
        }
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (pipe(stop_) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        const char byte = 0;
        (void)!write(stop_[1], &byte, 1);
        thread_.join();
        close(listen_);
        close(stop_[0]);
        close(stop_[1]);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    // Waits for `fd` to be readable; false when the server is told to stop.
    bool waitReadable(int fd) const {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        while (poll(p, 2, -1) < 0) {
        }
        return !(p[1].revents & POLLIN);
    }

    void serve() {
        while (waitReadable(listen_)) {
            const int conn = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos && waitReadable(conn)) {
                const ssize_t n = read(conn, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const std::string reply = handler_(request);
            if (reply.empty()) {
                waitReadable(stop_[0]);  // hang until the server stops
            } else {
                for (std::size_t sent = 0; sent < reply.size();) {
                    const ssize_t n = send(conn, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<std::size_t>(n);
                }
            }
            close(conn);
        }
    }

    Handler handler_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

std::string httpReply(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

struct GeoReply {
    std::string country;
    std::string ip;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("country", &GeoReply::country), json::field("ip", &GeoReply::ip)};
    }
};

TEST(WebRequest, FetchesTheReplyTextOffTheMainThread) {
    const std::string body = R"({"country": "CN", "ip": "203.0.113.7", "extra": 1})";
    LoopbackServer server([&](const std::string&) { return httpReply(200, "OK", body); });
    WebRequest request(server.url("/getIp"));
    EXPECT_EQ(request.text(), "");  // nothing to read before it is done
    ASSERT_TRUE(request.waitFor(20s));
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.text(), body);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_THAT(server.requests()[0], ::testing::StartsWith("GET /getIp HTTP/1.1\r\n"));

    GeoReply geo;
    ASSERT_TRUE(json::readRecord(request.text(), geo));
    EXPECT_EQ(geo.country, "CN");
    EXPECT_EQ(geo.ip, "203.0.113.7");
}

TEST(WebRequest, FailuresGiveAnErrorText) {
    LoopbackServer notFound([](const std::string&) { return httpReply(404, "Not Found", "{\"error\": 1}"); });
    LoopbackServer big([](const std::string&) { return httpReply(200, "OK", std::string(5000, 'x')); });
    LoopbackServer silent([](const std::string&) { return std::string(); });
    LoopbackServer garbage([](const std::string&) { return std::string("this is not HTTP at all\r\n\r\n"); });

    // A port nobody listens on: bind one, note it, let it go.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/getIp";
    close(s);

    WebRequestOptions small;
    small.maxReplyBytes = 1000;
    WebRequestOptions quick;
    quick.totalTimeout = 300ms;
    struct Case {
        std::string name;
        std::string url;
        WebRequestOptions options;
        const char* error;
        long status;
        std::string text;
    };
    const Case cases[] = {
        {"refused", refusedUrl, {}, "connect", 0, ""},
        {"http status", notFound.url("/x"), {}, "HTTP status 404", 404, "{\"error\": 1}"},
        {"too large", big.url("/x"), small, "larger than 1000 bytes", 0, ""},
        {"no answer", silent.url("/x"), quick, "Timeout", 0, ""},
        {"not http", garbage.url("/x"), {}, "", 0, ""},
        {"other scheme", "file:///etc/hostname", {}, "", 0, ""},
        {"not an address", "::nonsense::", {}, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebRequest request(c.url, c.options);
        ASSERT_TRUE(request.waitFor(20s));
        EXPECT_FALSE(request.error().empty());
        EXPECT_THAT(request.error(), HasSubstr(c.error));
        EXPECT_EQ(request.status(), c.status);
        EXPECT_EQ(request.text(), c.text);
    }
}

TEST(WebRequest, DroppingAPendingRequestCancelsIt) {
    LoopbackServer silent([](const std::string&) { return std::string(); });
    WebRequestOptions patient;
    patient.totalTimeout = 120s;
    const auto start = std::chrono::steady_clock::now();
    {
        WebRequest request(silent.url("/slow"), patient);
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(request.isDone());
    }
    // Cancelled, not left to run into its two-minute timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
}  // namespace hc
