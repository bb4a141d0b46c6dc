#ifndef TESKEL_CORE_MESHSORT_H
#define TESKEL_CORE_MESHSORT_H

namespace Teskel {

// An id (vertex, face or component number) with the value it is sorted by.
class MeshSort {
public:
    MeshSort() : mind(0), val(0) {}
    MeshSort(int id, double v) : mind(id), val(v) {}
    int mind;
    double val;
};

// Ascending by value; the id takes no part.
struct CompMesh {
    bool operator()(const MeshSort& a, const MeshSort& b) const { return a.val < b.val; }
};

// Descending by value; the id takes no part.
struct CompMeshRev {
    bool operator()(const MeshSort& a, const MeshSort& b) const { return a.val > b.val; }
};

}  // namespace Teskel

#endif
