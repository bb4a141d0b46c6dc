/*
 * Extracts a triangle mesh of an isosurface from the sample grid. init_all allocates the samples
 * (unless ext_data is set), the per-edge vertex maps and the growable vertex and triangle buffers.
 * run first creates one vertex on every grid edge whose endpoints lie on opposite sides of the iso
 * value and records its index in x_verts, y_verts or z_verts. It then classifies each cube by its
 * corner signs and emits triangles through the lookup tables, resolving ambiguous cases with face
 * and interior tests. The members i, j, k, cube, cube_index, cube_case, config and subconfig
 * describe the current cube and are read by every per-cube helper, so they must be set before
 * process_cube runs.
 */
#include "source/MarchingCubes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "source/mc_tables.h"

namespace {

// Also the threshold below which face and interior determinants count as zero.
const float kEps = FLT_EPSILON;  // 1.1920929e-7
// Starting record count for both the vertex and the triangle buffer; each doubles when full.
const int kInitialRecords = 65536;

// perror appends the text for the current errno before the program exits with status 1.
void fail(char const* message) {
  std::perror(message);
  std::exit(1);
}

void say(char const* line) {
  std::puts(line);
  std::fflush(stdout);
}

// A value within the single-precision epsilon of the iso value counts as
// positive.
inline float offset(float v, float iso) {
  // Values exactly at the iso value become +eps, so no corner is ever zero. For iso 1, v = 1 gives
  // eps, which keeps the crossing ratios in add_*_vertex away from 0/0.
  float c = v - iso;
  return std::fabs(c) < kEps ? kEps : c;
}

}  // namespace

// Allocates nothing; init_all must run before any data is set or run is called.
MarchingCubes::MarchingCubes(int size_x, int size_y, int size_z)
    : internal_count(0),
      level_set(nullptr),
      classic_mode(false),
      ext_data(false),
      _size_x(size_x),
      _size_y(size_y),
      _size_z(size_z),
      data(nullptr),
      x_verts(nullptr),
      y_verts(nullptr),
      z_verts(nullptr),
      vertex_count(0),
      triangle_count(0),
      vertex_capacity(0),
      triangle_capacity(0),
      vertices(nullptr),
      triangles(nullptr),
      i(0),
      j(0),
      k(0),
      cube(),
      cube_index(0),
      cube_case(0),
      config(0),
      subconfig(0) {}

MarchingCubes::~MarchingCubes() { clean_all(); }

// Only records the sizes; existing buffers are not resized, so call this before init_all.
void MarchingCubes::set_resolution(int size_x, int size_y, int size_z) {
  _size_x = size_x;
  _size_y = size_y;
  _size_z = size_z;
}

void MarchingCubes::init_all() {
  init_temps();
  vertex_count = triangle_count = 0;
  vertex_capacity = triangle_capacity = kInitialRecords;
  vertices = static_cast<MCVertex*>(std::calloc(vertex_capacity, sizeof(MCVertex)));
  triangles = static_cast<MCTriangle*>(std::calloc(triangle_capacity, sizeof(MCTriangle)));
  if (!vertices || !triangles) fail("error allocating memory in marching cubes");
}

void MarchingCubes::init_temps() {
  say(ext_data ? "ext_data flag on" : "ext_data flag off");
  // Negative sizes count as zero. One element is always allocated so that a zero-size request
  // cannot return null and end the program through fail.
  size_t n = static_cast<size_t>(std::max(_size_x, 0)) * std::max(_size_y, 0) * std::max(_size_z, 0);
  size_t alloc = std::max<size_t>(n, 1);
  // With ext_data the caller provides data, and it is neither allocated here nor freed in
  // clean_temps.
  if (!ext_data) {
    data = static_cast<float*>(std::calloc(alloc, sizeof(float)));
    if (!data) fail("error allocating data memory in marching cubes");
  }
  x_verts = static_cast<int*>(std::malloc(alloc * sizeof(int)));
  y_verts = static_cast<int*>(std::malloc(alloc * sizeof(int)));
  z_verts = static_cast<int*>(std::malloc(alloc * sizeof(int)));
  if (!x_verts || !y_verts || !z_verts) fail("error allocating verts memory in marching cubes");
  say("about to memset");
  // -1 marks an edge without a vertex; edge_vertex returns it and add_triangle rejects it.
  std::fill_n(x_verts, n, -1);
  std::fill_n(y_verts, n, -1);
  std::fill_n(z_verts, n, -1);
  say("memset done");
}

void MarchingCubes::clean_temps() {
  if (!ext_data) {
    std::free(data);
    data = nullptr;
  }
  std::free(x_verts);
  std::free(y_verts);
  std::free(z_verts);
  x_verts = y_verts = z_verts = nullptr;
}

// Also runs from the destructor. The pointers are nulled, so a second call frees nothing, and the
// sizes become -1 so that set_resolution is needed before another init_all.
void MarchingCubes::clean_all() {
  clean_temps();
  std::free(vertices);
  std::free(triangles);
  vertices = nullptr;
  triangles = nullptr;
  vertex_count = triangle_count = 0;
  vertex_capacity = triangle_capacity = 0;
  _size_x = _size_y = _size_z = -1;
}

// Central difference inside the grid and one-sided difference at the ends: at i = 0 it is data(1)
// - data(0), and at the last index it is data(i) - data(i-1).
float MarchingCubes::get_x_grad(int i, int j, int k) const {
  if (i > 0 && i < _size_x - 1) return (get_data(i + 1, j, k) - get_data(i - 1, j, k)) / 2;
  if (i == 0) return get_data(i + 1, j, k) - get_data(i, j, k);
  return get_data(i, j, k) - get_data(i - 1, j, k);
}

float MarchingCubes::get_y_grad(int i, int j, int k) const {
  if (j > 0 && j < _size_y - 1) return (get_data(i, j + 1, k) - get_data(i, j - 1, k)) / 2;
  if (j == 0) return get_data(i, j + 1, k) - get_data(i, j, k);
  return get_data(i, j, k) - get_data(i, j - 1, k);
}

float MarchingCubes::get_z_grad(int i, int j, int k) const {
  if (k > 0 && k < _size_z - 1) return (get_data(i, j, k + 1) - get_data(i, j, k - 1)) / 2;
  if (k == 0) return get_data(i, j, k + 1) - get_data(i, j, k);
  return get_data(i, j, k) - get_data(i, j, k - 1);
}

void MarchingCubes::print_cube() const {
  std::printf("\t%f %f %f %f %f %f %f %f\n", cube[0], cube[1], cube[2], cube[3], cube[4],
              cube[5], cube[6], cube[7]);
}

void MarchingCubes::run(float iso) {
  // Must come first, because process_cube looks up the edge vertices that this pass stores.
  compute_intersection_points(iso);
  say("compute_intersection_points done");

  // Local loop counters (the members i, j, k are set for surface cubes only),
  // and offset(v, iso) > 0 exactly when v - iso > -eps, so empty cubes are
  // skipped on their sign bits alone.
  int const nx = _size_x - 1, ny = _size_y - 1, nz = _size_z - 1;
  // Strides of one row and one z slice in data, matching index().
  long const sx = _size_x;
  long const sxy = sx * _size_y;
  for (int kk = 0; kk < nz; ++kk) {
    for (int jj = 0; jj < ny; ++jj) {
      float const* p00 = data + jj * sx + kk * sxy;  // rows (j, k), (j+1, k), (j, k+1), (j+1, k+1)
      float const* p10 = p00 + sx;
      float const* p01 = p00 + sxy;
      float const* p11 = p01 + sx;
      // Bits of corners 0, 3, 4, 7: the previous cube's corners 1, 2, 5, 6.
      unsigned left = (p00[0] - iso > -kEps) | (p10[0] - iso > -kEps) << 3 |
                      (p01[0] - iso > -kEps) << 4 | (p11[0] - iso > -kEps) << 7;
      for (int ii = 0; ii < nx; ++ii) {
        // Each bit is exactly offset(v, iso) > 0: bit p of idx is set when corner p is at or above
        // the iso value, within eps.
        unsigned const b1 = p00[ii + 1] - iso > -kEps, b2 = p10[ii + 1] - iso > -kEps;
        unsigned const b5 = p01[ii + 1] - iso > -kEps, b6 = p11[ii + 1] - iso > -kEps;
        unsigned const idx = left | b1 << 1 | b2 << 2 | b5 << 5 | b6 << 6;
        left = b1 | b2 << 3 | b5 << 4 | b6 << 7;
        if (idx == 0 || idx == 255) continue;  // no surface in this cube
        // Published to the members only for surface cubes, because edge_vertex, add_c_vertex and
        // the tests read them.
        i = ii;
        j = jj;
        k = kk;
        cube[0] = offset(p00[ii], iso);
        cube[1] = offset(p00[ii + 1], iso);
        cube[2] = offset(p10[ii + 1], iso);
        cube[3] = offset(p10[ii], iso);
        cube[4] = offset(p01[ii], iso);
        cube[5] = offset(p01[ii + 1], iso);
        cube[6] = offset(p11[ii + 1], iso);
        cube[7] = offset(p11[ii], iso);
        // Corner order 0-3 runs around the k face (x, x+1, then the j+1 row reversed), and 4-7
        // repeats it on the k+1 face; test_face and edge_vertex depend on this numbering.
        cube_index = static_cast<unsigned char>(idx);
        process_cube();
      }
    }
  }
  say("run done");
}

// Visits every sample, including the last one on each axis, and checks its three edges toward +x,
// +y and +z. Each edge is owned by its lower endpoint, so it gets at most one vertex, and every
// cube sharing it reuses that vertex.
void MarchingCubes::compute_intersection_points(float iso) {
  int const nx = _size_x, ny = _size_y, nz = _size_z;
  long const sx = nx;
  long const sxy = sx * ny;
  for (int kk = 0; kk < nz; ++kk) {
    for (int jj = 0; jj < ny; ++jj) {
      float const* row = data + jj * sx + kk * sxy;
      bool const has_y = jj < ny - 1, has_z = kk < nz - 1;
      for (int ii = 0; ii < nx; ++ii) {
        float const c0 = offset(row[ii], iso);
        // Past the last sample on an axis the neighbour is replaced by c0 itself, so no crossing
        // is found outside the grid.
        float const c1 = ii < nx - 1 ? offset(row[ii + 1], iso) : c0;
        float const c3 = has_y ? offset(row[ii + sx], iso) : c0;
        float const c4 = has_z ? offset(row[ii + sxy], iso) : c0;
        // offset never returns zero, so a crossing needs strictly opposite signs; for example c0 =
        // -0.5 and c1 = 0.2 give cx true.
        bool const neg = c0 < 0;
        bool const cx = neg ? c1 > 0 : c1 < 0;
        bool const cy = neg ? c3 > 0 : c3 < 0;
        bool const cz = neg ? c4 > 0 : c4 < 0;
        if (!(cx || cy || cz)) continue;
        i = ii;
        j = jj;
        k = kk;
        // add_x_vertex, add_y_vertex and add_z_vertex read cube[0] with cube[1], cube[3] or
        // cube[4] respectively, so only those four entries are filled here.
        cube[0] = c0;
        cube[1] = c1;
        cube[3] = c3;
        cube[4] = c4;
        if (cx) set_x_vert(add_x_vertex(), ii, jj, kk);
        if (cy) set_y_vert(add_y_vertex(), ii, jj, kk);
        if (cz) set_z_vert(add_z_vertex(), ii, jj, kk);
      }
    }
  }
}

// The buffers double when full; realloc can often extend them in place.
// Records past the counts are never read, so the new space is not zeroed.
void MarchingCubes::grow_vertices() {
  // Doubling is done in long so that the product cannot overflow int before the size is
  // multiplied.
  long cap = 2L * vertex_capacity;
  void* grown = std::realloc(vertices, cap * sizeof(MCVertex));
  if (!grown) fail("error reallocating vertex memory");
  vertices = static_cast<MCVertex*>(grown);
  vertex_capacity = static_cast<int>(cap);
}

void MarchingCubes::grow_triangles() {
  long cap = 2L * triangle_capacity;
  void* grown = std::realloc(triangles, cap * sizeof(MCTriangle));
  if (!grown) fail("error reallocating vertex memory");
  triangles = static_cast<MCTriangle*>(grown);
  triangle_capacity = static_cast<int>(cap);
}

// The returned pointer is only valid until the next growth, because realloc may move the buffer.
MCVertex* MarchingCubes::new_vertex() {
  if (vertex_count >= vertex_capacity) grow_vertices();
  MCVertex* v = vertices + vertex_count++;
  *v = MCVertex();
  return v;
}

namespace {

// A zero gradient leaves a zero normal instead of dividing by zero.
void set_normal(MCVertex* v, float nx, float ny, float nz) {
  float len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (len > 0) {
    nx /= len;
    ny /= len;
    nz /= len;
  }
  v->nx = nx;
  v->ny = ny;
  v->nz = nz;
}

}  // namespace

int MarchingCubes::add_x_vertex() {
  MCVertex* v = new_vertex();
  // u is where the linear interpolation along the edge crosses zero: cube[0] = -1 and cube[1] = 3
  // give u = 0.25 and x = i + 0.25. The normal blends the endpoint gradients with the same
  // weights.
  float u = cube[0] / (cube[0] - cube[1]);
  v->x = i + u;
  v->y = static_cast<float>(j);
  v->z = static_cast<float>(k);
  set_normal(v, (1 - u) * get_x_grad(i, j, k) + u * get_x_grad(i + 1, j, k),
             (1 - u) * get_y_grad(i, j, k) + u * get_y_grad(i + 1, j, k),
             (1 - u) * get_z_grad(i, j, k) + u * get_z_grad(i + 1, j, k));
  return vertex_count - 1;
}

int MarchingCubes::add_y_vertex() {
  MCVertex* v = new_vertex();
  float u = cube[0] / (cube[0] - cube[3]);
  v->x = static_cast<float>(i);
  v->y = j + u;
  v->z = static_cast<float>(k);
  set_normal(v, (1 - u) * get_x_grad(i, j, k) + u * get_x_grad(i, j + 1, k),
             (1 - u) * get_y_grad(i, j, k) + u * get_y_grad(i, j + 1, k),
             (1 - u) * get_z_grad(i, j, k) + u * get_z_grad(i, j + 1, k));
  return vertex_count - 1;
}

int MarchingCubes::add_z_vertex() {
  MCVertex* v = new_vertex();
  float u = cube[0] / (cube[0] - cube[4]);
  v->x = static_cast<float>(i);
  v->y = static_cast<float>(j);
  v->z = k + u;
  set_normal(v, (1 - u) * get_x_grad(i, j, k) + u * get_x_grad(i, j, k + 1),
             (1 - u) * get_y_grad(i, j, k) + u * get_y_grad(i, j, k + 1),
             (1 - u) * get_z_grad(i, j, k) + u * get_z_grad(i, j, k + 1));
  return vertex_count - 1;
}

// Places a central vertex at the mean of the cube's existing edge vertices, with the normalized
// sum of their normals, for the tilings that reference code 12.
int MarchingCubes::add_c_vertex() {
  ++internal_count;
  // The index is kept instead of the pointer, because reading the edge vertices happens after
  // new_vertex may have moved the buffer.
  int const c = vertex_count;
  new_vertex();
  float x = 0, y = 0, z = 0, nx = 0, ny = 0, nz = 0, count = 0;
  for (int e = 0; e < 12; ++e) {
    int vid = edge_vertex(e);
    if (vid < 0) continue;
    MCVertex const& v = vertices[vid];
    x += v.x;
    y += v.y;
    z += v.z;
    nx += v.nx;
    ny += v.ny;
    nz += v.nz;
    count += 1;
  }
  MCVertex* v = vertices + c;
  // With no edge vertices the position stays at the origin from the zeroed record.
  if (count > 0) {
    v->x = x / count;
    v->y = y / count;
    v->z = z / count;
  }
  set_normal(v, nx, ny, nz);
  return c;
}

// Edge codes relative to corner 0 at (i, j, k): 0-3 lie on the k face, 4-7 on the k+1 face, and
// 8-11 are the z edges at the four columns.
int MarchingCubes::edge_vertex(int code) const {
  switch (code) {
    case 0: return get_x_vert(i, j, k);
    case 1: return get_y_vert(i + 1, j, k);
    case 2: return get_x_vert(i, j + 1, k);
    case 3: return get_y_vert(i, j, k);
    case 4: return get_x_vert(i, j, k + 1);
    case 5: return get_y_vert(i + 1, j, k + 1);
    case 6: return get_x_vert(i, j + 1, k + 1);
    case 7: return get_y_vert(i, j, k + 1);
    case 8: return get_z_vert(i, j, k);
    case 9: return get_z_vert(i + 1, j, k);
    case 10: return get_z_vert(i + 1, j + 1, k);
    case 11: return get_z_vert(i, j + 1, k);
    default: return -1;
  }
}

// trig holds 3 * n edge codes; code 12 stands for the central vertex v12, which must already
// exist. A triangle with any vertex below zero is skipped, and the other triangles are still
// emitted.
void MarchingCubes::add_triangle(signed char const* trig, char n, int v12) {
  int tv[3] = {-1, -1, -1};
  bool valid = true;
  for (int t = 0; t < 3 * n; ++t) {
    int const code = trig[t];
    tv[t % 3] = code == 12 ? v12 : edge_vertex(code);
    if (tv[t % 3] < 0) {
      std::printf("Marching Cubes: invalid triangle %d\n", triangle_count + 1);
      print_cube();
      valid = false;
    }
    if (t % 3 == 2) {
      // A triangle on a missing vertex would point outside the vertex
      // buffer: it is reported above and left out.
      if (valid) {
        if (triangle_count >= triangle_capacity) grow_triangles();
        triangles[triangle_count++] = MCTriangle{tv[0], tv[1], tv[2]};
      }
      // Resets the flag for the next triangle.
      valid = true;
    }
  }
}

// A, B, C and D are the face's corners in cyclic order; the sign of face * A * (A*C - B*D) decides
// the result, and negative codes invert it. For example, A = C = 2 and B = D = -1 with face 1 give
// det 3 and true. A near-zero det falls back to the sign of the code: A = C = 1 and B = D = -1
// give det 0, so the result is face >= 0.
bool MarchingCubes::test_face(signed char face) {
  float A, B, C, D;
  switch (face) {
    case -1: case 1: A = cube[0]; B = cube[4]; C = cube[5]; D = cube[1]; break;
    case -2: case 2: A = cube[1]; B = cube[5]; C = cube[6]; D = cube[2]; break;
    case -3: case 3: A = cube[2]; B = cube[6]; C = cube[7]; D = cube[3]; break;
    case -4: case 4: A = cube[3]; B = cube[7]; C = cube[4]; D = cube[0]; break;
    case -5: case 5: A = cube[0]; B = cube[3]; C = cube[2]; D = cube[1]; break;
    case -6: case 6: A = cube[4]; B = cube[7]; C = cube[6]; D = cube[5]; break;
    default:
      std::printf("Invalid face code %d\n", face);
      print_cube();
      A = B = C = D = 0;
  }
  float const det = A * C - B * D;
  if (std::fabs(det) < kEps) return face >= 0;
  return face * A * det >= 0;
}

bool MarchingCubes::test_interior(signed char s) {
  float t, At = 0, Bt = 0, Ct = 0, Dt = 0, a, b;
  int edge = -1;
  // Cases 4 and 10 take t at the extremum of the quadratic a*t^2 + b*t + ... in the slice
  // determinant along z. Cases 6, 7, 12 and 13 instead slice through the surface crossing on a
  // reference edge from the tables.
  switch (cube_case) {
    case 4:
    case 10:
      a = (cube[4] - cube[0]) * (cube[6] - cube[2]) - (cube[7] - cube[3]) * (cube[5] - cube[1]);
      b = cube[2] * (cube[4] - cube[0]) + cube[0] * (cube[6] - cube[2]) -
          cube[1] * (cube[7] - cube[3]) - cube[3] * (cube[5] - cube[1]);
      t = -b / (2 * a);
      // An extremum outside the cube leaves the answer to the sign of s alone.
      if (t < 0 || t > 1) return s > 0;
      At = cube[0] + (cube[4] - cube[0]) * t;
      Bt = cube[3] + (cube[7] - cube[3]) * t;
      Ct = cube[2] + (cube[6] - cube[2]) * t;
      Dt = cube[1] + (cube[5] - cube[1]) * t;
      break;
    case 6:
    case 7:
    case 12:
    case 13:
      switch (cube_case) {
        case 6: edge = test6[config][2]; break;
        case 7: edge = test7[config][4]; break;
        case 12: edge = test12[config][3]; break;
        default: edge = tiling13_5_1[config][subconfig][0]; break;
      }
      {
        // Corners of the reference edge, then the three parallel edges of
        // the slice through its crossing point.
        static const signed char slice[12][8] = {
            {0, 1, 3, 2, 7, 6, 4, 5}, {1, 2, 0, 3, 4, 7, 5, 6}, {2, 3, 1, 0, 5, 4, 6, 7},
            {3, 0, 2, 1, 6, 5, 7, 4}, {4, 5, 7, 6, 3, 2, 0, 1}, {5, 6, 4, 7, 0, 3, 1, 2},
            {6, 7, 5, 4, 1, 0, 2, 3}, {7, 4, 6, 5, 2, 1, 3, 0}, {0, 4, 3, 7, 2, 6, 1, 5},
            {1, 5, 0, 4, 3, 7, 2, 6}, {2, 6, 1, 5, 0, 4, 3, 7}, {3, 7, 2, 6, 1, 5, 0, 4}};
        if (edge < 0 || edge > 11) {
          std::printf("Invalid edge %d\n", edge);
          print_cube();
          // With an invalid edge, At..Dt stay zero, so test is 15 below and the result is s < 0;
          // the same holds for the default branch.
          break;
        }
        signed char const* q = slice[edge];
        t = cube[q[0]] / (cube[q[0]] - cube[q[1]]);
        // The slice corner on the reference edge lies on the surface, so its value is zero.
        At = 0;
        Bt = cube[q[2]] + (cube[q[3]] - cube[q[2]]) * t;
        Ct = cube[q[4]] + (cube[q[5]] - cube[q[4]]) * t;
        Dt = cube[q[6]] + (cube[q[7]] - cube[q[6]]) * t;
      }
      break;
    default:
      std::printf("Invalid ambiguous case %d\n", cube_case);
      print_cube();
      break;
  }

  // Bit p is set when the slice corner p is non-negative. The diagonal patterns 5 and 10 are
  // ambiguous and are decided by the slice determinant; three or more set corners give s < 0.
  int test = 0;
  if (At >= 0) test += 1;
  if (Bt >= 0) test += 2;
  if (Ct >= 0) test += 4;
  if (Dt >= 0) test += 8;
  switch (test) {
    case 5: return At * Ct - Bt * Dt < kEps ? s > 0 : s < 0;
    case 10: return At * Ct - Bt * Dt >= kEps ? s > 0 : s < 0;
    case 7: case 11: case 13: case 14: case 15: return s < 0;
    default: return s > 0;
  }
}

void MarchingCubes::process_cube() {
  // The classic table rows end at the first -1, with at most five triangles.
  if (classic_mode) {
    signed char const* row = casesClassic[cube_index];
    char n = 0;
    while (n < 5 && row[3 * n] != -1) ++n;
    add_triangle(row, n);
    return;
  }

  int v12 = -1;
  // The cases table gives the topological case and the configuration index into that case's tiling
  // tables.
  cube_case = static_cast<unsigned char>(cases[cube_index][0]);
  config = static_cast<unsigned char>(cases[cube_index][1]);
  subconfig = 0;

  switch (cube_case) {
    case 0:
      break;
    case 1: add_triangle(tiling1[config], 1); break;
    case 2: add_triangle(tiling2[config], 2); break;
    case 3:
      if (test_face(test3[config])) add_triangle(tiling3_2[config], 4);
      else add_triangle(tiling3_1[config], 2);
      break;
    case 4:
      if (test_interior(test4[config])) add_triangle(tiling4_1[config], 2);
      else add_triangle(tiling4_2[config], 6);
      break;
    case 5: add_triangle(tiling5[config], 3); break;
    case 6:
      if (test_face(test6[config][0])) add_triangle(tiling6_2[config], 5);
      else if (test_interior(test6[config][1])) add_triangle(tiling6_1_1[config], 3);
      else add_triangle(tiling6_1_2[config], 7);
      break;
    case 7:
      // Three face-test bits select one of the eight subcases of case 7.
      if (test_face(test7[config][0])) subconfig += 1;
      if (test_face(test7[config][1])) subconfig += 2;
      if (test_face(test7[config][2])) subconfig += 4;
      switch (subconfig) {
        case 0: add_triangle(tiling7_1[config], 3); break;
        case 1: add_triangle(tiling7_2[config][0], 5); break;
        case 2: add_triangle(tiling7_2[config][1], 5); break;
        // The central vertex must be added before add_triangle, because these tilings reference
        // code 12.
        case 3: v12 = add_c_vertex(); add_triangle(tiling7_3[config][0], 9, v12); break;
        case 4: add_triangle(tiling7_2[config][2], 5); break;
        case 5: v12 = add_c_vertex(); add_triangle(tiling7_3[config][1], 9, v12); break;
        case 6: v12 = add_c_vertex(); add_triangle(tiling7_3[config][2], 9, v12); break;
        case 7:
          if (test_interior(test7[config][3])) add_triangle(tiling7_4_2[config], 9);
          else add_triangle(tiling7_4_1[config], 5);
          break;
      }
      break;
    case 8: add_triangle(tiling8[config], 2); break;
    case 9: add_triangle(tiling9[config], 4); break;
    case 10:
      if (test_face(test10[config][0])) {
        if (test_face(test10[config][1])) {
          add_triangle(tiling10_1_1_[config], 4);
        } else {
          v12 = add_c_vertex();
          add_triangle(tiling10_2[config], 8, v12);
        }
      } else if (test_face(test10[config][1])) {
        v12 = add_c_vertex();
        add_triangle(tiling10_2_[config], 8, v12);
      } else if (test_interior(test10[config][2])) {
        add_triangle(tiling10_1_1[config], 4);
      } else {
        add_triangle(tiling10_1_2[config], 8);
      }
      break;
    case 11: add_triangle(tiling11[config], 4); break;
    case 12:
      if (test_face(test12[config][0])) {
        if (test_face(test12[config][1])) {
          add_triangle(tiling12_1_1_[config], 4);
        } else {
          v12 = add_c_vertex();
          add_triangle(tiling12_2[config], 8, v12);
        }
      } else if (test_face(test12[config][1])) {
        v12 = add_c_vertex();
        add_triangle(tiling12_2_[config], 8, v12);
      } else if (test_interior(test12[config][2])) {
        add_triangle(tiling12_1_1[config], 4);
      } else {
        add_triangle(tiling12_1_2[config], 8);
      }
      break;
    case 13: {
      for (int f = 0; f < 6; ++f)
        if (test_face(test13[config][f])) subconfig += static_cast<unsigned char>(1 << f);
      int const s = subconfig13[subconfig];
      if (s == 0) {
        add_triangle(tiling13_1[config], 4);
      } else if (s >= 1 && s <= 6) {
        add_triangle(tiling13_2[config][s - 1], 6);
      } else if (s >= 7 && s <= 18) {
        v12 = add_c_vertex();
        add_triangle(tiling13_3[config][s - 7], 10, v12);
      } else if (s >= 19 && s <= 22) {
        v12 = add_c_vertex();
        add_triangle(tiling13_4[config][s - 19], 12, v12);
      } else if (s >= 23 && s <= 26) {
        // subconfig is rewritten to the 0-3 index so that test_interior, in its case 13 branch,
        // reads tiling13_5_1[config][subconfig] for its reference edge.
        subconfig = static_cast<unsigned char>(s - 23);
        if (test_interior(test13[config][6])) add_triangle(tiling13_5_1[config][subconfig], 6);
        else add_triangle(tiling13_5_2[config][subconfig], 10);
      } else if (s >= 27 && s <= 38) {
        v12 = add_c_vertex();
        add_triangle(tiling13_3_[config][s - 27], 10, v12);
      } else if (s >= 39 && s <= 44) {
        add_triangle(tiling13_2_[config][s - 39], 6);
      } else if (s == 45) {
        add_triangle(tiling13_1_[config], 4);
      } else {
        // Face tests decided within the epsilon can combine in a way no
        // trilinear field does.  Leaving the cube empty would open a hole
        // where the neighbours follow those same face decisions, so each
        // boundary loop gets a disc.
        say("Marching Cubes: Impossible case 13?");
        print_cube();
        signed char const* row = impossible13[config][subconfig];
        char n = 0;
        while (n < 10 && row[3 * n] != -1) ++n;
        add_triangle(row, n);
      }
      break;
    }
    case 14: add_triangle(tiling14[config], 4); break;
  }
}
