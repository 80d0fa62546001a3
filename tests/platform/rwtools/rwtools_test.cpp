/*
 * Drives a sorted tree, a linked list and a string class with regular expressions through their
 * calling interface. The containers hold pointers to heap objects allocated in the tests: an
 * element taken out by remove or get is deleted by the test itself, and clearAndDestroy disposes
 * of what is left at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rwtools/rwbintree.h"
#include "platform/rwtools/rwcregexp.h"
#include "platform/rwtools/rwcstring.h"
#include "platform/rwtools/rwslist.h"

namespace {

// Ordered by key; the tag tells equal keys apart.
class Keyed : public RWCollectable {
public:
    Keyed(int key, char tag) : key_(key), tag_(tag) {}
    int compareTo(const RWCollectable* other) const override
    {
        // The cast is unchecked, so a tree searched or sorted with a Keyed may hold nothing but
        // Keyed objects.
        const int o = static_cast<const Keyed*>(other)->key_;
        return key_ < o ? -1 : key_ > o ? 1 : 0;
    }
    char tag() const { return tag_; }

private:
    int key_;
    char tag_;
};

// Joins the tags in the order the iterator visits them, until it returns null, so one string shows
// both the sorting and the order among equal keys.
std::string tags(RWBinaryTree& tree)
{
    std::string out;
    RWBinaryTreeIterator it(tree);
    while (RWCollectable* c = it())
        out += static_cast<Keyed*>(c)->tag();
    return out;
}

}  // namespace

TEST(RWBinaryTree, KeepsEqualKeysInInsertionOrder)
{
    RWBinaryTree tree;
    tree.insert(new Keyed(2, 'a'));
    tree.insert(new Keyed(1, 'b'));
    tree.insert(new Keyed(2, 'c'));
    tree.insert(new Keyed(3, 'd'));
    tree.insert(new Keyed(2, 'e'));
    EXPECT_EQ(tree.entries(), 5u);
    EXPECT_EQ(tags(tree), "baced");
    const Keyed probe(2, '?');
    EXPECT_EQ(static_cast<Keyed*>(tree.find(&probe))->tag(), 'a');
    // The probe matches by key alone; of the three elements with key 2 the first inserted, 'a', is
    // unlinked and handed back for deletion.
    delete tree.remove(&probe);
    EXPECT_EQ(tags(tree), "bced");
    tree.clearAndDestroy();
    EXPECT_TRUE(tree.isEmpty());
}

TEST(RWSlistCollectables, ListIteratorAndRemovalUnderTheCursor)
{
    RWSlistCollectables list;
    for (const char* s : {"one", "two", "three"})
        list.append(new RWCollectableString(s));
    list.prepend(new RWCollectableString("zero"));
    EXPECT_EQ(list.entries(), 4u);
    const RWCollectableString two("two");
    EXPECT_TRUE(list.contains(&two));
    EXPECT_EQ(list.index(&two), 2u);
    RWSlistCollectablesIterator it(list);
    std::vector<std::string> seen;
    while (RWCollectable* c = it()) {
        const std::string text = static_cast<RWCollectableString*>(c)->data();
        seen.push_back(text);
        // The iterator must still find "three" after its current element is gone; text is a copy
        // and outlives the deleted string.
        if (text == "two")
            delete it.remove();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"zero", "one", "two", "three"}));
    EXPECT_FALSE(list.contains(&two));
    EXPECT_STREQ(static_cast<RWCollectableString*>(list.at(2))->data(), "three");
    delete list.get();
    EXPECT_STREQ(static_cast<RWCollectableString*>(list.first())->data(), "one");
    list.clearAndDestroy();
    EXPECT_EQ(list.first(), nullptr);
}

TEST(RWCString, StringsAndExpressions)
{
    RWCString s("Hello, World");
    EXPECT_EQ(s.index("world", 0, RWCString::ignoreCase), 7u);
    EXPECT_EQ(s.index("world"), RW_NPOS);
    EXPECT_EQ(std::string(s(7, 5)), "World");
    EXPECT_EQ(std::string(s(40, 5)), "");
    s.toUpper();
    EXPECT_EQ(std::string(s), "HELLO, WORLD");
    EXPECT_EQ(RWCString("a").compareTo("B", RWCString::ignoreCase), -1);
    size_t length = 0;
    // After C++ unescaping the pattern is a literal backslash and at least one digit, so it
    // matches "\12" at 4 with length 3, and from 8 onwards "\3" at 12.
    RWCRegexp re("\\\\[0-9][0-9]*");
    ASSERT_EQ(re.status(), RWCRegexp::OK);
    RWCString text("line\\12 and \\3");
    EXPECT_EQ(text.index(re, &length), 4u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(text.index(re, &length, 8), 12u);
    text.replace(4, 3, "\n");
    EXPECT_EQ(std::string(text), "line\n and \\3");
    EXPECT_EQ(RWCRegexp("[").status(), RWCRegexp::ILLEGAL);
}
