// Operations over meshes: boundary loops and components, genus text, hole
// filling, face triangulation, dihedral and solid angles, collapse costs,
// vertex normals, edge-swap retriangulation and projection onto a mesh
// neighbourhood.
#pragma once

#include "Kr/BHashStruct.h"
#include "Kr/Facedistance.h"
#include "Kr/GMesh.h"
#include "Kr/Queue.h"
#include "Kr/Set.h"
#include "Kr/Stat.h"

void GatherBoundary(const Mesh& mesh, Edge e, Queue<MEdge*>& queuee);
void GatherComponent(const Mesh& mesh, Face f, Set<MFace*>& setf);
void GatherComponentV(const Mesh& mesh, Face f, Set<MFace*>& setf);
void MeshStatBoundaries(const Mesh& mesh, Stat& Sbound);
void MeshStatComponents(const Mesh& mesh, Stat& Scompf);
const char* MeshGenusString(const Mesh& mesh);
void MeshRemoveBoundary(Mesh& mesh, Edge erep, Set<MFace*>& ret_setf);
int TriangulateFace(GMesh& mesh, Face f);
float EdgeDihedralAngleCos(const GMesh& mesh, Edge e);
float VertexSolidAngle(const GMesh& mesh, Vertex v);
float CollapseEdgeHackCriterion(const GMesh& mesh, Edge e);
float CollapseEdgeVolumeCriterion(const GMesh& mesh, Edge e);
float CollapseEdgeQemCriterion(const GMesh& mesh, Edge e);

// ---- vertex normals ----

class Vnors {
 public:
  enum NorType { DEFAULT_NOR, ANGLE_NOR, SUM_NOR, AREA_NOR, TARVO_NOR, SUBDIV_NOR };
  Vnors() : _mfnor(nullptr) {}
  ~Vnors() { clear(); }
  Vnors(const Vnors&) = delete;
  Vnors& operator=(const Vnors&) = delete;
  void clear();
  // The normal of the vertex's corner in face f.
  const Vector& norm(Face f) const { return _mfnor ? *_mfnor->get(f) : _nor; }

  Map<MFace*, Vector*>* _mfnor;
  Vector _nor;
};

// Fills vnors for v; returns the number of smooth regions computed.
int ComputeVnors(const GMesh& mesh, Vertex v, Vnors& vnors, Vnors::NorType nortype);
// 1 when e is a discontinuity at v (boundary, sharp, or differing wedge ids).
int sharp(const GMesh& mesh, Vertex v, Edge e);
int extraordinarycreasev(const GMesh& mesh, Vertex v);
// Arc cosine of x clamped to [-1, 1].
float myacos(float x);

// ---- edge-swap retriangulation ----

class SetEdge : public HashStruct<MEdge> {
 public:
  SetEdge();
};

typedef int (*EDGEF)(const GMesh& mesh, Edge e);
int retriangulate(GMesh& mesh, SetEdge& sete, int recurse, Set<MVertex*>* setvr, float mincos,
                  EDGEF fdoswap, EDGEF fdel, EDGEF fadd);
int RetriangulateAll(GMesh& mesh, float mincos, EDGEF fdoswap, EDGEF fdel, EDGEF fadd);
int RetriangulateFromEdge(GMesh& mesh, Edge e, float mincos, EDGEF fdoswap, EDGEF fdel,
                          EDGEF fadd);
int RetriangulateOneEdge(GMesh& mesh, Edge e, float mincos, EDGEF fdoswap, EDGEF fdel,
                         EDGEF fadd);
int CircumRadiusSwapCrit(const GMesh& mesh, Edge e);
int DiagonalDistanceSwapCrit(const GMesh& mesh, Edge e);

// ---- projection onto a mesh neighbourhood ----

float ProjectPNeighb(const GMesh& mesh, const Point& p, Face& pf, Bary& ret_bary,
                     Point& ret_clp, int fast);
float LBDistPTri(const Point& p, const Point& p1, const Point& p2, const Point& p3);
