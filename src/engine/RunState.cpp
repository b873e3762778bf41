/*
 * Returns the run's state to its starting values and releases the destination lock.
 */
#include "RunState.h"

void RunState::Reset()
{
    volume.Unset();
    destination.clear();
    destinationFolder.Unset();
    installFolder.clear();
    saveReplaced = false;
    savedFiles.clear();
    customFolders.MakeEmpty();
    tag.clear();
    installationId.clear();
    // Each kind of conflict goes back to asking again.
    itemAnswers = ConflictAnswers();
    linkAnswers = ConflictAnswers();
    failures.clear();
    notes.clear();
    created.clear();
    madeDestination.clear();
    lock.Unlock();
}
