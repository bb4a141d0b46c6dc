/*
 * Tests the list, ring list, priority queue and array containers, including the messages of the
 * exceptions they throw. errorOf runs a callable and returns the what() text of any
 * std::exception, or "<no throw>"; the walk helpers collect elements in iteration order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Core/Array.h"
#include "Core/DList.h"
#include "Core/Elements.h"
#include "Core/PriorityQueue.h"
#include "Core/SList.h"

using namespace Teskel;

namespace {

template <class F>
std::string errorOf(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no throw>";
}

template <class T>
std::vector<T*> walk(DList<T>& l) {
    std::vector<T*> out;
    for (DListIterator<T> it(l); !it.end(); ++it) out.push_back(*it);
    return out;
}

template <class T>
std::vector<T*> walk(List<T>& l) {
    std::vector<T*> out;
    for (ListIterator<T> it(l); !it.end(); ++it) out.push_back(*it);
    return out;
}

}  // namespace

TEST(List, InsertDeleteAndErrors) {
    int a, b, c, x;
    List<int> l;
    EXPECT_EQ(l.first(), nullptr);
    l.Append(&a);
    l.Append(&b);
    // A null position appends at the end.
    l.InsertBefore(nullptr, &c);
    EXPECT_EQ(walk(l), (std::vector<int*>{&a, &b, &c}));
    l.InsertBefore(&a, &x);
    EXPECT_EQ(l.first(), &x);
    l.InsertAfter(&c, &a);  // a held twice now
    EXPECT_EQ(walk(l), (std::vector<int*>{&x, &a, &b, &c, &a}));
    // Delete removes the first occurrence and reports whether one was found.
    EXPECT_TRUE(l.Delete(&a));
    EXPECT_EQ(walk(l), (std::vector<int*>{&x, &b, &c, &a}));
    l.Delete(&a);
    // After the tail node was deleted, the append still lands at the end.
    l.Append(&b);  // the tail moved when the last node went
    EXPECT_EQ(walk(l), (std::vector<int*>{&x, &b, &c, &b}));
    EXPECT_EQ(l.m_size, 4);
    int absent;
    EXPECT_FALSE(l.Delete(&absent));
    EXPECT_EQ(errorOf([&] { l.InsertAfter(&absent, &a); }), "specified data is not in list");
    EXPECT_EQ(errorOf([&] { l.InsertBefore(&absent, &a); }), "specified data is not in list");
    // Failed inserts throw and leave the size unchanged.
    EXPECT_EQ(l.m_size, 4);
}

TEST(DList, RingInsertRemoveAndErrors) {
    int a, b, c, x;
    DList<int> l;
    DListIterator<int> empty(l);
    EXPECT_TRUE(empty.end());
    EXPECT_EQ(errorOf([&] { ++empty; }), "List is empty");
    EXPECT_EQ(errorOf([&] { l.Insert(&a, &x); }), "can't get specified node");

    l.Append(&a);
    // A single node links to itself both ways.
    EXPECT_EQ(l.m_head->m_next, l.m_head);
    EXPECT_EQ(l.m_head->m_prev, l.m_head);
    l.Append(&b);
    l.Append(&c);
    // Insert places the new element right after the given one.
    l.Insert(&a, &x);
    EXPECT_EQ(walk(l), (std::vector<int*>{&a, &x, &b, &c}));
    // Inserting an element already in the ring throws.
    EXPECT_EQ(errorOf([&] { l.Insert(&b, &x); }), "duplicate node");
    int absent;
    EXPECT_EQ(errorOf([&] { l.Insert(&absent, &x); }), "can't get specified node");
    EXPECT_EQ(l.Size(), 4);
    l.remove(l.m_head);
    EXPECT_EQ(walk(l), (std::vector<int*>{&x, &b, &c}));
    // Inserting before the head makes the new element the head.
    l.insertBefore(&x, &a);
    EXPECT_EQ(walk(l), (std::vector<int*>{&a, &x, &b, &c}));
    // reverse returns a new list that the caller deletes.
    DList<int>* r = l.reverse();
    EXPECT_EQ(walk(*r), (std::vector<int*>{&c, &b, &x, &a}));
    delete r;
    while (!l.empty()) l.remove(l.m_head);
    // Emptying the ring also empties its search tree.
    EXPECT_EQ(l.m_tree.Root(), nullptr);
}

TEST(PQueue, OrderDuplicatesAndIdTieBreak) {
    Vertex a, b;
    a.m_id = 2;
    b.m_id = 1;
    PQueue<double, Vertex> q;
    EXPECT_EQ(q.top(), nullptr);
    q.pop();
    q.insert(1.0, &a);
    // The same key and element pair is stored once; the same element under another key is a
    // separate entry.
    q.insert(1.0, &a);
    EXPECT_EQ(q.size(), 1);
    q.insert(2.0, &a);
    EXPECT_EQ(q.top(), &a);
    q.pop();
    EXPECT_EQ(q.top(), &a);
    q.pop();
    EXPECT_TRUE(q.empty());
    // Equal keys come out by element id, whatever their addresses.
    q.insert(3.0, &a);
    q.insert(3.0, &b);
    q.insert(0.5, &a);
    std::vector<int> order;
    while (!q.empty()) {
        order.push_back(q.top()->m_id);
        q.pop();
    }
    // Equal keys are ordered by m_id rather than address, so the result is 2, 1, 2 on every run.
    EXPECT_EQ(order, (std::vector<int>{2, 1, 2}));
}

TEST(Array, GrowthAndRangeChecks) {
    Array<int> arr;
    int x;
    std::vector<int> caps;
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(arr.Add(&x), i);
        if (caps.empty() || caps.back() != arr.m_nMaxSize) caps.push_back(arr.m_nMaxSize);
    }
    // After the first slot, capacity grows four slots at a time: 1, 5, 9, 13, 17, and 81 after 81
    // adds.
    EXPECT_EQ(caps, (std::vector<int>{1, 5, 9, 13, 17}));
    for (int i = 17; i < 81; ++i) arr.Add(&x);
    EXPECT_EQ(arr.m_nMaxSize, 81);
    EXPECT_EQ(errorOf([&] { arr.GetAt(-1); }), "invalid index");
    EXPECT_EQ(errorOf([&] { arr[arr.GetSize()]; }), "invalid index");
    EXPECT_EQ(errorOf([&] { arr.SetSize(-1); }), "size must be >=0");
    EXPECT_EQ(errorOf([&] { arr.SetAtGrow(-1, &x); }), "invalid index==>index must be >=0");

    Array<int> b;
    // Growing to index 5 makes the size 6 and fills the skipped slots with null.
    b.SetAtGrow(5, &x);
    EXPECT_EQ(b.GetSize(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[i], nullptr);
    b.SetSize(10);
    for (int i = 0; i < 10; ++i) b.SetAt(i, &x);
    // Shrinking then growing drops values: slots 3 to 5 come back null while slot 2 keeps its
    // value.
    b.SetSize(3);
    b.SetSize(6);
    for (int i = 3; i < 6; ++i) EXPECT_EQ(b[i], nullptr);
    EXPECT_EQ(b[2], &x);
}
