#pragma once
// Generational handles: references that read as null once their object is destroyed.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hc {

class Object;

// Every engine object (scene object or component) owns one slot here.
class HandleTable {
  public:
    struct Id {
        uint32_t index = 0;
        uint32_t gen = 0;  // 0 never names a live slot
    };
    static Id acquire(Object* obj);
    static void release(Id id);
    static Object* lookup(Id id) {
        if (id.gen == 0 || id.index >= size_ || data_[id.index].gen != id.gen) return nullptr;
        return data_[id.index].obj;
    }
    static size_t liveCount();  // objects that have been handed out as a handle and still live

  private:
    struct Slot {
        Object* obj = nullptr;
        uint32_t gen = 1;
    };
    static std::vector<Slot>& slots() {
        static std::vector<Slot> s(1);  // slot 0 stays unused so a zeroed id is always null
        return s;
    }
    // The slots as `lookup` reads them, kept by `acquire` whenever the table grows: every
    // handle read goes through here, and a plain pointer needs no guard of a function's
    // static on each read. Zero until the first slot is taken (then every lookup is null).
    static inline Slot* data_ = nullptr;
    static inline size_t size_ = 0;
    static std::vector<uint32_t>& freeList();
};

// Base of everything a handle can name. The slot is taken when the first handle is made, not at
// construction: the scene loader builds throwaway components on its worker thread, and those must
// never touch the table the main thread reads.
class Object {
  public:
    Object() = default;
    virtual ~Object() {
        if (id_.gen != 0) HandleTable::release(id_);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    HandleTable::Id handleId() const {
        if (id_.gen == 0) id_ = HandleTable::acquire(const_cast<Object*>(this));
        return id_;
    }

  private:
    mutable HandleTable::Id id_{};
};

// A typed handle. T is an Object subtype; the slot's generation guarantees the type.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit like a pointer
        if (p) id_ = static_cast<const Object*>(p)->handleId();
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : id_(o.rawId()) {}

    T* get() const { return static_cast<T*>(HandleTable::lookup(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_.index == o.id_.index && id_.gen == o.id_.gen; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    HandleTable::Id rawId() const { return id_; }
    void reset() { id_ = {}; }

  private:
    HandleTable::Id id_{};
};

}  // namespace hc
