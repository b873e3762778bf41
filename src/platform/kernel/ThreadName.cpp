/*
 * Names a running thread; a thread that is not joinable is left as it is.
 */
#include "ThreadName.h"

#include <pthread.h>

void SetThreadName(std::thread& thread, const std::string& name)
{
    if (!thread.joinable())
        return;
    std::string shortName = name.substr(0, 15);
    pthread_setname_np(thread.native_handle(), shortName.c_str());
}
