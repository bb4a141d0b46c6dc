#!/usr/bin/env python3
"""Generates source/mc_tables.cpp, the lookup tables of MarchingCubes.

Every table is derived from one hand-written tiling per case and sub-case in
a canonical pose.  The 48 symmetries of the cube (rotations and reflections)
together with sign complement carry a canonical tiling to every sign pattern
and face decision; each tiling is checked to be oriented toward increasing
values, to meet the cube faces exactly along the segments that the face
decisions call for, and to have the expected topology.  Only the tunnels
without a central vertex put edges inside an ambiguous face; they follow a
rule that keeps two neighbouring cubes from ever sharing such an edge.  Face
decisions that no trilinear field gives (case 13) get one disc per loop.

Usage: mc_gen_tables.py [output.cpp]   (standard output when no path)
"""
import itertools
import sys

# Corner p of the cube whose corner 0 is sample (i, j, k).
CORNER = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0),
          (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
# Edge codes 0..11 (12 is the central vertex).
EDGE = [(0, 1), (1, 2), (3, 2), (0, 3), (4, 5), (5, 6),
        (7, 6), (4, 7), (0, 4), (1, 5), (2, 6), (3, 7)]
CENTRE = 12
# Face codes 1..6 with the corners the face test reads as A, B, C, D.
FACE = {1: (0, 4, 5, 1), 2: (1, 5, 6, 2), 3: (2, 6, 7, 3),
        4: (3, 7, 4, 0), 5: (0, 3, 2, 1), 6: (4, 7, 6, 5)}
ALL = frozenset(range(8))


class GenError(Exception):
    pass


def require(cond, what):
    if not cond:
        raise GenError(what)


def edge_of(a, b):
    for e, (p, q) in enumerate(EDGE):
        if {p, q} == {a, b}:
            return e
    return None


def face_of(corners):
    for f, cs in FACE.items():
        if set(cs) == set(corners):
            return f
    return None


def outward(f):
    pts = [CORNER[c] for c in FACE[f]]
    for axis in range(3):
        vals = {p[axis] for p in pts}
        if len(vals) == 1:
            v = vals.pop()
            n = [0, 0, 0]
            n[axis] = 1 if v == 1 else -1
            return tuple(n)
    raise GenError('face %d is not axis aligned' % f)


def midpoint(e):
    a, b = EDGE[e]
    return tuple((CORNER[a][k] + CORNER[b][k]) / 2.0 for k in range(3))


def sub(p, q):
    return tuple(p[k] - q[k] for k in range(3))


def cross(p, q):
    return (p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2],
            p[0] * q[1] - p[1] * q[0])


def dot(p, q):
    return sum(p[k] * q[k] for k in range(3))


class Sym:
    """A symmetry of the cube, optionally followed by sign complement."""

    def __init__(self, corner_map, det, comp=False):
        self.c = corner_map
        self.det = det
        self.comp = comp
        self.e = [edge_of(corner_map[a], corner_map[b]) for a, b in EDGE] + [CENTRE]
        self.f = {f: face_of([corner_map[c] for c in cs]) for f, cs in FACE.items()}

    def with_comp(self, comp):
        return Sym(self.c, self.det, comp)

    def reverses(self):
        return (self.det < 0) != self.comp

    def pattern(self, s):
        img = frozenset(self.c[p] for p in s)
        return ALL - img if self.comp else img

    def decisions(self, d):
        return {self.f[f]: (j != self.comp) for f, j in d.items()}

    def tiling(self, tris):
        out = []
        for t in tris:
            a, b, c = (self.e[v] for v in t)
            out.append((a, c, b) if self.reverses() else (a, b, c))
        return out


def perm_sign(p):
    s = 1
    for i in range(len(p)):
        for j in range(i + 1, len(p)):
            if p[i] > p[j]:
                s = -s
    return s


def symmetries():
    """The 48 symmetries of the cube, identity first, rotations first."""
    out = []
    for perm in itertools.permutations(range(3)):
        for flips in itertools.product((0, 1), repeat=3):
            cmap = []
            for p in range(8):
                q = tuple(CORNER[p][perm[a]] ^ flips[a] for a in range(3))
                cmap.append(CORNER.index(q))
            det = perm_sign(perm) * (-1) ** sum(flips)
            out.append(Sym(cmap, det))
    out.sort(key=lambda s: -s.det)  # stable: rotations first
    return out


SYMS = symmetries()
ROTS = [s for s in SYMS if s.det > 0]


def cut_edges(s):
    return {e for e, (a, b) in enumerate(EDGE) if (a in s) != (b in s)}


def ambiguous_faces(s):
    out = []
    for f, (a, b, c, d) in FACE.items():
        if (a in s) == (c in s) and (b in s) == (d in s) and (a in s) != (b in s):
            out.append(f)
    return out


_SEGMENTS = {}


def face_segments(s, d):
    key = (frozenset(s), tuple(sorted(d.items())))
    if key not in _SEGMENTS:
        _SEGMENTS[key] = _face_segments(key[0], d)
    return _SEGMENTS[key]


def _face_segments(s, d):
    """Directed boundary segments that a tiling of pattern s (set of positive
    corners) must have on the cube faces, with d giving for every ambiguous
    face whether its positive corners are joined across it.  A segment is
    directed so that the positive region lies on the side outward x direction,
    which makes the triangle normals point toward increasing values."""
    segs = set()
    for f, cyc in FACE.items():
        fedges = [edge_of(cyc[i], cyc[(i + 1) % 4]) for i in range(4)]
        cut = [e for e in fedges if e in cut_edges(s)]
        if not cut:
            continue
        if len(cut) == 2:
            pairs = [tuple(cut)]
        else:
            require(f in d, 'no decision for ambiguous face %d' % f)
            keep_positive = not d[f]  # cut off the corners of this sign
            pairs = []
            for c in cyc:
                if (c in s) == keep_positive:
                    pairs.append(tuple(e for e in fedges if c in EDGE[e]))
        o = outward(f)
        for ea, eb in pairs:
            m0, m1 = midpoint(ea), midpoint(eb)
            m = tuple((m0[k] + m1[k]) / 2 for k in range(3))
            w = cross(o, sub(m1, m0))
            shared = set(EDGE[ea]) & set(EDGE[eb])
            c = shared.pop() if shared else cyc[0]
            side = dot(w, sub(CORNER[c], m))
            require(side != 0, 'degenerate segment')
            if (c in s) == (side > 0):
                segs.add((ea, eb))
            else:
                segs.add((eb, ea))
    return segs


def on_one_face(t):
    if CENTRE in t:
        return False
    return any(all(set(EDGE[v]) <= set(cs) for v in t) for cs in FACE.values())


UPPER_FACES = {2, 3, 6}


def face_edges(s, d, tris):
    """Triangle edges lying in a cube face without being one of its segments,
    as (face, edge codes, True when they join opposite edges of the face)."""
    expect = face_segments(s, d)
    out = []
    for t in tris:
        for x, y in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            if CENTRE in (x, y) or (x, y) in expect or (y, x) in expect:
                continue
            for f, cs in FACE.items():
                if set(EDGE[x]) | set(EDGE[y]) <= set(cs):
                    out.append((f, (x, y), not set(EDGE[x]) & set(EDGE[y])))
    return out


def crossing_faults(s, d, tris):
    """Face edges against the rule that keeps two cubes from sharing one:
    on a cube's upper faces (x, y or z = 1) a face edge joins opposite edges,
    on its lower faces it cuts off a corner.  A face is the upper face of one
    cube and the lower face of the other, so their face edges always differ."""
    return sum(1 for f, _, opposite in face_edges(s, d, tris) if opposite != (f in UPPER_FACES))


def check_tiling(s, d, tris, chi, what, face_edges_allowed=False):
    """Checks orientation, face boundary and topology of one cube's tiling."""
    cut = cut_edges(s)
    verts = {v for t in tris for v in t}
    require(verts - {CENTRE} == cut, '%s: vertices %s, cut edges %s' % (what, sorted(verts), sorted(cut)))
    directed = {}
    for t in tris:
        require(len(set(t)) == 3, '%s: degenerate triangle %s' % (what, t))
        require(not on_one_face(t), '%s: triangle %s lies in a face' % (what, t))
        for x, y in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            require((x, y) not in directed, '%s: edge %d-%d used twice the same way' % (what, x, y))
            directed[(x, y)] = True
    boundary = {(x, y) for (x, y) in directed if (y, x) not in directed}
    expect = face_segments(s, d)
    # An edge between two vertices of one face lies in that face; unless it is
    # one of the face's segments the neighbouring cube could share it.  Only
    # tunnels without a central vertex need such edges.
    if not face_edges_allowed:
        fe = face_edges(s, d, tris)
        require(not fe, '%s: edge %s lies in face %d' % (what, fe[0][1], fe[0][0]) if fe else '')
    require(boundary == expect, '%s: boundary %s, expected %s' % (what, sorted(boundary), sorted(expect)))
    nv = len(verts)
    ne = len({frozenset(k) for k in directed})
    require(nv - ne + len(tris) == chi, '%s: Euler characteristic %d, expected %d' % (what, nv - ne + len(tris), chi))


def loops(s, d):
    """The directed boundary loops of pattern s under face decisions d."""
    nxt = dict(face_segments(s, d))
    seen, out = set(), []
    for a in sorted(nxt):
        if a in seen:
            continue
        loop, x = [], a
        while x not in seen:
            seen.add(x)
            loop.append(x)
            x = nxt[x]
        out.append(loop)
    return out


def best_triangulation(poly, cost):
    """The triangulation of a polygon (triangles keeping its orientation)
    with the least total cost, costs being tuples compared in order."""
    n = len(poly)
    memo = {}

    def solve(i, j):
        if j - i < 2:
            return (0, 0, 0), []
        if (i, j) not in memo:
            best = None
            for m in range(i + 1, j):
                cl, tl = solve(i, m)
                cr, tr = solve(m, j)
                t = (poly[i], poly[m], poly[j])
                c = tuple(x + y + z for x, y, z in zip(cl, cr, cost(t)))
                if best is None or c < best[0]:
                    best = (c, tl + tr + [t])
            memo[(i, j)] = best
        return memo[(i, j)]

    return solve(0, n - 1)[1]


def discs(s, d):
    """One disc per boundary loop: the tiling used for face decisions that no
    trilinear field produces (face tests decided within the epsilon).  Each
    disc is the triangulation of its loop with no triangle in a face and the
    fewest edges in a face against the upper/lower rule, then the fewest
    edges in a face."""
    tris = []
    def cost(t):
        return (int(on_one_face(t)), crossing_faults(s, d, [t]), len(face_edges(s, d, [t])))
    for loop in loops(s, d):
        tris += best_triangulation(loop, cost)
    check_tiling(s, d, tris, len(loops(s, d)), 'discs for %s' % sorted(s), True)
    require(not crossing_faults(s, d, tris), 'discs for %s break the face-edge rule' % sorted(s))
    return tris


def same_tiling(a, b):
    def norm(t):
        i = t.index(min(t))
        return t[i:] + t[:i]
    return sorted(norm(tuple(t)) for t in a) == sorted(norm(tuple(t)) for t in b)


# ---------------------------------------------------------------------------
# Canonical poses.  Each case is named by its lexicographically first set of
# positive corners; a sub-case adds the decisions on the ambiguous faces
# (True: the positive corners are joined across the face).  Tilings list
# triangles of edge codes, normals toward the positive side.

CASE_POSE = [(), (0,), (0, 1), (0, 2), (0, 6), (0, 1, 2), (0, 1, 6), (0, 2, 5),
             (0, 1, 2, 3), (0, 1, 2, 5), (0, 1, 6, 7), (0, 1, 2, 4), (0, 1, 2, 7),
             (0, 2, 5, 7), (0, 1, 2, 6)]

F, T = False, True

# name: (positive corners, face decisions, Euler characteristic, triangles)
# Tunnels without a central vertex must put edges inside their ambiguous
# faces; those are written so that some symmetry of one of their tilings
# (CANON or TUNNEL_VARIANTS) obeys the face-edge rule in every pose.
CANON = {
    '1': ((0,), {}, 1, [(0, 8, 3)]),
    '2': ((0, 1), {}, 1, [(1, 9, 8), (1, 8, 3)]),
    '3.1': ((0, 2), {5: F}, 2, [(0, 8, 3), (1, 2, 10)]),
    '3.2': ((0, 2), {5: T}, 1, [(8, 3, 2), (8, 2, 10), (8, 10, 1), (8, 1, 0)]),
    '4.1': ((0, 6), {}, 2, [(0, 8, 3), (5, 10, 6)]),
    '4.2': ((0, 6), {}, 0, [(0, 5, 10), (0, 8, 5), (8, 6, 5), (8, 3, 6),
                            (3, 10, 6), (3, 0, 10)]),
    '5': ((0, 1, 2), {}, 1, [(2, 10, 9), (2, 9, 8), (2, 8, 3)]),
    '6.1.1': ((0, 1, 6), {2: F}, 2, [(1, 9, 8), (1, 8, 3), (5, 10, 6)]),
    '6.1.2': ((0, 1, 6), {2: F}, 0, [(1, 9, 6), (9, 8, 6), (8, 10, 6), (8, 3, 10),
                                     (3, 5, 10), (3, 6, 5), (3, 1, 6)]),
    '6.2': ((0, 1, 6), {2: T}, 1, [(6, 5, 9), (6, 9, 8), (6, 8, 3), (6, 3, 1),
                                   (6, 1, 10)]),
    '7.1': ((0, 2, 5), {5: F, 1: F, 2: F}, 3, [(0, 8, 3), (1, 2, 10), (4, 9, 5)]),
    '7.2': ((0, 2, 5), {5: T, 1: F, 2: F}, 2, [(8, 3, 2), (8, 2, 10), (8, 10, 1),
                                               (8, 1, 0), (4, 9, 5)]),
    '7.3': ((0, 2, 5), {5: T, 1: T, 2: F}, 1, [(12, 0, 9), (12, 9, 5), (12, 5, 4),
                                               (12, 4, 8), (12, 8, 3), (12, 3, 2),
                                               (12, 2, 10), (12, 10, 1), (12, 1, 0)]),
    '7.4.1': ((0, 2, 5), {5: T, 1: T, 2: T}, 2, [(0, 9, 1), (2, 10, 5), (2, 5, 4),
                                                 (2, 4, 8), (2, 8, 3)]),
    '7.4.2': ((0, 2, 5), {5: T, 1: T, 2: T}, 0, [(0, 2, 10), (1, 0, 10), (4, 8, 3),
                                                 (5, 4, 3), (10, 5, 3), (1, 10, 3),
                                                 (9, 1, 3), (9, 3, 2), (0, 9, 2)]),
    '8': ((0, 1, 2, 3), {}, 1, [(8, 11, 10), (8, 10, 9)]),
    '9': ((0, 1, 2, 5), {}, 1, [(2, 10, 5), (2, 5, 4), (2, 4, 8), (2, 8, 3)]),
    '10.1.1': ((0, 1, 6, 7), {2: F, 4: F}, 2, [(1, 9, 8), (1, 8, 3), (5, 10, 11),
                                               (5, 11, 7)]),
    '10.1.2': ((0, 1, 6, 7), {2: F, 4: F}, 0, [(1, 9, 7), (9, 11, 7), (9, 8, 11),
                                               (8, 10, 11), (8, 3, 10), (3, 5, 10),
                                               (3, 7, 5), (3, 1, 7)]),
    '10.2': ((0, 1, 6, 7), {2: T, 4: F}, 1, [(12, 1, 10), (12, 10, 11), (12, 11, 7),
                                             (12, 7, 5), (12, 5, 9), (12, 9, 8),
                                             (12, 8, 3), (12, 3, 1)]),
    '11': ((0, 1, 2, 4), {}, 1, [(2, 10, 9), (2, 9, 4), (2, 4, 7), (2, 7, 3)]),
    '12.1.1': ((0, 1, 2, 7), {3: F, 4: F}, 2, [(2, 10, 9), (2, 9, 8), (2, 8, 3),
                                               (6, 11, 7)]),
    '12.1.2': ((0, 1, 2, 7), {3: F, 4: F}, 0, [(3, 2, 6), (8, 3, 6), (9, 8, 6),
                                               (9, 6, 11), (9, 11, 7), (10, 9, 7),
                                               (2, 10, 7), (2, 7, 6)]),
    '12.2': ((0, 1, 2, 7), {3: T, 4: F}, 1, [(12, 2, 11), (12, 11, 7), (12, 7, 6),
                                             (12, 6, 10), (12, 10, 9), (12, 9, 8),
                                             (12, 8, 3), (12, 3, 2)]),
    '13.1': ((0, 2, 5, 7), {1: F, 2: F, 3: F, 4: F, 5: F, 6: F}, 4,
             [(0, 8, 3), (1, 2, 10), (4, 9, 5), (6, 11, 7)]),
    '13.2': ((0, 2, 5, 7), {1: T, 2: F, 3: F, 4: F, 5: F, 6: F}, 3,
             [(5, 4, 8), (5, 8, 3), (5, 3, 0), (5, 0, 9), (1, 2, 10), (6, 11, 7)]),
    '13.3': ((0, 2, 5, 7), {1: T, 2: T, 3: F, 4: F, 5: F, 6: F}, 2,
             [(12, 0, 9), (12, 9, 1), (12, 1, 2), (12, 2, 10), (12, 10, 5),
              (12, 5, 4), (12, 4, 8), (12, 8, 3), (12, 3, 0), (6, 11, 7)]),
    '13.4': ((0, 2, 5, 7), {1: T, 2: T, 3: F, 4: F, 5: F, 6: T}, 1,
             [(12, 0, 9), (12, 9, 1), (12, 1, 2), (12, 2, 10), (12, 10, 5),
              (12, 5, 6), (12, 6, 11), (12, 11, 7), (12, 7, 4), (12, 4, 8),
              (12, 8, 3), (12, 3, 0)]),
    # The first edge of 13.5.1 is the reference edge of the interior test.
    '13.5.1': ((0, 2, 5, 7), {1: T, 2: T, 3: F, 4: F, 5: T, 6: F}, 3,
               [(11, 7, 6), (0, 9, 1), (2, 10, 5), (2, 5, 4), (2, 4, 8), (2, 8, 3)]),
    '13.5.2': ((0, 2, 5, 7), {1: T, 2: T, 3: F, 4: F, 5: T, 6: F}, 1,
               [(2, 10, 7), (10, 5, 7), (5, 11, 7), (5, 4, 11), (4, 8, 11),
                (8, 6, 11), (8, 3, 6), (3, 7, 6), (3, 2, 7), (0, 9, 1)]),
    '14': ((0, 1, 2, 6), {}, 1, [(2, 6, 5), (2, 5, 9), (2, 9, 8), (2, 8, 3)]),
}

# Tests of the canonical pose of each ambiguous case: face codes, interior
# code (7: the test answers true when the slice through the cube keeps the
# positive corners apart), and for cases 6, 7 and 12 the reference edge of
# the interior test.  The reference edges (like the first edge of 13.5.1) sit
# at the isolated corner that a tunnel would reach: on sampled trilinear cells
# these edges agree best with the topology of the interpolant, the slice
# through a face's edge pair merely repeating that face's test.
CANON_TEST = {3: [5], 4: [7], 6: [2, 7, 10], 7: [5, 1, 2, 7, 9],
              10: [2, 4, 7], 12: [3, 4, 7, 6], 13: [1, 2, 3, 4, 5, 6, 7]}
REF_EDGE_SLOT = {6: 2, 7: 4, 12: 3}

# Rows that the tables must reproduce exactly.
GIVEN_CASES_PREFIX = [(0, -1), (1, 0), (1, 1), (2, 0), (1, 2), (3, 0)]
GIVEN_TILING1_PREFIX = [(0, 8, 3), (0, 1, 9), (1, 2, 10), (3, 11, 2)]
GIVEN_TEST = {3: [[5], [1], [4], [5], [1], [2], [2], [3]],
              4: [[7]] * 4 + [[-7]] * 4,
              10: [[2, 4, 7], [5, 6, 7], [1, 3, 7], [1, 3, 7], [5, 6, 7], [2, 4, 7]],
              13: [[1, 2, 3, 4, 5, 6, 7], [2, 3, 4, 1, 5, 6, 7]]}
SUBCONFIG13 = [0, 1, 2, 7, 3, -1, 11, -1, 4, 8, -1, -1, 14, -1, -1, -1, 5, 9, 12, 23,
               15, -1, 21, 38, 17, 20, -1, 36, 26, 33, 30, 44, 6, 10, 13, 19, 16, -1,
               25, 37, 18, 24, -1, 35, 22, 32, 29, 43, -1, -1, -1, 34, -1, -1, 28, 42,
               -1, 31, -1, 41, 27, 40, 39, 45]

SIGMAS = [s.with_comp(c) for c in (False, True) for s in SYMS]


# Tunnels without a central vertex: they cannot avoid edges in a face.
TUNNELS = {'7.4.2', '10.1.2', '12.1.2', '13.5.2'}
TUNNEL_VARIANTS = {
    '7.4.2': [[(2, 10, 5), (0, 2, 5), (1, 0, 5), (5, 4, 8), (1, 5, 8), (9, 1, 8),
               (8, 3, 2), (9, 8, 2), (0, 9, 2)],
              [(1, 0, 10), (10, 5, 4), (1, 10, 4), (9, 1, 4), (4, 8, 3), (9, 4, 3),
               (0, 9, 3), (3, 2, 10), (0, 3, 10)]],
    '12.1.2': [[(2, 10, 9), (8, 3, 2), (2, 11, 7), (8, 2, 7), (8, 7, 6), (9, 8, 6),
                (9, 6, 11), (2, 9, 11)]],
}


def tile(s, d, name, comp=None):
    """The tiling of sub-case `name` for pattern s with face decisions d,
    carried from the canonical pose by the first symmetry that fits (rotations
    before reflections, plain before complemented); for a tunnel, the first
    variant and symmetry whose face edges obey the upper/lower rule."""
    s0, d0, chi, tris0 = CANON[name]
    s0 = frozenset(s0)
    found = None
    for variant in [tris0] + TUNNEL_VARIANTS.get(name, []):
        for sg in SIGMAS:
            if comp is not None and sg.comp != comp:
                continue
            if sg.pattern(s0) == s and sg.decisions(d0) == d:
                t = sg.tiling(variant)
                if name not in TUNNELS or not crossing_faults(s, d, t):
                    found = t
                    break
        if found is not None:
            break
    require(found is not None, '%s: no symmetry reaches %s with %s' % (name, sorted(s), d))
    check_tiling(s, d, found, chi, '%s for %s' % (name, sorted(s)), name in TUNNELS)
    return found


def map_test(sg, case, row):
    out = []
    for n, v in enumerate(row):
        if REF_EDGE_SLOT.get(case) == n:
            out.append(sg.e[v])
        elif abs(v) == 7:
            out.append(-v if sg.comp else v)
        else:
            f = sg.f[abs(v)] * (1 if v > 0 else -1)
            out.append(-f if sg.comp else f)
    return out


def decisions(codes, bits):
    """Face decisions when face test n (code codes[n]) answers bit n."""
    d = {}
    for n, c in enumerate(codes):
        answer = bool(bits >> n & 1)
        d[abs(c)] = answer if c > 0 else not answer
    return d


def lex_key(s):
    return tuple(sorted(s))


def build():
    t = {}
    cases = [None] * 256
    configs = {}
    # Configurations of a case: its sign patterns in lexicographic order of
    # their positive corners; for cases 1 to 7 the complements follow in the
    # same order.
    for case, pose in enumerate(CASE_POSE):
        s0 = frozenset(pose)
        base = sorted({r.pattern(s0) for r in ROTS}, key=lex_key)
        if 1 <= case <= 7:
            require(all(ALL - b not in base for b in base), 'case %d meets its complement' % case)
            cfg = [(b, False) for b in base] + [(ALL - b, True) for b in base]
        elif case == 0:
            cfg = [(frozenset(), False), (ALL, True)]
        else:
            require(all(ALL - b in base for b in base), 'case %d is not closed under complement' % case)
            cfg = [(b, False) for b in base]
        configs[case] = cfg
        for n, (q, _) in enumerate(cfg):
            idx = sum(1 << p for p in q)
            require(cases[idx] is None, 'pattern %d in two cases' % idx)
            cases[idx] = (case, -1 if case == 0 else n)
    require(all(c is not None for c in cases), 'a pattern has no case')
    require(cases[:6] == GIVEN_CASES_PREFIX, 'cases prefix %s' % cases[:6])
    t['cases'] = cases

    # One symmetry per configuration, fixing its tests.
    tests = {}
    for case, cfg in configs.items():
        if case == 0:
            continue
        s0 = frozenset(CASE_POSE[case])
        rows = []
        for n, (q, comp) in enumerate(cfg):
            cands = [r.with_comp(comp) for r in ROTS if r.with_comp(comp).pattern(s0) == q]
            require(cands, 'no symmetry for case %d config %d' % (case, n))
            pick = cands[0]
            if case in CANON_TEST:
                given = GIVEN_TEST.get(case)
                if given is not None and n < len(given):
                    fits = [c for c in cands if map_test(c, case, CANON_TEST[case]) == given[n]]
                    require(fits, 'case %d config %d cannot give test row %s' % (case, n, given[n]))
                    pick = fits[0]
                row = map_test(pick, case, CANON_TEST[case])
                faces = sorted(abs(v) for k, v in enumerate(row) if 1 <= abs(v) <= 6 and REF_EDGE_SLOT.get(case) != k)
                require(faces == sorted(ambiguous_faces(q)), 'case %d config %d tests %s' % (case, n, row))
                rows.append(row)
        if case in CANON_TEST:
            tests[case] = rows

    def face_codes(case, n):
        row = tests[case][n]
        return [v for k, v in enumerate(row) if 1 <= abs(v) <= 6 and REF_EDGE_SLOT.get(case) != k]

    simple = {1: 'tiling1', 2: 'tiling2', 5: 'tiling5', 8: 'tiling8', 9: 'tiling9',
              11: 'tiling11', 14: 'tiling14'}
    for case, tab in simple.items():
        t[tab] = [tile(q, {}, str(case)) for q, _ in configs[case]]
    t['test3'] = [r[0] for r in tests[3]]
    t['tiling3_1'] = [tile(q, decisions(face_codes(3, n), 0), '3.1') for n, (q, _) in enumerate(configs[3])]
    t['tiling3_2'] = [tile(q, decisions(face_codes(3, n), 1), '3.2') for n, (q, _) in enumerate(configs[3])]
    t['test4'] = [r[0] for r in tests[4]]
    t['tiling4_1'] = [tile(q, {}, '4.1') for q, _ in configs[4]]
    t['tiling4_2'] = [tile(q, {}, '4.2') for q, _ in configs[4]]
    t['test6'] = tests[6]
    for tab, bits, name in (('tiling6_1_1', 0, '6.1.1'), ('tiling6_1_2', 0, '6.1.2'),
                            ('tiling6_2', 1, '6.2')):
        t[tab] = [tile(q, decisions(face_codes(6, n), bits), name)
                  for n, (q, _) in enumerate(configs[6])]
    t['test7'] = tests[7]
    t['tiling7_1'], t['tiling7_2'], t['tiling7_3'] = [], [], []
    t['tiling7_4_1'], t['tiling7_4_2'] = [], []
    for n, (q, _) in enumerate(configs[7]):
        fc = face_codes(7, n)
        t['tiling7_1'].append(tile(q, decisions(fc, 0), '7.1'))
        t['tiling7_2'].append([tile(q, decisions(fc, b), '7.2') for b in (1, 2, 4)])
        t['tiling7_3'].append([tile(q, decisions(fc, b), '7.3') for b in (3, 5, 6)])
        t['tiling7_4_1'].append(tile(q, decisions(fc, 7), '7.4.1'))
        t['tiling7_4_2'].append(tile(q, decisions(fc, 7), '7.4.2'))
    for case in (10, 12):
        p = 'tiling%d_' % case
        t['test%d' % case] = tests[case]
        for tab in ('1_1', '1_1_', '1_2', '2', '2_'):
            t[p + tab] = []
        for n, (q, _) in enumerate(configs[case]):
            fc = face_codes(case, n)
            t[p + '1_1_'].append(tile(q, decisions(fc, 3), '%d.1.1' % case, comp=True))
            t[p + '2'].append(tile(q, decisions(fc, 1), '%d.2' % case))
            t[p + '2_'].append(tile(q, decisions(fc, 2), '%d.2' % case))
            t[p + '1_1'].append(tile(q, decisions(fc, 0), '%d.1.1' % case, comp=False))
            t[p + '1_2'].append(tile(q, decisions(fc, 0), '%d.1.2' % case, comp=False))
    t['test13'] = tests[13]
    t['subconfig13'] = SUBCONFIG13
    t['impossible13'] = [[[] for _ in range(64)] for _ in configs[13]]
    shapes = {'tiling13_1': 0, 'tiling13_1_': 0, 'tiling13_2': 6, 'tiling13_2_': 6,
              'tiling13_3': 12, 'tiling13_3_': 12, 'tiling13_4': 4, 'tiling13_5_1': 4,
              'tiling13_5_2': 4}
    for tab, k in shapes.items():
        t[tab] = [None if k == 0 else [None] * k for _ in configs[13]]
    for n, (q, _) in enumerate(configs[13]):
        fc = face_codes(13, n)
        for bits, s in enumerate(SUBCONFIG13):
            d = decisions(fc, bits)
            if s < 0:
                t['impossible13'][n][bits] = discs(q, d)
                continue
            if s == 0:
                t['tiling13_1'][n] = tile(q, d, '13.1', comp=False)
            elif s <= 6:
                t['tiling13_2'][n][s - 1] = tile(q, d, '13.2', comp=False)
            elif s <= 18:
                t['tiling13_3'][n][s - 7] = tile(q, d, '13.3', comp=False)
            elif s <= 22:
                t['tiling13_4'][n][s - 19] = tile(q, d, '13.4')
            elif s <= 26:
                t['tiling13_5_1'][n][s - 23] = tile(q, d, '13.5.1')
                t['tiling13_5_2'][n][s - 23] = tile(q, d, '13.5.2')
            elif s <= 38:
                t['tiling13_3_'][n][s - 27] = tile(q, d, '13.3', comp=True)
            elif s <= 44:
                t['tiling13_2_'][n][s - 39] = tile(q, d, '13.2', comp=True)
            else:
                t['tiling13_1_'][n] = tile(q, d, '13.1', comp=True)
        # Every face pattern the face tests can produce has a tiling.
        require(sorted(s for s in SUBCONFIG13 if s >= 0) == list(range(46)), 'subconfig13 values')

    # The given rows fix where each of these triangles starts.
    for n, b in enumerate(GIVEN_TILING1_PREFIX):
        require(same_tiling(t['tiling1'][n], [b]), 'tiling1 row %d %s against %s' % (n, t['tiling1'][n], b))
        t['tiling1'][n] = [b]

    # Classic table: every ambiguous face keeps the positive corners apart,
    # no central vertex, at most five triangles.
    classic = []
    pick = {3: ('tiling3_2', 'tiling3_1'), 4: ('tiling4_1', 'tiling4_1'),
            6: ('tiling6_2', 'tiling6_1_1'), 7: ('tiling7_4_1', 'tiling7_1'),
            10: ('tiling10_1_1', 'tiling10_1_1'), 12: ('tiling12_1_1', 'tiling12_1_1'),
            13: ('tiling13_1', 'tiling13_1')}
    for idx in range(256):
        case, n = cases[idx]
        q = frozenset(p for p in range(8) if idx >> p & 1)
        if case == 0:
            tris = []
        elif case in simple:
            tris = t[simple[case]][n]
        else:
            tris = t[pick[case][0] if configs[case][n][1] else pick[case][1]][n]
        require(len(tris) <= 5 and all(CENTRE not in x for x in tris), 'classic %d' % idx)
        check_tiling(q, {f: False for f in ambiguous_faces(q)}, tris, count_chi(tris),
                     'classic %d' % idx)
        classic.append(tris)
    t['casesClassic'] = classic
    return t


def count_chi(tris):
    verts = {v for x in tris for v in x}
    edges = {frozenset(e) for x in tris for e in ((x[0], x[1]), (x[1], x[2]), (x[2], x[0]))}
    return len(verts) - len(edges) + len(tris)


# ---------------------------------------------------------------------------
# C++ output.

# name: (dimensions, kind) with kind 'tri' (triangle lists), 'row' (plain
# numbers) or 'pair' (case and configuration).
LAYOUT = [
    ('casesClassic', (256, 16), 'tri'), ('cases', (256, 2), 'pair'),
    ('tiling1', (16, 3), 'tri'), ('tiling2', (24, 6), 'tri'),
    ('test3', (24,), 'row'), ('tiling3_1', (24, 6), 'tri'), ('tiling3_2', (24, 12), 'tri'),
    ('test4', (8,), 'row'), ('tiling4_1', (8, 6), 'tri'), ('tiling4_2', (8, 18), 'tri'),
    ('tiling5', (48, 9), 'tri'),
    ('test6', (48, 3), 'row'), ('tiling6_1_1', (48, 9), 'tri'),
    ('tiling6_1_2', (48, 21), 'tri'), ('tiling6_2', (48, 15), 'tri'),
    ('test7', (16, 5), 'row'), ('tiling7_1', (16, 9), 'tri'),
    ('tiling7_2', (16, 3, 15), 'tri'), ('tiling7_3', (16, 3, 27), 'tri'),
    ('tiling7_4_1', (16, 15), 'tri'), ('tiling7_4_2', (16, 27), 'tri'),
    ('tiling8', (6, 6), 'tri'), ('tiling9', (8, 12), 'tri'),
    ('test10', (6, 3), 'row'), ('tiling10_1_1', (6, 12), 'tri'),
    ('tiling10_1_1_', (6, 12), 'tri'), ('tiling10_1_2', (6, 24), 'tri'),
    ('tiling10_2', (6, 24), 'tri'), ('tiling10_2_', (6, 24), 'tri'),
    ('tiling11', (12, 12), 'tri'),
    ('test12', (24, 4), 'row'), ('tiling12_1_1', (24, 12), 'tri'),
    ('tiling12_1_1_', (24, 12), 'tri'), ('tiling12_1_2', (24, 24), 'tri'),
    ('tiling12_2', (24, 24), 'tri'), ('tiling12_2_', (24, 24), 'tri'),
    ('test13', (2, 7), 'row'), ('subconfig13', (64,), 'row'),
    ('tiling13_1', (2, 12), 'tri'), ('tiling13_1_', (2, 12), 'tri'),
    ('tiling13_2', (2, 6, 18), 'tri'), ('tiling13_2_', (2, 6, 18), 'tri'),
    ('tiling13_3', (2, 12, 30), 'tri'), ('tiling13_3_', (2, 12, 30), 'tri'),
    ('tiling13_4', (2, 4, 36), 'tri'), ('tiling13_5_1', (2, 4, 18), 'tri'),
    ('tiling13_5_2', (2, 4, 30), 'tri'), ('tiling14', (12, 12), 'tri'),
    ('impossible13', (2, 64, 30), 'tri'),
]


def render(value, dims, kind, indent):
    pad = '  ' * indent
    if len(dims) == 1:
        if kind == 'tri':
            flat = [v for tri in value for v in tri]
            require(len(flat) <= dims[0], 'row too long: %s' % flat)
            flat += [-1] * (dims[0] - len(flat))
        elif kind == 'pair':
            flat = list(value)
        else:
            flat = list(value) if isinstance(value, (list, tuple)) else [value]
        require(len(flat) == dims[0], 'row of %d for %d: %s' % (len(flat), dims[0], flat))
        return pad + '{' + ', '.join('%d' % v for v in flat) + '}'
    require(len(value) == dims[0], 'table of %d rows for %d' % (len(value), dims[0]))
    inner = ',\n'.join(render(v, dims[1:], kind, indent + 1) for v in value)
    return pad + '{\n' + inner + '\n' + pad + '}'


def emit(t):
    out = ['// Generated by source/tools/mc_gen_tables.py; do not edit.',
           '// Rows list triangles as triples of edge codes (12: central vertex),',
           '// vertex order giving normals toward increasing sample values.',
           '',
           '#include "source/mc_tables.h"',
           '']
    for name, dims, kind in LAYOUT:
        value = t[name]
        if len(dims) == 1 and kind == 'row':
            require(len(value) == dims[0], '%s has %d entries' % (name, len(value)))
            body = '{' + ', '.join('%d' % v for v in value) + '}'
        else:
            # Tiling rows are exact, not padded, except the classic list.
            if kind == 'tri' and name not in ('casesClassic', 'impossible13'):
                def exact(v, d):
                    if len(d) == 1:
                        require(3 * len(v) == d[0], '%s: row of %d triangles for %d' % (name, len(v), d[0]))
                    else:
                        for x in v:
                            exact(x, d[1:])
                exact(value, dims)
            body = render(value, dims, kind, 0)
        out.append('const signed char %s%s = %s;' % (name, ''.join('[%d]' % d for d in dims), body))
        out.append('')
    return '\n'.join(out)


def header():
    out = ['#pragma once', '',
           '// Lookup tables of MarchingCubes (see source/mc_tables.cpp).', '']
    for name, dims, _ in LAYOUT:
        out.append('extern const signed char %s%s;' % (name, ''.join('[%d]' % d for d in dims)))
    return '\n'.join(out) + '\n'


def main(argv):
    try:
        text = emit(build())
    except GenError as err:
        sys.stderr.write('mc_gen_tables: %s\n' % err)
        return 1
    if len(argv) > 1:
        with open(argv[1], 'w') as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
