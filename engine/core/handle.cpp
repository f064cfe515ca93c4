/*
 * Hands out and recycles handle slots; releasing one raises its generation, so ids still held
 * elsewhere stop matching before the slot is reused.
 */
#include "engine/core/handle.hpp"

namespace hc {

std::vector<uint32_t>& HandleTable::freeList() {
    static std::vector<uint32_t> f;
    return f;
}

HandleTable::Id HandleTable::acquire(Object* obj) {
    auto& s = slots();
    auto& f = freeList();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
        // Growth may move the slots, so the pointer lookup reads is refreshed here.
        data_ = s.data();
        size_ = s.size();
    }
    s[index].obj = obj;
    return {index, s[index].gen};
}

void HandleTable::release(Id id) {
    auto& s = slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].gen != id.gen) return;
    s[id.index].obj = nullptr;
    // On wraparound 0 is skipped, since it marks a null id.
    if (++s[id.index].gen == 0) s[id.index].gen = 1;
    freeList().push_back(id.index);
}

size_t HandleTable::liveCount() {
    size_t n = 0;
    for (auto& sl : slots())
        if (sl.obj) ++n;
    return n;
}

}  // namespace hc
