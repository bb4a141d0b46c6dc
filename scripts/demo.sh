#!/usr/bin/env bash
# Builds the suite and runs its main job on the bundled sample meshes
# (samples/). Results go to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 4)"
mkdir -p out
q=build-release/bin/quorin

echo "== vertex normals of the sample sphere -> out/sphere_normal.m"
$q -addnormal samples/sphere.m out/sphere_normal.m
echo "== parameter range of the sample cylinder"
$q -meshparamrange samples/cylinder.m
echo "== cylinder turned by 90 degrees about x -> out/cylinder_rot.m"
$q -r3rotate samples/cylinder.m 90 0 out/cylinder_rot.m
echo "== parameter domain of the cylinder turned by 180 degrees -> out/cylinder_uv.m"
$q -paramrotate samples/cylinder.m 180 out/cylinder_uv.m
echo "Done. The .m files in out/ are plain text: one Vertex line per vertex (id, x, y, z,"
echo "attributes in braces) and one Face line per triangle."
