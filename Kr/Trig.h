// Sine and cosine of 2 pi i / j, from tables for j up to 12.
#pragma once

class Trig {
 public:
  static void init();
  static float cosf(int i, int j);
  static float sinf(int i, int j);

 private:
  static float _costable[13][12];
  static float _sintable[13][12];
};
