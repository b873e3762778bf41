// LinkList: a doubly linked list that owns its items, with one cursor for walking it.
// A value: copying copies every item. One thread at a time may use a given list.
#pragma once

#include "ListNode.h"
#include "SupportDefs.h"

#include <memory>

template <class T> class LinkList
{
public:
    LinkList() = default;
    LinkList(const LinkList& other) { Insert(other); }
    LinkList(LinkList&& other) noexcept { Take(other); }
    LinkList& operator=(const LinkList& other)
    {
        if (this != &other) {
            Clear();
            Insert(other);
        }
        return *this;
    }
    LinkList& operator=(LinkList&& other) noexcept
    {
        if (this != &other) {
            Clear();
            Take(other);
        }
        return *this;
    }
    virtual ~LinkList() = default;

    // Appends the item and takes it; false (nothing added) for no item.
    bool Insert(std::unique_ptr<T> item)
    {
        if (!item)
            return false;
        auto node = std::make_unique<ListNode<T>>(std::move(item));
        ListNode<T>* added = node.get();
        if (fLast) {
            node->fPrevious = fLast;
            fLast->fNext = std::move(node);
        } else {
            fFirst = std::move(node);
        }
        fLast = added;
        fCount++;
        return true;
    }

    // Appends copies of every item of other (a list appended to itself doubles once).
    bool Insert(const LinkList& other)
    {
        int32 count = other.fCount;
        ListNode<T>* node = other.fFirst.get();
        for (int32 i = 0; i < count && node; i++, node = node->fNext.get())
            Insert(std::make_unique<T>(*node->fItem));
        return true;
    }

    // The cursor moves to the first or following node; its item, or null at the end.
    T* First()
    {
        fCursor = fFirst.get();
        fCursorIndex = fCursor ? 0 : -1;
        return Current();
    }
    T* Next()
    {
        if (!fCursor)
            return nullptr;
        fCursor = fCursor->fNext.get();
        fCursorIndex = fCursor ? fCursorIndex + 1 : -1;
        return Current();
    }
    T* Current() const { return fCursor ? fCursor->fItem.get() : nullptr; }
    int32 CursorIndex() const { return fCursorIndex; }

    // Whether an equal item (T's operator==) is in the list; when one is, the cursor
    // rests on it.
    bool InList(const T* item)
    {
        if (!item)
            return false;
        int32 index = 0;
        for (ListNode<T>* node = fFirst.get(); node; node = node->fNext.get(), index++) {
            if (*node->fItem == *item) {
                fCursor = node;
                fCursorIndex = index;
                return true;
            }
        }
        return false;
    }

    // Deletes the cursor's node and item; the cursor moves to the previous node, or to
    // the next one when the first was removed. False without a cursor.
    bool Remove()
    {
        ListNode<T>* node = fCursor;
        if (!node)
            return false;
        ListNode<T>* previous = node->fPrevious;
        ListNode<T>* next = node->fNext.get();
        if (next)
            next->fPrevious = previous;
        else
            fLast = previous;
        if (previous) {
            previous->fNext = std::move(node->fNext);
            fCursor = previous;
            fCursorIndex--;
        } else {
            fFirst = std::move(node->fNext);
            fCursor = next;
            fCursorIndex = next ? 0 : -1;
        }
        fCount--;
        return true;
    }

    void Clear()
    {
        fFirst.reset();
        fLast = nullptr;
        fCursor = nullptr;
        fCount = 0;
        fCursorIndex = -1;
    }

    int32 Size() const { return fCount; }

    // Moves the cursor to index, clamped to the list, walking from the nearest of the
    // cursor, the first and the last node. The item there, or null for an empty list.
    T* Position(const int32& index)
    {
        if (fCount == 0)
            return nullptr;
        int32 target = index < 0 ? 0 : (index >= fCount ? fCount - 1 : index);
        ListNode<T>* node = fFirst.get();
        int32 at = 0;
        int32 best = target;
        if (fCount - 1 - target < best) {
            node = fLast;
            at = fCount - 1;
            best = fCount - 1 - target;
        }
        if (fCursor) {
            int32 distance = fCursorIndex > target ? fCursorIndex - target : target - fCursorIndex;
            if (distance < best) {
                node = fCursor;
                at = fCursorIndex;
            }
        }
        for (; at < target; at++)
            node = node->fNext.get();
        for (; at > target; at--)
            node = node->fPrevious;
        fCursor = node;
        fCursorIndex = target;
        return Current();
    }

    // The item at index without moving the cursor (walks from the first node), or null.
    const T* ItemAt(int32 index) const
    {
        if (index < 0 || index >= fCount)
            return nullptr;
        ListNode<T>* node = fFirst.get();
        for (int32 i = 0; i < index; i++)
            node = node->fNext.get();
        return node->fItem.get();
    }

private:
    void Take(LinkList& other)
    {
        fFirst = std::move(other.fFirst);
        fLast = other.fLast;
        fCursor = other.fCursor;
        fCount = other.fCount;
        fCursorIndex = other.fCursorIndex;
        other.fLast = nullptr;
        other.fCursor = nullptr;
        other.fCount = 0;
        other.fCursorIndex = -1;
    }

    std::unique_ptr<ListNode<T>> fFirst; // owns every node through the chain
    ListNode<T>* fLast = nullptr;
    ListNode<T>* fCursor = nullptr;
    int32 fCount = 0;
    int32 fCursorIndex = -1;
};
