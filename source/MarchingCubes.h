#pragma once

// Isosurface extraction from a regular grid of samples: marching cubes with
// face and interior ambiguity tests and central vertices, so that the mesh
// has the topology of the trilinear interpolant and is closed wherever the
// surface does not leave the grid.  Positions stay in sample-index units
// until a writer maps them to world coordinates.

struct MCVertex {
  float x, y, z;     // position in sample-index units
  float nx, ny, nz;  // unit normal, toward increasing values
};

struct MCTriangle {
  int v1, v2, v3;  // 0-based vertex indices
};

class MarchingCubes {
 public:
  explicit MarchingCubes(int size_x = -1, int size_y = -1, int size_z = -1);
  ~MarchingCubes();
  MarchingCubes(MarchingCubes const&) = delete;
  MarchingCubes& operator=(MarchingCubes const&) = delete;

  int size_x() const { return _size_x; }
  int size_y() const { return _size_y; }
  int size_z() const { return _size_z; }

  void set_resolution(int size_x, int size_y, int size_z);
  void init_all();
  void init_temps();
  void clean_temps();
  void clean_all();

  void set_data(float value, int i, int j, int k) { data[index(i, j, k)] = value; }
  float get_data(int i, int j, int k) const { return data[index(i, j, k)]; }

  int get_x_vert(int i, int j, int k) const { return x_verts[index(i, j, k)]; }
  int get_y_vert(int i, int j, int k) const { return y_verts[index(i, j, k)]; }
  int get_z_vert(int i, int j, int k) const { return z_verts[index(i, j, k)]; }
  void set_x_vert(int v, int i, int j, int k) { x_verts[index(i, j, k)] = v; }
  void set_y_vert(int v, int i, int j, int k) { y_verts[index(i, j, k)] = v; }
  void set_z_vert(int v, int i, int j, int k) { z_verts[index(i, j, k)] = v; }

  float get_x_grad(int i, int j, int k) const;
  float get_y_grad(int i, int j, int k) const;
  float get_z_grad(int i, int j, int k) const;

  // Extracts the isosurface at the given value.
  void run(float iso);
  void print_cube() const;

  // Output (MarchingCubesIO.cpp).
  void correct_vertex_position(float theta, float phi);
  void writeIV(char const* path, float ox, float oy, float oz, float s, float c,
               double theta, double phi, int axis_flag);
  void writeOBJ(char const* path, float ox, float oy, float oz, float s, float c,
                double theta, double phi, int axis_flag);
  void writeISO(char const* path);

  int internal_count;      // central vertices added since construction
  float*** level_set;      // owner's level-set function, indexed [z][y][x]
  bool classic_mode;       // use the classic 256-case table
  bool ext_data;           // the sample buffer belongs to the caller

  int _size_x, _size_y, _size_z;
  float* data;  // sample (i, j, k) at i + j*size_x + k*size_x*size_y
  int* x_verts;
  int* y_verts;
  int* z_verts;
  int vertex_count, triangle_count;
  int vertex_capacity, triangle_capacity;
  MCVertex* vertices;
  MCTriangle* triangles;

  int i, j, k;                   // corner 0 of the current cube
  float cube[8];                 // its corner values minus the iso value
  unsigned char cube_index;      // bit p set when corner p is positive
  unsigned char cube_case, config, subconfig;

 private:
  long index(int i, int j, int k) const {
    return i + static_cast<long>(_size_x) * (j + static_cast<long>(_size_y) * k);
  }
  void compute_intersection_points(float iso);
  void process_cube();
  bool test_face(signed char face);
  bool test_interior(signed char s);
  int add_x_vertex();
  int add_y_vertex();
  int add_z_vertex();
  int add_c_vertex();
  int edge_vertex(int code) const;
  void add_triangle(signed char const* trig, char n, int v12 = -1);
  MCVertex* new_vertex();
  void grow_vertices();
  void grow_triangles();
};
