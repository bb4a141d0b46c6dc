#!/usr/bin/env python3
"""Writes the bundled sample meshes (.m text) used by scripts/demo.sh.

  sphere.m    icosphere of radius 1, 320 faces
  cylinder.m  open cylinder of radius 1 and height 2, 24 x 8 quads split
              into triangles, vertex "uv" = (angle / 2pi, height / 2)
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write_mesh(path, verts, faces, vattr=None):
    with open(path, "w") as f:
        for i, p in enumerate(verts, 1):
            line = "Vertex %d %.6g %.6g %.6g" % (i, p[0], p[1], p[2])
            if vattr:
                line += " {%s}" % vattr[i - 1]
            f.write(line + "\n")
        for i, t in enumerate(faces, 1):
            f.write("Face %d %d %d %d\n" % (i, t[0] + 1, t[1] + 1, t[2] + 1))


def icosphere(levels):
    t = (1 + 5 ** 0.5) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
             (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    verts = [tuple(c / math.sqrt(sum(x * x for x in v)) for c in v) for v in verts]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
             (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
             (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(levels):
        cache = {}

        def mid(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                p = [(verts[a][k] + verts[b][k]) / 2 for k in range(3)]
                n = math.sqrt(sum(x * x for x in p))
                verts.append(tuple(x / n for x in p))
                cache[key] = len(verts) - 1
            return cache[key]

        new = []
        for a, b, c in faces:
            ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
            new += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = new
    return verts, faces


def cylinder(nu, nv):
    verts, uv, faces = [], [], []
    for j in range(nv + 1):
        for i in range(nu):
            a = 2 * math.pi * i / nu
            verts.append((math.cos(a), math.sin(a), 2.0 * j / nv))
            uv.append("uv=(%.6g %.6g)" % (i / nu, j / nv))
    for j in range(nv):
        for i in range(nu):
            a, b = j * nu + i, j * nu + (i + 1) % nu
            c, d = a + nu, b + nu
            faces += [(a, b, d), (a, d, c)]
    return verts, faces, uv


if __name__ == "__main__":
    v, f = icosphere(2)
    write_mesh(os.path.join(HERE, "sphere.m"), v, f)
    v, f, uv = cylinder(24, 8)
    write_mesh(os.path.join(HERE, "cylinder.m"), v, f, uv)
