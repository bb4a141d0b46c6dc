/*
 * Tests AVL::Tree on inserts, removes, lookups and duplicate keys. checkBalanced verifies the
 * balance and stored height of every node, and walk collects the in-order sequence through
 * TreeIterator. Items compare by k alone, while Vertex and Edge are stored to check their own
 * orderings. The last test wires nodes by hand to give the iterator a deep chain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "Core/Elements.h"
#include "Core/avltree.h"

using Teskel::Vertex;

namespace {

struct Item {
    int k;
    bool operator==(const Item& o) const { return k == o.k; }
    bool operator<(const Item& o) const { return k < o.k; }
};

// Every node balanced and its height consistent; returns the height.
template <class T>
int checkBalanced(AVL::Node<T>* n) {
    // An empty subtree has height 0, so a leaf must store height 1.
    if (!n) return 0;
    int l = checkBalanced(n->left), r = checkBalanced(n->right);
    EXPECT_LE(std::abs(l - r), 1);
    EXPECT_EQ(n->height, 1 + std::max(l, r));
    return n->height;
}

template <class T>
std::vector<int> walk(AVL::Tree<T>& t) {
    std::vector<int> out;
    for (AVL::TreeIterator<T> it(t); !it.end(); ++it) out.push_back((*it)->k);
    return out;
}

}  // namespace

TEST(AvlTree, EmptyTreeAndIterator) {
    AVL::Tree<Item> t;
    EXPECT_EQ(t.size, 0);
    EXPECT_EQ(t.Root(), nullptr);
    AVL::TreeIterator<Item> it(t);
    EXPECT_TRUE(it.end());
    Item a{1};
    t.insert(&a);
    t.remove(&a);
    EXPECT_EQ(t.size, 0);
    EXPECT_EQ(t.Root(), nullptr);
    Item absent{7};
    t.remove(&absent);
    EXPECT_EQ(t.size, 0);
}

TEST(AvlTree, AscendingAndDescendingInsertsGiveHeightTen) {
    for (bool ascending : {true, false}) {
        std::vector<Item> items(1000);
        AVL::Tree<Item> t;
        for (int i = 0; i < 1000; ++i) {
            items[i].k = ascending ? i + 1 : 1000 - i;
            t.insert(&items[i]);
        }
        EXPECT_EQ(t.size, 1000);
        // 1000 keys need at least 10 levels because 9 levels hold at most 511 nodes; sorted
        // inserts in either direction must reach that minimum.
        EXPECT_EQ(t.Root()->height, 10);
        checkBalanced(t.Root());
        std::vector<int> w = walk(t);
        ASSERT_EQ(w.size(), 1000u);
        for (int i = 0; i < 1000; ++i) EXPECT_EQ(w[i], i + 1);
    }
}

TEST(AvlTree, RandomInsertsAndRemovesStayBalanced) {
    // A fixed seed makes the shuffle, and so the tree shapes, the same on every run.
    std::mt19937 rng(5);
    std::vector<Item> items(3000);
    for (int i = 0; i < 3000; ++i) items[i].k = i;
    std::shuffle(items.begin(), items.end(), rng);
    AVL::Tree<Item> t;
    for (Item& it : items) t.insert(&it);
    // Removes every second item of the shuffled order, leaving 1500 keys in scattered positions.
    for (int i = 0; i < 3000; i += 2) t.remove(&items[i]);
    EXPECT_EQ(t.size, 1500);
    checkBalanced(t.Root());
    std::vector<int> w = walk(t);
    EXPECT_TRUE(std::is_sorted(w.begin(), w.end()));
    for (int i = 1; i < 3000; i += 2) EXPECT_EQ(t.find(&items[i]), &items[i]);
    for (int i = 0; i < 3000; i += 2) EXPECT_EQ(t.find(&items[i]), nullptr);
}

TEST(AvlTree, EqualVertexIdsAreKeptTwice) {
    Vertex a, b;
    a.m_id = b.m_id = 4;
    AVL::Tree<Vertex> t;
    t.insert(&a);
    // Equal keys are stored as separate nodes; removing one leaves the other findable.
    t.insert(&b);
    EXPECT_EQ(t.size, 2);
    Vertex* found = t.find(&a);
    EXPECT_TRUE(found == &a || found == &b);
    t.remove(&a);
    EXPECT_EQ(t.size, 1);
    EXPECT_NE(t.find(&a), nullptr);
}

TEST(AvlTree, EdgesWalkInKeyOrder) {
    Teskel::Edge e1, e2, e3;
    e1.key = Teskel::EdgeKey(5, 1);
    e2.key = Teskel::EdgeKey(2, 3);
    e3.key = Teskel::EdgeKey(1, 4);
    AVL::Tree<Teskel::Edge> t;
    t.insert(&e1);
    t.insert(&e2);
    t.insert(&e3);
    std::vector<Teskel::Edge*> w;
    for (AVL::TreeIterator<Teskel::Edge> it(t); !it.end(); ++it) w.push_back(*it);
    // The expected order e3, e1, e2 is the one the edge key comparison gives for these keys, not
    // the insertion order.
    EXPECT_EQ(w, (std::vector<Teskel::Edge*>{&e3, &e1, &e2}));
}

// Hand-built degenerate chain taller than any fixed stack: the walk must
// still visit every node in order.
TEST(AvlTree, IteratorWalksTallTrees) {
    const int n = 200;
    std::vector<Item> items(n);
    AVL::Tree<Item> t;
    AVL::Node<Item>* root = nullptr;
    // Each new node takes the previous chain as its left child, so after this loop the top holds
    // key 1 with larger keys below it.
    for (int i = 0; i < n; ++i) {
        items[i].k = n - i;  // left spine: largest at the top
        auto* node = new AVL::Node<Item>(&items[i]);
        node->left = root;
        root = node;
    }
    // Reverse so the top holds the largest key.
    AVL::Node<Item>* prev = nullptr;
    AVL::Node<Item>* cur = root;
    // Reversing the left links puts key 200 on top with each left child one smaller, a valid
    // search tree 200 levels deep.
    while (cur) {
        AVL::Node<Item>* next = cur->left;
        cur->left = prev;
        prev = cur;
        cur = next;
    }
    t.root = prev;
    t.size = n;
    std::vector<int> w = walk(t);
    ASSERT_EQ((int)w.size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(w[i], i + 1);
}
