/*
 * Holds the program's one driver, made on the first call and kept.
 */
#include "DisplayDriver.h"

DisplayDriver& DisplayDriver::Default()
{
    static std::unique_ptr<DisplayDriver> sDriver = MakeDisplayDriver();
    return *sDriver;
}
