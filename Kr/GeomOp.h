// Euler angles of frames and scalar measures of triangles and vertex
// neighbourhoods.
#pragma once

#include "Kr/Geometry.h"

// Radius of the circumscribed circle; 1e10 for a degenerate triangle.
float CircumRadius(const Point& p0, const Point& p1, const Point& p2);
// Radius of the inscribed circle; 0 for a degenerate triangle.
float InRadius(const Point& p0, const Point& p1, const Point& p2);
// Circumradius over inradius (2 when equilateral); 1e10 when degenerate.
float AspectRatio(const Point& p0, const Point& p1, const Point& p2);
// Cosine of the angle between the faces (p1,p2,po1) and (p1,po2,p2) at edge
// p1 p2: 1 when flat, -2 when a face is degenerate.
float DihedralAngleCos(const Point& p1, const Point& p2, const Point& po1,
                       const Point& po2);
// Signed angle between the two face normals; -10 when undefined.
float SignedDihedralAngle(const Point& p1, const Point& p2, const Point& po1,
                          const Point& po2);
// Solid angle of the polygon pa[0..np-1] seen from p.
float SolidAngle(const Point& p, const Point* pa, int np);
// Cosine of the turn between directions p1->p2 and p2->p3; -2 when null.
float AngleCos(const Point& p1, const Point& p2, const Point& p3);
