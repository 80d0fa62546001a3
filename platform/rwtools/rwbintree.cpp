/*
 * Keeps pointers in a multiset and searches it with lower_bound, so an item's key must not change
 * while it is held. Only clearAndDestroy deletes items; the other removals leave them to the
 * caller.
 */
#include "platform/rwtools/rwbintree.h"

RWCollectable* RWBinaryTree::insert(RWCollectable* item)
{
    items_.insert(item);
    return item;
}

RWCollectable* RWBinaryTree::find(const RWCollectable* target) const
{
    const auto it = items_.lower_bound(const_cast<RWCollectable*>(target));
    // lower_bound stops at the first item not less than the target, which may be a greater one, so
    // equality is tested separately.
    return it != items_.end() && (*it)->compareTo(target) == 0 ? *it : nullptr;
}

RWCollectable* RWBinaryTree::remove(const RWCollectable* target)
{
    const auto it = items_.lower_bound(const_cast<RWCollectable*>(target));
    if (it == items_.end() || (*it)->compareTo(target) != 0)
        return nullptr;
    RWCollectable* item = *it;
    items_.erase(it);
    return item;
}

RWCollectable* RWBinaryTree::removeReference(const RWCollectable* item)
{
    // Searches by pointer from the start, because several items may compare equal.
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (*it == item) {
            items_.erase(it);
            return const_cast<RWCollectable*>(item);
        }
    return nullptr;
}

void RWBinaryTree::clearAndDestroy()
{
    // A pointer must be held only once here, or it would be deleted twice.
    for (RWCollectable* item : items_)
        delete item;
    items_.clear();
}

RWCollectable* RWBinaryTreeIterator::operator()()
{
    if (!started_) {
        at_ = tree_.items_.begin();
        started_ = true;
    } else if (at_ != tree_.items_.end()) {
        ++at_;
    }
    return at_ == tree_.items_.end() ? nullptr : *at_;
}

RWCollectable* RWBinaryTreeIterator::key() const
{
    return started_ && at_ != tree_.items_.end() ? *at_ : nullptr;
}
