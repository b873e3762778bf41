#include "Handler.h"

#include "Looper.h"

BHandler::BHandler(const char* name) : fName(name != nullptr ? name : "") {}

BHandler::~BHandler()
{
    if (fLooper != nullptr && fLooper != this)
        fLooper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage*) {}
