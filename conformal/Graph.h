// A small graph whose nodes and edges carry mesh data, with a breadth-first
// spanning tree and one fundamental loop per edge outside the tree.
#ifndef TESKEL_CONFORMAL_GRAPH_H
#define TESKEL_CONFORMAL_GRAPH_H

#include <stdexcept>
#include <vector>

#include "Core/DList.h"
#include "Core/SList.h"

namespace Teskel {

template <class N, class E>
class GraphEdge;

template <class N, class E>
class GraphNode {
public:
    explicit GraphNode(N data) : m_data(data), m_parent(nullptr), m_visited(false) {}
    N m_data;
    GraphNode* m_parent;
    List<GraphEdge<N, E>> m_edges;
    bool m_visited;
};

template <class N, class E>
class GraphEdge {
public:
    explicit GraphEdge(E data, int index = 0) : m_tree(false), m_data(data), m_index(index), m_node{nullptr, nullptr} {}
    GraphNode<N, E>*& node(int i)
    {
        if (i != 0 && i != 1) throw std::out_of_range("invalid index for graphNode");
        return m_node[i];
    }
    bool m_tree;
    E m_data;
    int m_index;  // creation order
private:
    GraphNode<N, E>* m_node[2];
};

template <class N, class E>
class Graph {
public:
    typedef GraphNode<N, E> Node;
    typedef GraphEdge<N, E> Edge;

    Graph() {}
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    ~Graph()
    {
        for (ListNode<Edge>* n = m_edges.head(); n; n = n->next()) delete n->data();
        for (ListNode<Node>* n = m_nodes.head(); n; n = n->next()) {
            n->data()->m_edges.clear();
            delete n->data();
        }
        for (ListNode<DList<Edge>>* n = m_loop.head(); n; n = n->next()) delete n->data();
        m_loop.clear();
        m_extra_edges.clear();
        m_edges.clear();
        m_nodes.clear();
    }

    Node* addNode(N data)
    {
        Node* n = new Node(data);
        m_nodes.Append(n);
        return n;
    }
    Edge* addEdge(E data)
    {
        Edge* e = new Edge(data, m_edges.size());
        m_edges.Append(e);
        return e;
    }

    // The first edge (creation order) joining a and b, either way round.
    Edge* find(Node* a, Node* b)
    {
        Edge* best = nullptr;
        for (ListNode<Edge>* n = a->m_edges.head(); n; n = n->next()) {
            Edge* e = n->data();
            if ((e->node(0) == a && e->node(1) == b) || (e->node(0) == b && e->node(1) == a))
                if (!best || e->m_index < best->m_index) best = e;
        }
        return best;
    }

    void spanningTree()
    {
        if (m_nodes.empty()) return;
        for (ListNode<Node>* n = m_nodes.head(); n; n = n->next()) n->data()->m_visited = false;
        for (ListNode<Edge>* n = m_edges.head(); n; n = n->next()) n->data()->m_tree = false;
        std::vector<Node*> queue;
        Node* root = m_nodes.first();
        root->m_visited = true;
        root->m_parent = nullptr;
        queue.push_back(root);
        for (size_t head = 0; head < queue.size(); ++head) {
            Node* n = queue[head];
            for (ListNode<Edge>* l = n->m_edges.head(); l; l = l->next()) {
                Edge* e = l->data();
                Node* o = e->node(0) == n ? e->node(1) : e->node(0);
                if (!o->m_visited) {
                    o->m_visited = true;
                    o->m_parent = n;
                    queue.push_back(o);
                    e->m_tree = true;
                }
            }
        }
        for (ListNode<Edge>* n = m_edges.head(); n; n = n->next())
            if (!n->data()->m_tree) m_extra_edges.Append(n->data());
    }

    void loops()
    {
        for (ListNode<Edge>* l = m_extra_edges.head(); l; l = l->next()) {
            Edge* x = l->data();
            std::vector<Node*> A = pathFromRoot(x->node(0));
            std::vector<Node*> B = pathFromRoot(x->node(1));
            size_t common = 0;
            while (common < A.size() && common < B.size() && A[common] == B[common]) ++common;
            if (common == 0) throw std::invalid_argument("specified data is not in list");
            std::vector<Node*> cycle;
            cycle.push_back(A[common - 1]);
            for (size_t i = common; i < A.size(); ++i) cycle.push_back(A[i]);
            for (size_t i = B.size(); i-- > common;) cycle.push_back(B[i]);
            DList<Edge>* loop = new DList<Edge>;
            for (size_t i = 0; i < cycle.size(); ++i) {
                Edge* e = find(cycle[i], cycle[(i + 1) % cycle.size()]);
                if (!e) {
                    delete loop;
                    throw std::invalid_argument("specified data is not in list");
                }
                loop->Append(e);
            }
            m_loop.Append(loop);
        }
    }

    List<Node> m_nodes;
    List<Edge> m_edges;
    List<Edge> m_extra_edges;
    List<DList<Edge>> m_loop;

private:
    static std::vector<Node*> pathFromRoot(Node* n)
    {
        std::vector<Node*> p;
        for (; n; n = n->m_parent) p.push_back(n);
        return std::vector<Node*>(p.rbegin(), p.rend());
    }
};

}  // namespace Teskel

#endif
