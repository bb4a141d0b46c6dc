/*
 * Moves per-vertex data between meshes through the key-value text each vertex carries. Vertices of
 * two meshes are paired by id through partner, which throws out_of_range when the second mesh
 * lacks an id; MatGeom2UV instead pairs by nearest position. PostoC stores positions under the key
 * conformal, and CtoPos later moves them back into the points. Morph, AddUV and MatGeom2UV append
 * raw text, so each call adds it again.
 */
#include <cstdio>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>

#include "quorin/MeshTools.h"

namespace Teskel {

namespace {

// snprintf cuts off output longer than the 160-byte buffer instead of overflowing it.
std::string format3(const char* fmt, double a, double b, double c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

// The vertex of `other` with the id of v; the two meshes must share ids.
Vertex* partner(Solid* other, Vertex* v) {
  Vertex* w = other->idVertex(v->id());
  if (!w) throw std::out_of_range("vertex " + std::to_string(v->id()) + " has no partner in the second mesh");
  return w;
}

void appendToken(std::string& s, const std::string& token) {
  if (!s.empty()) s += ' ';
  s += token;
}

}  // namespace

void MatGeom2UV(Solid* reference, Solid* target) {
  // Brute-force nearest neighbour by Euclidean distance: every reference vertex is scanned for
  // each target vertex, and the strict comparison keeps the first of equally near ones.
  for (SolidVertexIterator it(target); !it.end(); ++it) {
    Vertex* t = *it;
    Vertex* best = nullptr;
    double bestDist = std::numeric_limits<double>::infinity();
    for (SolidVertexIterator jt(reference); !jt.end(); ++jt) {
      const double d = ((*jt)->point() - t->point()).norm();
      if (!best || d < bestDist) {
        best = *jt;
        bestDist = d;
      }
    }
    if (!best) throw std::domain_error("geometry match: the reference mesh has no vertex");
    // The reference vertex's whole string is appended, space-separated, not a single key.
    appendToken(t->string(), best->string());
  }
}

void PostoC(Solid* first, Solid* second) {
  for (SolidVertexIterator it(first); !it.end(); ++it) {
    const Point& p = partner(second, *it)->point();
    Trait::updateTraitString((*it)->string(), "conformal", format3("%g %g %g", p[0], p[1], p[2]));
  }
}

void CtoPos(Solid* mesh) {
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Vertex* v = *it;
    const std::string value = Trait::getTraitValue(v->string(), "conformal");
    float x, y, z;
    // A missing key or fewer than three numbers leaves the point where it is; values are parsed
    // into floats.
    if (value.empty() || std::sscanf(value.c_str(), "%g %g %g", &x, &y, &z) != 3) {
      // Reported and left in place rather than given a neighbour's position.
      std::cerr << "No Conformal attribute found!" << v->id() << std::endl;
      continue;
    }
    v->point() = Point(x, y, z);
  }
}

void CalculateNormal(Solid* mesh) {
  for (SolidFaceIterator it(mesh); !it.end(); ++it) {
    Face* f = *it;
    HalfEdge* he = f->m_halfedge;
    const Point& p0 = he->m_vertex->point();
    const Point& p1 = he->m_next->m_vertex->point();
    const Point& p2 = he->m_next->m_next->m_vertex->point();
    // Normal from the first three vertices of the face's half-edge loop, as the cross product of
    // two consecutive edges.
    Point n = (p1 - p0) ^ (p2 - p1);
    n /= n.norm();
    FaceNormalTrait* t = pTrait<FaceNormalTrait>(f);
    // The trait is created on the first call and overwritten on later ones.
    if (!t) {
      t = new FaceNormalTrait();
      add_trait(f, t);
    }
    t->m_normal = n;
  }
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Vertex* v = *it;
    Point sum;
    int count = 0;
    HalfEdge* last = v->most_ccw_out_halfedge();
    // Rotates counter-clockwise from the most clockwise out half-edge until the most
    // counter-clockwise one, or until a rotation gives null.
    for (HalfEdge* he = v->most_clw_out_halfedge(); he; he = he->ccw_rotate_about_source()) {
      sum += pTrait<FaceNormalTrait>(he->m_face)->m_normal;
      ++count;
      if (he == last) break;
    }
    if (count == 0) throw std::domain_error("normals: vertex " + std::to_string(v->id()) + " lies on no face");
    // Plain average of the face normals, neither area-weighted nor renormalised.
    sum /= count;
    Trait::updateTraitString(v->string(), "normal", format3("%f %f %f", sum[0], sum[1], sum[2]));
  }
}

void Morph(Solid* first, Solid* second, int mode) {
  // Modes outside 1 to 3 do nothing; mode 1 appends the partner's position, 2 also its normal, 3
  // also its rgb.
  if (mode < 1 || mode > 3) return;
  for (SolidVertexIterator it(first); !it.end(); ++it) {
    Vertex* w = partner(second, *it);
    const Point& p = w->point();
    std::string text = format3(" Opos=(%g %g %g)", p[0], p[1], p[2]);
    if (mode >= 2) text += " Onormal=(" + Trait::getTraitValue(w->string(), "normal") + ")";
    if (mode == 3) text += " Orgb=(" + Trait::getTraitValue(w->string(), "rgb") + ")";
    (*it)->string() += text;
  }
}

void AddColor(Vertex* v, float r, float g, float b) {
  Trait::updateTraitString(v->string(), "rgb", format3("%f %f %f", r, g, b));
}

void AddColor2FeaturePoints(Solid* mesh) {
  for (SolidVertexIterator it(mesh); !it.end(); ++it) {
    Vertex* v = *it;
    const std::string value = Trait::getTraitValue(v->string(), "featpoint");
    int code;
    if (value.empty() || std::sscanf(value.c_str(), "%d", &code) != 1) {
      std::cerr << "No featpoint attribute found! " << v->id() << std::endl;
      continue;
    }
    // Codes 0 to 5 get six colours and -9999 black; any other code prints a message and leaves rgb
    // as it was.
    switch (code) {
      case 0: AddColor(v, 0, 0, 1); break;
      case 1: AddColor(v, 0, 1, 0); break;
      case 2: AddColor(v, 1, 0, 0); break;
      case 3: AddColor(v, 1, 1, 0); break;
      case 4: AddColor(v, 1, 0, 1); break;
      case 5: AddColor(v, 0, 1, 1); break;
      case -9999: AddColor(v, 0, 0, 0); break;
      default: std::cout << "Unexpected value" << std::endl; break;
    }
  }
}

void AddUV(Solid* first, Solid* second) {
  for (SolidVertexIterator it(first); !it.end(); ++it) {
    // Only x and y of the partner's position become uv.
    const Point& p = partner(second, *it)->point();
    char buf[96];
    std::snprintf(buf, sizeof buf, " uv=(%f %f)", p[0], p[1]);
    (*it)->string() += buf;
  }
}

namespace {

void transferKey(Solid* source, Solid* target, const char* key) {
  for (SolidVertexIterator it(source); !it.end(); ++it) {
    // A source vertex without a partner in target throws; target vertices with no source
    // counterpart are left alone.
    Vertex* t = partner(target, *it);
    Trait::updateTraitString(t->string(), key, Trait::getTraitValue((*it)->string(), key));
  }
}

}  // namespace

void TransferUV(Solid* source, Solid* target) { transferKey(source, target, "uv"); }

void TransferColor(Solid* source, Solid* target) { transferKey(source, target, "rgb"); }

}  // namespace Teskel
