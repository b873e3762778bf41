/*
 * The JSON line is built before the lock is taken, so only the print and the flush are serialised.
 */
#include "LibEventLines.h"

void LibEventLines::Write(const char* event, const LibJsonObject& members)
{
    if (!fOn)
        return;
    LibJsonObject line;
    line.Add("schema_version", kSchemaVersion).Add("event", event).Merge(members);
    std::string text = line.Text();
    std::lock_guard<std::mutex> hold(fLock);
    fprintf(fOut, "%s\n", text.c_str());
    fflush(fOut);
}
