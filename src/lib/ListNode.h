// ListNode: one node of a LinkList, holding its item. Nodes are created and owned by
// their list; the same thread as the list uses them.
#pragma once

#include <memory>

template <class T> class LinkList;

template <class T> class ListNode
{
public:
    explicit ListNode(std::unique_ptr<T> item) : fItem(std::move(item)) {}
    ListNode(const ListNode&) = delete;
    ListNode& operator=(const ListNode&) = delete;

    // Frees the following nodes one after another, so long lists cannot exhaust the stack.
    virtual ~ListNode()
    {
        while (fNext) {
            std::unique_ptr<ListNode> next = std::move(fNext->fNext);
            fNext = std::move(next);
        }
    }

    T* Item() const { return fItem.get(); }
    ListNode* Previous() const { return fPrevious; }
    ListNode* Next() const { return fNext.get(); }

private:
    friend class LinkList<T>;

    ListNode* fPrevious = nullptr; // not owned
    std::unique_ptr<T> fItem;
    std::unique_ptr<ListNode> fNext; // owned: each node owns the rest of the list
};
