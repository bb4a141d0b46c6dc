#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

#include "quorin/MeshTools.h"

namespace Teskel {

namespace {

// Degrees to radians with the ten-decimal constant the stored results were
// made with.
double radians(double degrees) { return degrees / 180.0 * 3.1415926535; }

struct VRange {
  double vmin, vmax;
};

// Smallest and largest second uv coordinate; every vertex must carry "uv".
VRange vRange(Solid* mesh) {
  SolidVertexIterator it(mesh);
  if (it.end()) throw std::domain_error("automatic rotation: the mesh has no vertex");
  VRange r;
  r.vmin = r.vmax = Trait::getUV((*it)->string())[1];
  for (; !it.end(); ++it) {
    const double v = Trait::getUV((*it)->string())[1];
    if (v < r.vmin) r.vmin = v;
    if (v > r.vmax) r.vmax = v;
  }
  return r;
}

// Hippocampus rule: turn when the lowest point (smallest z; the smallest id
// among equals) lies in the upper half of the v range.
bool hippoNeedsTurn(Solid* mesh) {
  VRange range = vRange(mesh);
  Vertex* lowest = nullptr;
  for (SolidVertexIterator it(mesh); !it.end(); ++it)
    if (!lowest || (*it)->point()[2] < lowest->point()[2]) lowest = *it;
  const double r = Trait::getUV(lowest->string())[1];
  return (r - range.vmin) > (range.vmax - r);
}

// Ventricle rule: the reference is the largest v on the landmark curve of the
// index; turn when it lies in the lower half of the v range.
bool ventNeedsTurn(Solid* mesh, int index) {
  VRange range = vRange(mesh);
  const char* label = index == 0 ? "2" : index == 1 ? "1" : index == 2 ? "3" : "";
  bool found = false;
  double r = 0;
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Vertex* v = *it;
    if (Trait::getTraitValue(v->string(), "landmarkindex") != label) continue;
    const double vv = Trait::getUV(v->string())[1];
    if (!found || vv > r) r = vv;
    found = true;
  }
  if (!found) {
    std::cerr << "automatic rotation: no vertex carries landmarkindex " << '"' << label << '"'
              << "; the parameter domain is left as it is" << std::endl;
    return false;
  }
  if ((range.vmax - r) > (r - range.vmin)) {
    std::cout << "Auto Rotation" << std::endl;
    return true;
  }
  return false;
}

}  // namespace

void RotateGeometryDomain(Solid* mesh, double angle, int axis) {
  if (axis < 0 || axis > 2) return;
  const double t = radians(angle);
  const double s = std::sin(t), c = std::cos(t);
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Point& p = (*it)->point();
    if (axis == 0) {
      const double y = static_cast<float>(p[1]), z = static_cast<float>(p[2]);
      p[1] = y * c - z * s;
      p[2] = y * s + z * c;
    } else if (axis == 1) {
      const double x = static_cast<float>(p[0]), z = static_cast<float>(p[2]);
      p[0] = x * c + z * s;
      p[2] = z * c - x * s;
    } else {
      const double x = static_cast<float>(p[0]), y = static_cast<float>(p[1]);
      p[0] = x * c - y * s;
      p[1] = x * s + y * c;
    }
  }
}

void RotateParameterDomain(Solid* mesh, double angle) {
  const double t = radians(angle);
  const double s = std::sin(t), c = std::cos(t);
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Vertex* v = *it;
    const std::string value = Trait::getTraitValue(v->string(), "uv");
    float u = 0, w = 0;
    if (value.empty() || std::sscanf(value.c_str(), "%f %f", &u, &w) != 2) {
      // Reported and left alone: a neighbour's value would be a wrong uv.
      std::cerr << "No UV attribut found! " << v->id() << std::endl;
      continue;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g %g", u * c + w * s, w * c - u * s);
    Trait::updateTraitString(v->string(), "uv", buf);
  }
}

void AutRotateHippo(Solid* mesh) {
  if (hippoNeedsTurn(mesh)) RotateParameterDomain(mesh, 180);
}

void AutRotateHippoSplit(Solid* whole, Solid* first, Solid* second) {
  if (hippoNeedsTurn(whole)) {
    RotateParameterDomain(first, 180);
    RotateParameterDomain(second, 180);
  }
}

void AutoRotateVent(Solid* mesh, int index) {
  if (ventNeedsTurn(mesh, index)) RotateParameterDomain(mesh, 180);
}

void AutoRotateVentSplit(Solid* whole, int index, Solid* first, Solid* second) {
  if (ventNeedsTurn(whole, index)) {
    RotateParameterDomain(first, 180);
    RotateParameterDomain(second, 180);
  }
}

Point WeightCenter(Solid* mesh) {
  Point sum;
  int n = 0;
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    sum += (*it)->point();
    ++n;
  }
  sum /= n;
  std::cout << "Weight Center: " << sum[0] << " " << sum[1] << " " << sum[2] << std::endl;
  return sum;
}

void AlignVentSurf(Solid* first, Solid* second) {
  const Point c1 = WeightCenter(first);
  const Point c2 = WeightCenter(second);
  const Point m = (c1 + c2) * 0.5;
  std::cout << "Combined Weight Center: " << m[0] << " " << m[1] << " " << m[2] << std::endl;
  Translation(first, m);
  Translation(second, m);
}

}  // namespace Teskel
