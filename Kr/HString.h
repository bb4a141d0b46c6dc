// Owned C string (null allowed).
#pragma once

class HString {
 public:
  HString(const char* s = nullptr);
  HString(const HString& s);
  ~HString();
  HString& operator=(const HString& s);
  // Both texts must be non-null.
  HString& operator+=(const HString& s);
  operator const char*() const { return _s; }

 private:
  char* _s;
};

HString operator+(const HString& a, const HString& b);
