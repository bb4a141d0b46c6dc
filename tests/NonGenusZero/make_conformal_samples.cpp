// Writes the sample surfaces of the canonical conformal parameterization:
//   <folder>/pants.m   a sphere with three holes (about 12000 faces)
//   <folder>/genus2.m  a closed genus-two surface whose edges around its two
//                      handles are marked "sharp" (about 5000 faces)
// Usage: make_conformal_samples <folder> [pants faces] [genus-two faces]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/NonGenusZero/SurfaceGen.h"

namespace {

bool save(const Teskel::gen::Surface& s, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    const std::string text = s.text();
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %zu vertices, %zu faces\n", path.c_str(), s.points.size(), s.faces.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s <folder> [pants faces] [genus-two faces]\n", argv[0]);
        return 1;
    }
    const std::string dir = argv[1];
    const int pantsFaces = argc > 2 ? std::atoi(argv[2]) : 12000;
    const int genusFaces = argc > 3 ? std::atoi(argv[3]) : 5000;
    if (pantsFaces <= 0 || genusFaces <= 0) {
        std::fprintf(stderr, "face counts must be positive\n");
        return 1;
    }
    const bool ok = save(Teskel::gen::pants(pantsFaces), dir + "/pants.m") &&
                    save(Teskel::gen::genusTwo(genusFaces), dir + "/genus2.m");
    return ok ? 0 : 1;
}
