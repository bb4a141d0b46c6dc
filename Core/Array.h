/*
 * Holds element pointers in one heap buffer that grows in steps, and range-checks every index
 * access by throwing RangeError. Size and capacity are kept apart. Shrinking only lowers the size,
 * and growing within capacity reuses the same buffer.
 */
#ifndef TESKEL_CORE_ARRAY_H
#define TESKEL_CORE_ARRAY_H

#include <cstring>
#include <stdexcept>

namespace Teskel {

// Growable array of element pointers; owns the pointer buffer only. Access
// outside 0 .. size-1 throws instead of reading past the buffer. RangeError,
// built from the message text, is the exception raised on range errors.
template <class T, class RangeError = std::out_of_range>
class Array {
public:
    Array() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
    ~Array() { delete[] m_pData; }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    int GetSize() const { return m_nSize; }
    int GetUpperBound() const { return m_nSize - 1; }

    T* GetAt(int i) const {
        if (i < 0 || i >= m_nSize) throw RangeError("invalid index");
        return m_pData[i];
    }
    T* operator[](int i) const { return GetAt(i); }
    void SetAt(int i, T* t) {
        if (i < 0 || i >= m_nSize) throw RangeError("invalid index");
        m_pData[i] = t;
    }

    // grow == -1 keeps the stored step; a stored step of 0 picks the step
    // from the current size (4 .. 1024).
    void SetSize(int n, int grow = -1) {
        if (n < 0) throw RangeError("size must be >=0");
        if (grow != -1) m_nGrowBy = grow;
        if (n == 0) {
            delete[] m_pData;
            m_pData = nullptr;
            m_nSize = m_nMaxSize = 0;
            return;
        }
        // The first allocation is exactly n slots with no spare capacity, so the next growth past
        // it takes the step path below.
        if (!m_pData) {
            m_pData = new T*[n];
            clearSlots(0, n);
            m_nSize = m_nMaxSize = n;
            return;
        }
        // When growing within capacity, the slots between the old size and n are nulled here. An
        // earlier shrink left stale pointers in them, and a reallocation leaves the spare tail
        // unset.
        if (n <= m_nMaxSize) {
            if (n > m_nSize) clearSlots(m_nSize, n);
            m_nSize = n;
            return;
        }
        // The automatic step is one eighth of the size, clamped to 4..1024. For example, size 40
        // at capacity 40 growing to 41 gives step 5 and capacity 45. A jump to 100 takes capacity
        // 100 directly.
        long long step = m_nGrowBy;
        if (step == 0) {
            step = m_nSize / 8;
            if (step < 4) step = 4;
            if (step > 1024) step = 1024;
        }
        long long cap = (long long)m_nMaxSize + step;
        if (cap < n) cap = n;
        // The capacity must fit in int. Otherwise this throws before allocating and leaves the
        // array unchanged.
        if (cap < m_nMaxSize || cap > 0x7fffffffLL) throw RangeError("array extend exception");
        T** p = new T*[cap];
        if (m_nSize > 0) std::memcpy(p, m_pData, sizeof(T*) * m_nSize);
        for (int i = m_nSize; i < n; ++i) p[i] = nullptr;
        delete[] m_pData;
        m_pData = p;
        m_nSize = n;
        m_nMaxSize = (int)cap;
    }

    void SetAtGrow(int i, T* t) {
        if (i < 0) throw RangeError("invalid index==>index must be >=0");
        // Growing through SetSize keeps the stored step, and the new slots up to i come back null.
        if (i >= m_nSize) SetSize(i + 1, -1);
        m_pData[i] = t;
    }

    int Add(T* t) {
        int i = m_nSize;
        SetAtGrow(i, t);
        return i;
    }

    void RemoveAll() { SetSize(0, -1); }
    T** GetData() { return m_pData; }
    bool Has(T* t) const { return IndexFrom(t) >= 0; }
    int IndexFrom(T* t) const {
        for (int i = 0; i < m_nSize; ++i)
            if (m_pData[i] == t) return i;
        return -1;
    }

    T** m_pData;
    int m_nSize;
    int m_nMaxSize;
    int m_nGrowBy;

private:
    void clearSlots(int from, int to) {
        for (int i = from; i < to; ++i) m_pData[i] = nullptr;
    }
};

}  // namespace Teskel

#endif
