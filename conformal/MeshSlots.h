// Dense numbering of the faces of a mesh and of their half-edges (three per
// face, in face order from the face's own half-edge), so that the hot loops
// of the graph walks keep their per-element state in compact arrays.
#ifndef TESKEL_CONFORMAL_MESHSLOTS_H
#define TESKEL_CONFORMAL_MESHSLOTS_H

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Core/DList.h"
#include "Core/Solid.h"

namespace Teskel {

class MeshSlots {
public:
    explicit MeshSlots(Solid* mesh)
    {
        for (SolidFaceIterator it(mesh); !it.end(); ++it) m_faces.push_back(*it);
        if (m_faces.empty()) return;
        m_min = m_faces.front()->id();
        const long long span = (long long)m_faces.back()->id() - m_min + 1;
        m_dense = span <= 4 * (long long)m_faces.size() + 16;
        if (m_dense) {
            m_byId.assign(size_t(span), -1);
            for (size_t i = 0; i < m_faces.size(); ++i) m_byId[m_faces[i]->id() - m_min] = int(i);
        } else {
            for (size_t i = 0; i < m_faces.size(); ++i) m_byFace[m_faces[i]] = int(i);
        }
    }

    int numFaces() const { return int(m_faces.size()); }
    Face* face(int slot) const { return m_faces[slot]; }
    int slot(Face* f) const
    {
        if (m_dense) {
            const int s = m_byId[f->id() - m_min];
            if (m_faces[s] == f) return s;
        }
        return m_byFace.at(f);
    }
    int slot(HalfEdge* h) const
    {
        Face* f = h->face();
        HalfEdge* first = f->halfedge();
        const int pos = h == first ? 0 : h == first->he_next() ? 1 : 2;
        return 3 * slot(f) + pos;
    }

private:
    std::vector<Face*> m_faces;
    std::vector<int> m_byId;
    std::unordered_map<Face*, int> m_byFace;
    int m_min = 0;
    bool m_dense = false;
};

// Fills an empty list with the given distinct elements in order, building
// its index in one pass instead of element by element.
template <class T>
void appendAll(DList<T>& list, const std::vector<T*>& items)
{
    if (!list.empty() || items.empty()) {
        for (T* t : items) list.Append(t);
        return;
    }
    typedef DListNode<T> N;
    typedef AVL::Node<N> TN;
    std::vector<N*> nodes;
    nodes.reserve(items.size());
    for (T* t : items) nodes.push_back(new N(t));
    const size_t n = nodes.size();
    for (size_t i = 0; i < n; ++i) {
        nodes[i]->m_next = nodes[(i + 1) % n];
        nodes[i]->m_prev = nodes[(i + n - 1) % n];
    }
    list.m_head = nodes[0];
    std::vector<N*> sorted(nodes);
    std::sort(sorted.begin(), sorted.end(), [](N* a, N* b) { return *a < *b; });
    // Balanced tree over the sorted nodes; heights as the tree keeps them.
    struct Build {
        static TN* make(std::vector<N*>& s, size_t lo, size_t hi)
        {
            if (lo >= hi) return nullptr;
            const size_t mid = lo + (hi - lo) / 2;
            TN* t = new TN(s[mid]);
            t->left = make(s, lo, mid);
            t->right = make(s, mid + 1, hi);
            const int hl = t->left ? t->left->height : 0, hr = t->right ? t->right->height : 0;
            t->height = 1 + (hl > hr ? hl : hr);
            return t;
        }
    };
    list.m_tree.root = Build::make(sorted, 0, n);
    list.m_tree.size = int(n);
}

}  // namespace Teskel

#endif
