#pragma once
// Child processes and one-shot signals between them, for the tests where several processes share a
// profile. Fork before this process opens the file: a child must not inherit a live SQLite connection.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace hc::testing {

// A one-shot signal: raise() in one process, await() in another. Every process that awaits sees it.
class Signal {
  public:
    Signal() {
        if (pipe(fds_) != 0) std::abort();
    }
    ~Signal() {
        closeEnd(0);
        closeEnd(1);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    // The byte is never read, so it wakes every process that awaits, now or later.
    void raise() {
        const char b = 1;
        if (write(fds_[1], &b, 1) != 1) std::abort();
    }
    // False when the signal did not come within `timeoutMs`.
    bool await(int timeoutMs = 20000) {
        pollfd p{fds_[0], POLLIN, 0};
        return poll(&p, 1, timeoutMs) == 1;
    }

  private:
    void closeEnd(int i) {
        if (fds_[i] >= 0) close(fds_[i]);
        fds_[i] = -1;
    }
    int fds_[2] = {-1, -1};
};

// Runs `body` in a forked process; its result is the exit code. A child that hangs is ended by an
// alarm, so a test that would block forever fails instead.
class Child {
  public:
    explicit Child(const std::function<int()>& body, unsigned watchdogSeconds = 60) {
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            alarm(watchdogSeconds);
            int rc = 1;
            try {
                rc = body();
            } catch (...) {
                rc = 3;
            }
            std::fflush(nullptr);
            std::_Exit(rc);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The exit code, or 128 + the signal that ended it.
    int wait() {
        if (pid_ <= 0) return status_;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return status_;
    }
    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int status_ = -1;
};

inline int childFails(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "child check failed: %s %s\n", what, detail.c_str());
    return 1;
}

}  // namespace hc::testing
