#ifndef TESKEL_CORE_FLATINDEX_H
#define TESKEL_CORE_FLATINDEX_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Teskel {

// Open-addressing hash index from 64-bit keys to pointers, for bulk builds
// (readers) where millions of lookups must stay cheap. No removal.
template <class T>
class FlatIndex {
public:
    FlatIndex() { m_slots.resize(1024); }

    T* find(uint64_t key) const {
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = m_slots[i];
            if (!s.value) return nullptr;
            if (s.key == key) return s.value;
        }
    }

    // Adds key -> value; false (and no change) when key is present.
    bool insert(uint64_t key, T* value) {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash(key) & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (!s.value) {
                s.key = key;
                s.value = value;
                ++m_count;
                return true;
            }
            if (s.key == key) return false;
        }
    }

    std::size_t size() const { return m_count; }

private:
    struct Slot {
        uint64_t key = 0;
        T* value = nullptr;
    };

    static std::size_t hash(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return (size_t)k;
    }

    void grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.resize(old.size() * 2);
        m_count = 0;
        for (const Slot& s : old)
            if (s.value) insert(s.key, s.value);
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

}  // namespace Teskel

#endif
