// Base64 (the standard alphabet with padding), as signature and key files write it.
#pragma once

#include "SupportDefs.h"

#include <string>
#include <vector>

std::string Base64Encode(const uint8* data, size_t size);
// False on any character outside the alphabet, bad padding or a length that is not a
// multiple of four.
bool Base64Decode(const std::string& text, std::vector<uint8>* data);
