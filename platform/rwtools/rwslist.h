#pragma once
// The collection kit's singly linked list of collectable objects. The list holds
// pointers; clearAndDestroy() deletes what it holds, clear() only forgets it.
#include <cstddef>
#include <list>

#include "platform/rwtools/rwcollectable.h"

class RWSlistCollectables {
public:
    RWSlistCollectables() = default;
    RWSlistCollectables(const RWSlistCollectables&) = delete;
    RWSlistCollectables& operator=(const RWSlistCollectables&) = delete;
    virtual ~RWSlistCollectables() = default;

    RWCollectable* insert(RWCollectable* item) { return append(item); }
    RWCollectable* append(RWCollectable* item);
    RWCollectable* prepend(RWCollectable* item);
    RWCollectable* insertAt(size_t index, RWCollectable* item);

    RWCollectable* first() const { return items_.empty() ? nullptr : items_.front(); }
    RWCollectable* last() const { return items_.empty() ? nullptr : items_.back(); }
    RWCollectable* at(size_t index) const;
    RWCollectable* get();   // removes and returns the first item

    size_t entries() const { return items_.size(); }
    bool isEmpty() const { return items_.empty(); }

    // By isEqual().
    RWCollectable* find(const RWCollectable* target) const;
    bool contains(const RWCollectable* target) const { return find(target) != nullptr; }
    size_t index(const RWCollectable* target) const;
    RWCollectable* remove(const RWCollectable* target);   // the removed item, or null
    void removeAndDestroy(const RWCollectable* target);
    // By identity.
    RWCollectable* removeReference(const RWCollectable* item);

    void clear() { items_.clear(); }
    void clearAndDestroy();

private:
    friend class RWSlistCollectablesIterator;
    std::list<RWCollectable*> items_;
};

// A cursor over a list: operator() gives the next item, null at the end. The item
// under the cursor may be removed through the iterator; other changes to the list
// keep the cursor valid as long as its item stays in the list.
class RWSlistCollectablesIterator {
public:
    explicit RWSlistCollectablesIterator(RWSlistCollectables& list) : list_(list) {}

    RWCollectable* operator()();
    RWCollectable* key() const;
    void reset() { started_ = false; }
    RWCollectable* remove();   // removes the item under the cursor; the next call gives its successor

private:
    RWSlistCollectables& list_;
    std::list<RWCollectable*>::iterator at_;
    bool started_ = false;
    bool removed_ = false;
};
