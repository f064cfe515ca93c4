#pragma once
// Waiting routines as C++20 coroutines. A routine belongs to a component; it runs until
// its first wait when started and resumes from the frame loop.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace hc {

class AsyncOperation;

struct CoroutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct WaitState {
    enum Kind { Ready, Seconds, UnscaledSeconds, NextFrame, Operation, Routine } kind = Ready;
    double until = 0;  // for the timed waits
    std::shared_ptr<AsyncOperation> op;
    uint64_t routine = 0;  // a child routine this one waits for
};

class Task {
  public:
    struct promise_type {
        WaitState wait;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // co_await a child routine: it is started by the owner's scheduler and the parent
    // resumes once it has finished.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

  private:
    Handle h_{};
};

namespace detail {
// The scheduler hook the child awaiter uses; implemented by the engine.
uint64_t startChildRoutine(Task::Handle parent, Task child);
}  // namespace detail

struct Task::ChildAwaiter {
    Task child;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle parent) {
        parent.promise().wait.kind = WaitState::Routine;
        parent.promise().wait.routine = detail::startChildRoutine(parent, std::move(child));
    }
    void await_resume() const noexcept {}
};
inline Task::ChildAwaiter Task::operator co_await() && {
    return ChildAwaiter{std::move(*this)};
}

// co_await waitSeconds(s): scaled time, stands still while the time scale is 0.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const { h.promise().wait.kind = WaitState::NextFrame; }
    void await_resume() const noexcept {}
};
// co_await WaitOperation{op}: until a background load (or other operation) is done.
// Awaiters holding anything with a destructor need a constructor: GCC 12 destroys the members
// of an aggregate-initialised temporary in a co_await expression twice.
struct WaitOperation {
    explicit WaitOperation(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
    std::shared_ptr<AsyncOperation> op;
    bool await_ready() const noexcept;
    void await_suspend(Task::Handle h) const {
        h.promise().wait.kind = WaitState::Operation;
        h.promise().wait.op = op;
    }
    void await_resume() const noexcept {}
};

}  // namespace hc
