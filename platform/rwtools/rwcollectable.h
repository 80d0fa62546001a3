#pragma once
// The collection kit's base of every object a collection holds.
class RWCollectable {
public:
    virtual ~RWCollectable() = default;

    // Order of two objects: negative, 0 or positive. The default orders by address.
    virtual int compareTo(const RWCollectable* other) const;
    virtual bool isEqual(const RWCollectable* other) const { return compareTo(other) == 0; }
};
