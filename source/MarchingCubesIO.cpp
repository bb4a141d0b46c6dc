/*
 * Writes the marching-cubes mesh to two text formats and the sampled volume to a binary file. Both
 * mesh writers first call correct_vertex_position, which moves edge vertices onto the interpolated
 * crossing. They then map each vertex through WorldMap, which scales index positions to world
 * coordinates and applies two rotations. WorldMap's upright flag also decides whether the first
 * two indices of each triangle are swapped. Every writer goes through OutFile, which exits on an
 * open failure and, on a failed write or close, removes the partial file before exiting.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/MarchingCubes.h"
#include "source/OutputFiles.h"

namespace {

const double kPi = 3.141592653589793;
const int kBufferSize = 65536;

// An output file with the fixed-size stream buffer of the writers.  A file
// that cannot be written completely is removed, never left truncated.
class OutFile {
 public:
  // The line argument is only printed in the message when setvbuf fails.
  OutFile(char const* path, char const* mode, int line) : path_(path) {
    f_ = std::fopen(path, mode);
    if (!f_) {
      std::printf("ERROR: Can't open file %s\n", path);
      std::exit(1);
    }
    // setvbuf keeps using this buffer until fclose; the destructor body closes the stream before
    // the members are destroyed, so the buffer outlives the stream.
    buffer_.resize(kBufferSize);
    if (std::setvbuf(f_, buffer_.data(), _IOFBF, buffer_.size()) != 0)
      std::printf("ERROR: Setting IO stream buffer failed on line: %d\n", line);
  }
  OutFile(OutFile const&) = delete;
  OutFile& operator=(OutFile const&) = delete;
  ~OutFile() {
    if (f_) std::fclose(f_);
  }
  FILE* get() const { return f_; }
  void close() {
    // ferror must be read before fclose, since the stream is gone afterwards; fclose also flushes,
    // so a write that fails only at the final flush shows up in its return value.
    bool ok = !std::ferror(f_);
    ok = std::fclose(f_) == 0 && ok;
    // Nulling f_ stops the destructor from closing the stream a second time.
    f_ = nullptr;
    if (!ok) {
      removePartialFile(path_);
      std::printf("ERROR: Can't write file %s\n", path_.c_str());
      std::exit(1);
    }
  }

 private:
  std::string path_;
  std::vector<char> buffer_;
  FILE* f_;
};

// Maps index positions to world coordinates and applies the two rotations.
struct WorldMap {
  bool upright;
  float ox, oy, oz, s, c, z_top;
  int axis_flag;
  double cos_a, sin_a, cos_b, sin_b;

  WorldMap(int size_z, float ox_, float oy_, float oz_, float s_, float c_, double theta,
           double phi, int flag)
      : ox(ox_), oy(oy_), oz(oz_), s(s_), c(c_), axis_flag(flag) {
    // True when theta is zero or within a small tolerance of kPi and phi is not negative; only
    // then are z indices mapped bottom-up and triangle order kept.
    upright = (theta == 0 || std::fabs(theta - kPi) < 1.1920928955078125e-7) && phi >= 0;
    // World z of the last z index, the top from which non-upright z values are measured downward.
    z_top = static_cast<float>(size_z - 1) * s * c + oz;
    double const a = -phi, b = -theta;
    cos_a = std::cos(a);
    sin_a = std::sin(a);
    cos_b = std::cos(b);
    sin_b = std::sin(b);
  }

  // Turns the point about the x axis by -phi, mixing y and z, then about the y axis by -theta,
  // mixing x and the new z; computed in double, stored as float.
  void rotate(float X, float Y, float Z, float out[3]) const {
    float const Y1 = static_cast<float>(Y * cos_a - Z * sin_a);
    float const Z1 = static_cast<float>(Y * sin_a + Z * cos_a);
    float const X2 = static_cast<float>(X * cos_b - Z1 * sin_b);
    float const Z2 = static_cast<float>(X * sin_b + Z1 * cos_b);
    out[0] = X2;
    out[1] = Y1;
    out[2] = Z2;
  }

  // Index i maps to origin + (i - 1) * s; c stretches z when axis_flag is 0, x when it is 1 and y
  // otherwise. For a non-upright map with size_z 10, s 1, c 2 and oz 0, z_top is 18 and z index 0
  // lands at 16 instead of -2, mirroring the mesh along z.
  void point(MCVertex const& v, float out[3]) const {
    double const x = v.x, y = v.y, z = v.z;
    float X, Y, Z;
    if (axis_flag == 0) {
      X = static_cast<float>(ox + (x - 1) * s);
      Y = static_cast<float>(oy + (y - 1) * s);
      Z = upright ? static_cast<float>(oz + (z - 1) * s * c)
                  : static_cast<float>(z_top - (z + 1) * s * c);
    } else if (axis_flag == 1) {
      X = static_cast<float>(ox + (x - 1) * s * c);
      Y = static_cast<float>(oy + (y - 1) * s);
      Z = static_cast<float>(oz + (z - 1) * s);
    } else {
      X = static_cast<float>(ox + (x - 1) * s);
      Y = static_cast<float>(oy + (y - 1) * s * c);
      Z = static_cast<float>(oz + (z - 1) * s);
    }
    rotate(X, Y, Z, out);
  }
};

bool whole(float v) { return v == std::floor(static_cast<double>(v)); }

}  // namespace

// Both angles are ignored. A vertex with two integral coordinates lies on a grid edge; its third
// coordinate becomes base + f0 / (f0 - f1), where the line through the two end samples reaches
// zero. For f0 = 0.2 and f1 = -0.6 it moves to base + 0.25.
void MarchingCubes::correct_vertex_position(float, float) {
  std::puts("no reverse");
  int corrected = 0;
  for (int n = 0; n < vertex_count; ++n) {
    MCVertex& v = vertices[n];
    double const fx = std::floor(static_cast<double>(v.x)), cx = std::ceil(static_cast<double>(v.x));
    double const fy = std::floor(static_cast<double>(v.y)), cy = std::ceil(static_cast<double>(v.y));
    double const fz = std::floor(static_cast<double>(v.z)), cz = std::ceil(static_cast<double>(v.z));
    // level_set is indexed z, y, x; for an edge vertex the floor and ceiling corners are the
    // edge's two ends.
    float const f0 = level_set[static_cast<int>(fz)][static_cast<int>(fy)][static_cast<int>(fx)];
    float const f1 = level_set[static_cast<int>(cz)][static_cast<int>(cy)][static_cast<int>(cx)];
    float* coord;
    double base;
    // A vertex with all three coordinates integral takes this branch, but then f0 equals f1 and it
    // is skipped below.
    if (whole(v.x) && whole(v.y)) {
      coord = &v.z;
      base = fz;
    } else if (whole(v.x) && whole(v.z)) {
      coord = &v.y;
      base = fy;
    } else if (whole(v.y) && whole(v.z)) {
      coord = &v.x;
      base = fx;
    } else {
      continue;  // a central vertex stays where it is
    }
    // Equal samples have no crossing between them: the vertex stays.
    if (f0 == f1) continue;
    *coord = static_cast<float>(base + f0 / (f0 - f1));
    if (!whole(*coord)) ++corrected;
  }
  std::printf("total verts = %i, corrected = %i, internal = %i\n", vertex_count, corrected,
              internal_count);
}

void MarchingCubes::writeIV(char const* path, float ox, float oy, float oz, float s, float c,
                            double theta, double phi, int axis_flag) {
  std::puts("writeIV started");
  std::fflush(stdout);
  std::printf("c_flag = %i\n", axis_flag);
  std::fflush(stdout);
  // The file is opened before correction, so an unopenable path exits with the vertices unchanged.
  OutFile out(path, "w", 2410);
  FILE* fp = out.get();
  correct_vertex_position(static_cast<float>(theta), static_cast<float>(phi));
  std::puts("angles reversed");
  std::fflush(stdout);
  std::printf("theta = %f, phi = %f\n", theta, phi);
  std::fflush(stdout);

  WorldMap const map(_size_z, ox, oy, oz, s, c, theta, phi, axis_flag);
  float p[3];
  for (int n = 0; n < vertex_count; ++n) {
    map.point(vertices[n], p);
    std::fprintf(fp, "Vertex %i  %f %f %f\n", n + 1, p[0], p[1], p[2]);
  }
  std::printf("   %d vertices written\n", vertex_count);
  std::fflush(stdout);
  for (int t = 0; t < triangle_count; ++t) {
    MCTriangle const& tr = triangles[t];
    // The z flip of a non-upright map mirrors the mesh, so swapping v1 and v2 reverses the winding
    // to match.
    if (map.upright)
      std::fprintf(fp, "Face %i %d %d %d\n", t + 1, tr.v1 + 1, tr.v2 + 1, tr.v3 + 1);
    else
      std::fprintf(fp, "Face %i %d %d %d\n", t + 1, tr.v2 + 1, tr.v1 + 1, tr.v3 + 1);
  }
  // Closing first means the triangle message only follows a complete file.
  out.close();
  std::printf("   %d triangles written\n", triangle_count);
  std::fflush(stdout);
}

void MarchingCubes::writeOBJ(char const* path, float ox, float oy, float oz, float s, float c,
                             double theta, double phi, int axis_flag) {
  std::printf("c_flag = %i\n", axis_flag);
  correct_vertex_position(static_cast<float>(theta), static_cast<float>(phi));
  OutFile out(path, "w", 2556);
  FILE* fp = out.get();
  WorldMap const map(_size_z, ox, oy, oz, s, c, theta, phi, axis_flag);

  std::fprintf(fp, "P 0.3 0.7 0.5 100 1 %i\n\n\n", vertex_count);
  float p[3];
  for (int n = 0; n < vertex_count; ++n) {
    map.point(vertices[n], p);
    std::fprintf(fp, " %f %f %f\n", p[0], p[1], p[2]);
  }
  std::fputs("\n", fp);
  for (int n = 0; n < vertex_count; ++n) {
    MCVertex const& v = vertices[n];
    // Normals are negated and rotated like positions but neither scaled nor shifted.
    map.rotate(-v.nx, -v.ny, -v.nz, p);
    std::fprintf(fp, " %f %f %f\n", p[0], p[1], p[2]);
  }
  std::fputs("\n", fp);
  std::fprintf(fp, " %i\n", triangle_count);
  std::fputs(" 0 1 0.7 0.5 1\n", fp);
  std::fputs("\n", fp);
  for (int t = 0; t < triangle_count; ++t) {
    // Cumulative index counts, three per triangle, with a line break after every eighth.
    std::fprintf(fp, " %i", 3 * (t + 1));
    if ((t + 1) % 8 == 0) std::fputs("\n", fp);
  }
  std::fputs("\n", fp);
  long f = 0;
  // Indices here start at 0, unlike writeIV; f counts all indices written and the break comes
  // before the 8th, 16th and later index, so the first line holds seven and later lines eight.
  for (int t = 0; t < triangle_count; ++t) {
    MCTriangle const& tr = triangles[t];
    int const idx[3] = {map.upright ? tr.v1 : tr.v2, map.upright ? tr.v2 : tr.v1, tr.v3};
    for (int q = 0; q < 3; ++q, ++f) {
      if ((f + 1) % 8 == 0) std::fputs("\n", fp);
      std::fprintf(fp, " %d", idx[q]);
    }
  }
  out.close();
}

// Writes the three sizes as ints, a box of six floats from -1 to 1, then one float per grid point
// with z running fastest, in the machine's byte order.
void MarchingCubes::writeISO(char const* path) {
  OutFile out(path, "wb", 2088);
  FILE* fp = out.get();
  int const sizes[3] = {_size_x, _size_y, _size_z};
  float const box[6] = {-1, 1, -1, 1, -1, 1};
  std::fwrite(sizes, sizeof(int), 3, fp);
  std::fwrite(box, sizeof(float), 6, fp);
  for (int x = 0; x < _size_x; ++x)
    for (int y = 0; y < _size_y; ++y)
      for (int z = 0; z < _size_z; ++z) {
        float const v = get_data(x, y, z);
        std::fwrite(&v, sizeof(float), 1, fp);
      }
  out.close();
}
