#ifndef TESTS_CONFORMAL_GRIDFIXTURES_H
#define TESTS_CONFORMAL_GRIDFIXTURES_H

// Small generated meshes for the zero-point, grid and rectangle tests, and a
// runner for the quorin program.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Core/Solid.h"
#include "common/RunProgram.h"

namespace gridfix {

struct Vec3 {
    double x, y, z;
};

// A W x H grid of vertices (id i * W + j + 1 at row i, column j), each cell
// split along alternating diagonals, faces counter-clockwise in (j, i).
// `where` gives the point, `attr` the attribute text (may be empty); `id`
// renumbers vertices when given.
inline std::string gridText(int W, int H, const std::function<Vec3(int, int)>& where,
                            const std::function<std::string(int, int)>& attr = nullptr,
                            const std::function<int(int)>& id = nullptr) {
    auto vid = [&](int i, int j) {
        int k = i * W + j + 1;
        return id ? id(k) : k;
    };
    std::ostringstream os;
    os.precision(17);
    for (int i = 0; i < H; ++i)
        for (int j = 0; j < W; ++j) {
            Vec3 p = where(i, j);
            os << "Vertex " << vid(i, j) << " " << p.x << " " << p.y << " " << p.z;
            std::string a = attr ? attr(i, j) : std::string();
            if (!a.empty()) os << " {" << a << "}";
            os << "\n";
        }
    int f = 1;
    for (int i = 0; i + 1 < H; ++i)
        for (int j = 0; j + 1 < W; ++j) {
            int a = vid(i, j), b = vid(i, j + 1), c = vid(i + 1, j + 1), d = vid(i + 1, j);
            if ((i + j) % 2 == 0) {
                os << "Face " << f++ << " " << a << " " << b << " " << c << "\n";
                os << "Face " << f++ << " " << a << " " << c << " " << d << "\n";
            } else {
                os << "Face " << f++ << " " << a << " " << b << " " << d << "\n";
                os << "Face " << f++ << " " << b << " " << c << " " << d << "\n";
            }
        }
    return os.str();
}

inline void readText(Teskel::Solid& m, const std::string& text) {
    std::istringstream is(text);
    m.read(is);
}


inline void writeFile(const std::string& path, const std::string& text) { testfiles::writeText(path, text); }

inline std::string readFile(const std::string& path) { return testfiles::readText(path); }

using Run = RunResult;

// Runs quorin with an argument vector (no shell).
inline Run runQuorin(const std::vector<std::string>& args, const std::string& /*tag*/) {
    return runProgram(std::string(TESKEL_BINARY_DIR) + "/bin/quorin", args);
}

}  // namespace gridfix

#endif
