// HelpHook: where the application sends its help requests ('help' messages) and the
// "-help FILE" option, until the help window takes them over. Requests are kept, not
// shown. Application thread.
#pragma once

#include "Message.h"

#include <string>
#include <vector>

class HelpHook
{
public:
    void SetSignature(const char* signature) { fSignature = signature != nullptr ? signature : ""; }
    // Keeps the request (the last few) for whoever shows help.
    void MessageReceived(BMessage* message);
    const std::vector<BMessage>& Requests() const { return fRequests; }

    // Stores the file as the running installer's help archive and prints the outcome on
    // standard error; the result is only printed.
    static void AddHelpFile(const char* path);

private:
    std::string fSignature;
    std::vector<BMessage> fRequests;
};
