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

inline void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Run {
    int status = -1;
    std::string out, err;
};

// Runs quorin with an argument vector (no shell); `tag` names the capture
// files so that test cases running side by side do not share them.
inline Run runQuorin(const std::vector<std::string>& args, const std::string& tag) {
    const std::string bin = std::string(TESKEL_BINARY_DIR) + "/bin/quorin";
    const std::string outPath = tag + ".stdout", errPath = tag + ".stderr";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(bin.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Run r;
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(o, 1);
        dup2(e, 2);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = readFile(outPath);
    r.err = readFile(errPath);
    return r;
}

}  // namespace gridfix

#endif
