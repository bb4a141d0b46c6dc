/*
 * Provides face locators over m_mesh. Two of them return the first face, in face iteration order,
 * that has enough edges whose string contains "sharp". The third returns the face whose vertex x
 * coordinates sum to the largest or smallest value. All of them return -1 when the mesh has no
 * face.
 */
#include "NonGenusZero/CylinderParam.h"

namespace Teskel {

namespace {

int markedEdges(Face* f)
{
    int n = 0;
    HalfEdge* h = f->halfedge();
    do {
        // This is a substring match, so any edge string that contains "sharp" counts.
        if (h->edge()->string().find("sharp") != std::string::npos) ++n;
        h = h->he_next();
    } while (h != f->halfedge());
    return n;
}

int firstWithMarks(Solid* mesh, int atLeast)
{
    int last = -1;
    for (SolidFaceIterator it(mesh); !it.end(); ++it) {
        last = (*it)->id();
        if (markedEdges(*it) >= atLeast) return last;
    }
    // When no face qualifies, the id of the last face visited is returned.
    return last;
}

}  // namespace

int CylinderParam::LocateFaceViaEdge() { return firstWithMarks(m_mesh, 3); }

int CylinderParam::LocateFaceViaVertex() { return firstWithMarks(m_mesh, 2); }

int CylinderParam::LocateFacebyExtPoint(bool largest)
{
    int best = -1;
    double bestSum = 0.0;
    for (SolidFaceIterator it(m_mesh); !it.end(); ++it) {
        Face* f = *it;
        double sum = 0.0;
        HalfEdge* h = f->halfedge();
        do {
            sum += h->target()->point()[0];
            h = h->he_next();
        } while (h != f->halfedge());
        // The comparison is strict, so ties keep the earlier face. For sums 3, 5, 5 with largest
        // set, the first face with 5 wins.
        if (best < 0 || (largest ? sum > bestSum : sum < bestSum)) {
            best = f->id();
            bestSum = sum;
        }
    }
    return best;
}

}  // namespace Teskel
