#!/usr/bin/env bash
# Builds the suite and runs its main job on the bundled sample surfaces
# (samples/): the canonical conformal parameterization of a sphere with three
# holes and of a genus-two surface. Results go to out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 4)"
mkdir -p out
cp samples/pants.m samples/genus2.m out/
q=build-release/bin/quorin

for s in pants genus2; do
  echo "== conformal parameterization of out/$s.m"
  $q -conformalparam out/$s.m > out/$s.log
  echo "   solver energies in out/$s.log"
done
echo "== corner uv of the pants surface turned into vertex uv -> out/pants_uv.m"
$q -cuv2uv out/pants_wuv.m out/pants_uv.m
$q -meshparamrange out/pants_uv.m

cat <<'TXT'
Done. Outputs, beside each input in out/ (stem = the input name before its
first "."):
  <stem>_fxbd.m       the surface sliced along its "sharp" edges, boundary fixed
  <stem>_holo<i>.fm   the holomorphic one-form basis, one form per file
  <stem>_CanonHOF.fm  the canonical holomorphic one-form
  <stem>_cuv.fm       corner uv coordinates of the parameterization
  <stem>_wuv.m        the mesh with "Corner ... {uv=(u v)}" lines
  pants_uv.m          the pants mesh with vertex "uv"
All are text: .m meshes (Vertex/Face/Edge/Corner lines with attributes in
braces) and .fm one-forms (one "Edge i j (re im)" line per edge).
TXT
