/*
 * Tests Kr's Array growth and sizing rules, self-append while growing, SArray, Matrix,
 * DynamicAlloc and HString; fatal misuse is checked with death tests expecting exit code 1.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kr/Array.h"
#include "Kr/HString.h"
#include "Kr/Matrix.h"

using testing::ExitedWithCode;

TEST(Array, GrowthSequence) {
  Array<int> a;
  // A new array holds no storage at all, so its data pointer is null.
  EXPECT_EQ(a.capacity(), 0);
  EXPECT_EQ(static_cast<int*>(a), nullptr);
  std::vector<int> caps;
  for (int i = 0; i < 57; i++) {
    a += i;
    if (caps.empty() || caps.back() != a.capacity()) caps.push_back(a.capacity());
  }
  // On overflow the capacity grows to max(needed, count + count/2 + 3): 3, 3+1+3=7, 7+3+3=13,
  // 13+6+3=22, 22+11+3=36, 36+18+3=57.
  EXPECT_EQ(caps, (std::vector<int>{3, 7, 13, 22, 36, 57}));
  for (int i = 0; i < 57; i++) EXPECT_EQ(a[i], i);
  // clearcompletely frees the storage, so the next append starts again at capacity 3.
  a.clearcompletely();
  a += 5;
  EXPECT_EQ(a.capacity(), 3);
  EXPECT_EQ(a.num(), 1);
}

TEST(Array, SizingOperations) {
  // Each case starts from 7 elements 0..6 in capacity 10.
  struct Case {
    const char* op;
    int arg;
    int num, capacity;
    bool kept;  // the first min(num, 7) values survive
  } cases[] = {
      {"init", 2, 2, 10, true},   {"init", 20, 20, 20, false},     {"need", 20, 20, 20, true},
      {"need", 3, 3, 10, true},   {"access", 9, 10, 10, true},     {"access", 12, 13, 13, true},
      {"add", 4, 11, 13, true},   {"preallocate", 9, 7, 9, true},  {"preallocate", 7, 7, 10, true},
      {"sub", 2, 5, 10, true},
  };
  for (const Case& c : cases) {
    Array<int> a;
    a.preallocate(10);
    for (int i = 0; i < 7; i++) a += i;
    ASSERT_EQ(a.capacity(), 10);
    std::string op = c.op;
    if (op == "init") a.init(c.arg);
    if (op == "need") a.need(c.arg);
    if (op == "access") a.access(c.arg);
    if (op == "add") {
      // add returns the old count, the index of the first added element.
      EXPECT_EQ(a.add(c.arg), 7);
    }
    if (op == "preallocate") a.preallocate(c.arg);
    if (op == "sub") a.sub(c.arg);
    EXPECT_EQ(a.num(), c.num) << op << " " << c.arg;
    EXPECT_EQ(a.capacity(), c.capacity) << op << " " << c.arg;
    if (c.kept) {
      for (int i = 0; i < std::min(c.num, 7); i++) EXPECT_EQ(a[i], i) << op << " " << c.arg;
    }
  }
  Array<int> a(4);
  // Growth uses the count, not the old capacity: 4 + 4/2 + 3 = 9, below the needed 10.
  a.access(9);  // count 4, capacity 4: grows to max(10, 4 + 2 + 3)
  EXPECT_EQ(a.num(), 10);
  EXPECT_EQ(a.capacity(), 10);
  // preallocate must be called while the count is 5 or less; with 10 elements it is fatal.
  EXPECT_EXIT(a.preallocate(5), ExitedWithCode(1), "assertx\\(_n==s\\)");
}

TEST(Array, AppendOwnElementWhileGrowing) {
  Array<std::string> a;
  a += std::string(100, 'x');
  // a[0] refers into the buffer that growing replaces, so the append must copy the value before
  // the old storage goes away.
  for (int i = 0; i < 40; i++) a += a[0];  // the argument lives in the storage that moves
  for (int i = 0; i < a.num(); i++) EXPECT_EQ(a[i], std::string(100, 'x'));
  EXPECT_TRUE(a.contains(std::string(100, 'x')));
  EXPECT_FALSE(a.contains("y"));
  Array<std::string> b(a);
  EXPECT_EQ(b.num(), a.num());
  EXPECT_EQ(b.last(), a.last());
}

TEST(Array, SArrayAndMatrix) {
  SArray<int> s(3);
  s.init(3);
  EXPECT_EQ(s.num(), 3);
  // init(0) on an SArray releases its storage and leaves a null pointer.
  s.init(0);
  EXPECT_EQ(static_cast<int*>(s), nullptr);

  Matrix<double> m(2, 3);
  EXPECT_EQ(m.num(), 2);
  EXPECT_EQ(m[1].num(), 3);
  for (int i = 0; i < 2; i++)
    for (int j = 0; j < 3; j++) m[i][j] = i * 10 + j;
  EXPECT_EQ(m[1][2], 12.);
  // init reshapes the matrix to new row and column counts.
  m.init(4, 1);
  EXPECT_EQ(m.num(), 4);
  EXPECT_EQ(m[3].num(), 1);

  DynamicAlloc<std::string> d(new std::string("owned"));
  EXPECT_EQ(*d(), "owned");
}

TEST(Array, HString) {
  // A default HString holds a null pointer, not an empty string.
  HString a("ab"), n;
  EXPECT_EQ(static_cast<const char*>(n), nullptr);
  HString& self = a;
  a = self;
  EXPECT_STREQ(a, "ab");
  // Appending a string to itself must double it, so the source cannot be read after the target
  // changes.
  a += a;
  EXPECT_STREQ(a, "abab");
  HString c = a + HString("!");
  EXPECT_STREQ(c, "abab!");
  Array<HString> arr;
  arr += c;
  arr += n;
  EXPECT_STREQ(arr[0], "abab!");
  // Appending a null HString is fatal.
  EXPECT_EXIT(a += n, ExitedWithCode(1), "assertx\\(s && _s\\)");
}
