// Keeping the attributes of nodes with them when the file operations move, copy or
// remove whole trees. Extended attributes travel with a node by themselves; these
// helpers look after what does not: the platform's fallback attribute store (keyed by
// node and path, so a renamed or copied node would lose its record) and attributes that
// a copy onto another file system dropped. Used by the file operations only; any thread.
#pragma once

#include "AttributeStore.h"
#include "SupportDefs.h"

#include <string>
#include <sys/stat.h>
#include <vector>

// One node under a tree's root whose attributes are kept in the fallback store.
struct LibStoredNode {
    std::string relative; // "" for the root itself
    struct stat st;
    std::vector<AttributeStore::Attribute> attributes;
};

// The stored records of every node of the tree at root (root included, links not
// followed), in walking order. Empty when the store holds nothing.
std::vector<LibStoredNode> LibCollectStoredNodes(const std::string& root);

// After the tree at oldRoot reached newRoot: each record follows its node (renamed when
// the node kept its identity, written anew for a new node). The first failure, after
// trying every record.
status_t LibFollowStoredNodes(const std::vector<LibStoredNode>& nodes, const std::string& oldRoot,
                              const std::string& newRoot);

// After the tree at root was removed: forgets its records.
void LibForgetStoredNodes(const std::vector<LibStoredNode>& nodes, const std::string& root);

// Makes every node of the tree at copy hold each attribute of its original in the tree
// at original (written where missing or different) and the original's creation time.
// B_ENTRY_NOT_FOUND when the trees differ in shape; otherwise the first failure to
// write, after trying every node.
status_t LibCarryAttributes(const std::string& original, const std::string& copy);
