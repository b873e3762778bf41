/*
 * Notes each entry a TreeOps walk visits, then judges them deepest first. Walk feeds _Visit, which
 * appends entries to fWalked in visit order, each with its parent's index taken from the chain of
 * folders entered. Judge runs backwards, so a child that stays blocks its parent before that
 * parent is judged, and it empties fWalked. fSeen outlives Judge.
 */
#include "PlanWalk.h"

#include "Configuration.h"
#include "InstallJournal.h"
#include "Path.h"

PlanWalk::PlanWalk(const std::string& tag, const std::string& installationId,
                   const std::unordered_set<std::string_view>& recorded)
    : fTag(tag), fInstallationId(installationId), fRecorded(recorded)
{
}

void PlanWalk::Walk(const std::string& root)
{
    const std::vector<std::string> names{config::kDeinstallAttribute,
                                         InstallJournal::kInstallationAttribute};
    std::vector<size_t> chain;
    TreeOps::Walk(root, names,
                  [this, &chain](const TreeOps::Visit& visit) { return _Visit(visit, &chain); });
}

bool PlanWalk::_Visit(const TreeOps::Visit& visit, std::vector<size_t>* chain)
{
    // A node reached a second time, through a hard link or a later root, is neither noted nor
    // entered.
    if (!fSeen.insert({visit.st.st_dev, visit.st.st_ino}).second)
        return false;
    std::string_view parent = BPath::ParentText(visit.path);
    // A root's parent is never in the chain, so the chain empties and the root gets parent -1.
    while (!chain->empty() && fWalked[chain->back()].path != parent)
        chain->pop_back();
    // An empty installation id lets the tag alone decide.
    bool tagged = !fTag.empty() && visit.values[0] == fTag &&
                  (fInstallationId.empty() || visit.values[1] == fInstallationId);
    fWalked.push_back({visit.path, chain->empty() ? -1 : int64(chain->back()), tagged, false,
                       Node{visit.st.st_ino, visit.st.st_ctim.tv_sec, visit.st.st_ctim.tv_nsec}});
    // Other folders are noted but not entered, so they are judged whole.
    bool enter = S_ISDIR(visit.st.st_mode) && (tagged || fRecorded.count(visit.path) != 0);
    if (enter)
        chain->push_back(fWalked.size() - 1);
    return enter;
}

void PlanWalk::Judge(std::vector<std::string>* remove, std::vector<Node>* nodes,
                     std::vector<std::string>* keep)
{
    // Deepest first, so that a folder is judged after everything inside it.
    for (size_t index = fWalked.size(); index-- > 0;) {
        Walked& entry = fWalked[index];
        if (entry.tagged && !entry.blocked) {
            remove->push_back(std::move(entry.path));
            nodes->push_back(entry.node);
            continue;
        }
        // The parent, once blocked, stays too and so blocks its own parent in turn.
        if (entry.parent >= 0)
            fWalked[size_t(entry.parent)].blocked = true;
        if (fRecorded.count(entry.path) != 0)
            keep->push_back(std::move(entry.path));
    }
    std::vector<Walked>().swap(fWalked);
}
