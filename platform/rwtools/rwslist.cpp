/*
 * Implements the list over std::list, with a cursor on it. Searches by isEqual() walk from the
 * front and stop at the first match. Removals hand the pointer back to the caller, except in
 * removeAndDestroy and clearAndDestroy, which delete. The iterator's two flags decide whether its
 * next call begins, stays or advances.
 */
#include "platform/rwtools/rwslist.h"

#include <iterator>

RWCollectable* RWSlistCollectables::append(RWCollectable* item)
{
    items_.push_back(item);
    return item;
}

RWCollectable* RWSlistCollectables::prepend(RWCollectable* item)
{
    items_.push_front(item);
    return item;
}

RWCollectable* RWSlistCollectables::insertAt(size_t index, RWCollectable* item)
{
    // An index equal to the count appends. Beyond it nothing is stored, and null tells the caller
    // that the item is still its own to handle.
    if (index > items_.size())
        return nullptr;
    items_.insert(std::next(items_.begin(), static_cast<std::ptrdiff_t>(index)), item);
    return item;
}

RWCollectable* RWSlistCollectables::at(size_t index) const
{
    if (index >= items_.size())
        return nullptr;
    return *std::next(items_.begin(), static_cast<std::ptrdiff_t>(index));
}

RWCollectable* RWSlistCollectables::get()
{
    if (items_.empty())
        return nullptr;
    RWCollectable* item = items_.front();
    items_.pop_front();
    return item;
}

RWCollectable* RWSlistCollectables::find(const RWCollectable* target) const
{
    for (RWCollectable* item : items_)
        if (item->isEqual(target))
            return item;
    return nullptr;
}

size_t RWSlistCollectables::index(const RWCollectable* target) const
{
    size_t i = 0;
    for (RWCollectable* item : items_) {
        if (item->isEqual(target))
            return i;
        ++i;
    }
    // The greatest size_t means not found, as 0 is a valid index.
    return static_cast<size_t>(-1);
}

RWCollectable* RWSlistCollectables::remove(const RWCollectable* target)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if ((*it)->isEqual(target)) {
            // Saved first, because erase() invalidates the iterator.
            RWCollectable* item = *it;
            items_.erase(it);
            return item;
        }
    return nullptr;
}

void RWSlistCollectables::removeAndDestroy(const RWCollectable* target)
{
    // Deletes the list's own item, which may be another object than `target`. Without a match
    // remove() gives null, and deleting null does nothing.
    delete remove(target);
}

RWCollectable* RWSlistCollectables::removeReference(const RWCollectable* item)
{
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (*it == item) {
            items_.erase(it);
            return const_cast<RWCollectable*>(item);
        }
    return nullptr;
}

void RWSlistCollectables::clearAndDestroy()
{
    // An item appended twice would be deleted twice, so each must be held once.
    for (RWCollectable* item : items_)
        delete item;
    items_.clear();
}

RWCollectable* RWSlistCollectablesIterator::operator()()
{
    if (!started_) {
        // Taken at the first call, not at construction, so items prepended in between are still
        // visited.
        at_ = list_.items_.begin();
        started_ = true;
    } else if (removed_) {
        // The cursor already stands on the removed item's successor, and advancing would skip it.
        removed_ = false;
    } else if (at_ != list_.items_.end()) {
        ++at_;
    }
    return at_ == list_.items_.end() ? nullptr : *at_;
}

RWCollectable* RWSlistCollectablesIterator::key() const
{
    return started_ && !removed_ && at_ != list_.items_.end() ? *at_ : nullptr;
}

RWCollectable* RWSlistCollectablesIterator::remove()
{
    if (!started_ || removed_ || at_ == list_.items_.end())
        return nullptr;
    RWCollectable* item = *at_;
    // With A, B, C and the cursor on B, erase() moves it to C; the flag makes the next call return
    // C instead of stepping past it.
    at_ = list_.items_.erase(at_);
    removed_ = true;
    return item;
}
