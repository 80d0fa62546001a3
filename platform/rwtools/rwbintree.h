#pragma once
// The collection kit's sorted collection of collectable objects, ordered by
// compareTo(); equal keys are all kept, in the order they were inserted.
#include <cstddef>
#include <set>

#include "platform/rwtools/rwcollectable.h"

class RWBinaryTree {
public:
    RWBinaryTree() = default;
    RWBinaryTree(const RWBinaryTree&) = delete;
    RWBinaryTree& operator=(const RWBinaryTree&) = delete;
    virtual ~RWBinaryTree() = default;

    RWCollectable* insert(RWCollectable* item);
    RWCollectable* find(const RWCollectable* target) const;   // the first equal item
    RWCollectable* remove(const RWCollectable* target);       // removes the first equal item
    RWCollectable* removeReference(const RWCollectable* item);

    size_t entries() const { return items_.size(); }
    bool isEmpty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    void clearAndDestroy();

private:
    struct Order {
        bool operator()(const RWCollectable* a, const RWCollectable* b) const { return a->compareTo(b) < 0; }
    };
    friend class RWBinaryTreeIterator;
    std::multiset<RWCollectable*, Order> items_;
};

// In-order cursor: operator() gives the next item, null at the end. Changing the tree
// while iterating it is not supported; reset() starts over.
class RWBinaryTreeIterator {
public:
    explicit RWBinaryTreeIterator(RWBinaryTree& tree) : tree_(tree) {}

    RWCollectable* operator()();
    RWCollectable* key() const;
    void reset() { started_ = false; }

private:
    RWBinaryTree& tree_;
    std::multiset<RWCollectable*, RWBinaryTree::Order>::iterator at_;
    bool started_ = false;
};
