#ifndef TESKEL_TESTS_MESH_MESHTESTUTIL_H
#define TESKEL_TESTS_MESH_MESHTESTUTIL_H

#include <string>

#include "common/OwnFolderPerTest.h"
#include "common/TestFiles.h"

namespace meshtest {

using testfiles::readText;
using testfiles::writeText;

// A hexagon fan: centre 7 at the origin, rim 1..6 counter-clockwise.
inline std::string hexFan() {
  std::string s = "Vertex 7 0 0 0\n";
  const double c[6][2] = {{1, 0}, {0.5, 0.8}, {-0.5, 0.8}, {-1, 0}, {-0.5, -0.8}, {0.5, -0.8}};
  for (int i = 0; i < 6; ++i)
    s += "Vertex " + std::to_string(i + 1) + " " + std::to_string(c[i][0]) + " " + std::to_string(c[i][1]) + " 0\n";
  for (int i = 0; i < 6; ++i)
    s += "Face " + std::to_string(i + 1) + " 7 " + std::to_string(i + 1) + " " + std::to_string((i + 1) % 6 + 1) + "\n";
  return s;
}

// A planar grid of cols x rows unit cells, two triangles per cell, with the
// cells listed in holes left out. Vertex (c, r) has id r * (cols + 1) + c + 1.
inline std::string grid(int cols, int rows, std::initializer_list<std::pair<int, int>> holes = {}) {
  std::string s;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c)
      s += "Vertex " + std::to_string(r * (cols + 1) + c + 1) + " " + std::to_string(c) + " " + std::to_string(r) + " 0\n";
  int fid = 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      bool hole = false;
      for (auto& h : holes) hole = hole || (h.first == c && h.second == r);
      if (hole) continue;
      int a = r * (cols + 1) + c + 1, b = a + 1, d = a + cols + 1, e = d + 1;
      s += "Face " + std::to_string(fid++) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(e) + "\n";
      s += "Face " + std::to_string(fid++) + " " + std::to_string(a) + " " + std::to_string(e) + " " + std::to_string(d) + "\n";
    }
  return s;
}

}  // namespace meshtest

#endif
