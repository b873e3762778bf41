/*
 * Default base handler: stores the name and ignores every message.
 */
#include "Handler.h"

BHandler::BHandler(const char* name) : fName(name != nullptr ? name : "") {}

void BHandler::MessageReceived(BMessage*) {}
