// PlanWalk: walks the entries an installation recorded, with open folder handles and never
// through a link, and judges each one: it goes when it carries the installation's tag and
// nothing inside it stays; a recorded entry that does not go is kept. Below a recorded
// folder everything counts; a folder that is not the installation's is judged whole and
// never entered. One thread; a value.
#pragma once

#include "HostTypes.h"
#include "SupportDefs.h"
#include "TreeOps.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class PlanWalk
{
public:
    // What an entry was when planned, so that one changed since is kept: its node and its
    // status change time (which writing its contents or attributes moves on).
    struct Node {
        ino_t inode;
        time_t seconds;
        long nanoseconds;
    };

    // recorded (held by the caller while the walk lives) names the recorded entries.
    PlanWalk(const std::string& tag, const std::string& installationId,
             const std::unordered_set<std::string_view>& recorded);
    // Walks the entry at root and what is below it; a node already walked is not again.
    void Walk(const std::string& root);
    // Deepest first: the entries that go with their nodes (in the same order), and the
    // recorded entries that stay. The walk is let go.
    void Judge(std::vector<std::string>* remove, std::vector<Node>* nodes,
               std::vector<std::string>* keep);

private:
    struct Walked {
        std::string path;
        int64 parent; // index in fWalked, -1 for a root
        bool tagged;
        bool blocked; // something inside stays
        Node node;
    };

    // Notes the entry visited; whether to enter it. chain holds the folders from the root
    // down to it, as indices in fWalked.
    bool _Visit(const TreeOps::Visit& visit, std::vector<size_t>* chain);

    const std::string& fTag;
    const std::string& fInstallationId;
    const std::unordered_set<std::string_view>& fRecorded;
    std::vector<Walked> fWalked; // parents before children
    std::set<std::pair<dev_t, ino_t>> fSeen;
};
