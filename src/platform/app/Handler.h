// BHandler: something that receives messages from a looper's queue. Handlers are owned
// by whoever created them; a looper only refers to the handlers added to it.
#pragma once

#include "Message.h"

#include <string>

class BLooper;

class BHandler
{
public:
    explicit BHandler(const char* name = nullptr);
    // Leaves the looper it was added to. Defined with BLooper (Looper.cpp), which sits
    // above handlers.
    virtual ~BHandler();
    BHandler(const BHandler&) = delete;
    BHandler& operator=(const BHandler&) = delete;

    // Called on the looper's dispatching thread, one message at a time, in order.
    virtual void MessageReceived(BMessage* message);

    BLooper* Looper() const { return fLooper; }
    const char* Name() const { return fName.c_str(); }
    void SetName(const char* name) { fName = name != nullptr ? name : ""; }

private:
    friend class BLooper;
    std::string fName;
    BLooper* fLooper = nullptr;
};
