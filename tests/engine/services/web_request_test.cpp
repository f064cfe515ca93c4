/*
 * Runs WebRequest against loopback servers in the same process, so the replies are under the
 * test's control. Each server is given a handler that turns the request text into the raw reply. A
 * test builds a request from a server's URL, blocks in waitFor and only then reads error, status
 * and text. Covered are a good reply that is parsed into a record, a table of failures, and the
 * destruction of a request that is still pending.
 */
#include "engine/services/web_request.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "engine/services/json_record.hpp"
#include "tests/engine/services/loopback_server.hpp"

namespace hc {
namespace {

using test::httpReply;
using test::LoopbackServer;

using ::testing::HasSubstr;
using namespace std::chrono_literals;

struct GeoReply {
    std::string country;
    std::string ip;
    static constexpr auto jsonFields() {
        return std::tuple{json::field("country", &GeoReply::country), json::field("ip", &GeoReply::ip)};
    }
};

TEST(WebRequest, FetchesTheReplyTextOffTheMainThread) {
    const std::string body = R"({"country": "CN", "ip": "203.0.113.7", "extra": 1})";
    // The server holds its reply until the test has looked at the request still on its way.
    std::promise<void> release;
    // A shared future can be waited on repeatedly, so the handler would still work if it were
    // called more than once.
    std::shared_future<void> released = release.get_future().share();
    LoopbackServer server([&](const std::string&) {
        released.wait();
        return httpReply(200, "OK", body);
    });
    WebRequest request(server.url("/getIp"));
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.text(), "");  // nothing to read before it is done
    // The checks above are EXPECT and not ASSERT, because a return before this line would leave
    // the handler waiting for good.
    release.set_value();
    ASSERT_TRUE(request.waitFor(20s));
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.status(), 200);
    EXPECT_EQ(request.text(), body);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_THAT(server.requests()[0], ::testing::StartsWith("GET /getIp HTTP/1.1\r\n"));

    // The body also holds an "extra" key that GeoReply does not list, and the read is expected to
    // succeed regardless.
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
    // The port stays zero, which asks the kernel to pick a free one; getsockname then reads back
    // which it chose.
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
        // Looked for as a substring, so the rest of the message is free to vary.
        const char* error;
        // A 404 counts as a failure yet keeps its status and body, while the other cases expect
        // status 0, even the oversized reply that the server sent with a 200.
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
        // Gives the transfer time to get under way, so that the destructor at the end of this
        // block has something to cancel.
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(request.isDone());
    }
    // Cancelled, not left to run into its two-minute timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
}  // namespace hc
