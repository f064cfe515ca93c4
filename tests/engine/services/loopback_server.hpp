/*
 * Runs a small HTTP server on its own thread so that tests can exercise real sockets. The
 * constructor listens and starts the thread, which reads a request, records it, asks the handler
 * for a raw reply, sends it and closes the connection. A pipe carries the stop signal: waits for
 * sockets watch it too, so the destructor can end an idle server or a connection held open on
 * purpose.
 */
#pragma once
// A one-thread HTTP test server on 127.0.0.1 for the web request and its callers' tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hc::test {

// The server answers one connection at a time. The handler returns the raw reply for a request; an empty
// reply keeps the connection open without answering until the server stops.
class LoopbackServer {
  public:
    using Handler = std::function<std::string(const std::string& request)>;

    // The zeroed address has port 0, which makes the system pick a free port; getsockname() then
    // reads it back for url(). Listening starts before the constructor returns, so a client that
    // connects at once waits in the queue even if the thread is not yet running. The handler is
    // called on the server thread.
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
    // The byte is not read back out of the pipe, so the pipe stays readable and each later wait
    // ends too. Joining comes before closing because the thread still uses these descriptors.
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
    // Returns a copy made under the lock, since the server thread may be appending.
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    // Waits for `fd` to be readable; false when the server is told to stop.
    bool waitReadable(int fd) const {
        pollfd p[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // Waits without a time limit and starts again when a signal interrupts it.
        while (poll(p, 2, -1) < 0) {
        }
        // The stop signal wins even when fd is readable as well.
        return !(p[1].revents & POLLIN);
    }

    void serve() {
        while (waitReadable(listen_)) {
            const int conn = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0) continue;
            std::string request;
            char buf[4096];
            // Stops at the blank line that ends the headers. A body is recorded only as far as it
            // arrived in the same reads.
            while (request.find("\r\n\r\n") == std::string::npos && waitReadable(conn)) {
                const ssize_t n = read(conn, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<std::size_t>(n));
            }
            {
                // Recorded before the handler runs, so a client that has its reply finds its
                // request in requests(). The lock ends with this block, which lets the handler
                // call requests() without deadlock.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const std::string reply = handler_(request);
            if (reply.empty()) {
                waitReadable(stop_[0]);  // hang until the server stops
            } else {
                for (std::size_t sent = 0; sent < reply.size();) {
                    // send() may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a
                    // client that hung up into an error here instead of a SIGPIPE that would end
                    // the test process.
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

// Content-Length counts the bytes of body, and Connection: close matches the server, which closes
// after one reply.
inline std::string httpReply(int status, const std::string& reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: application/json\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

}  // namespace hc::test
