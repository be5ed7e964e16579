#pragma once
// The engine's string type: a byte string. File names use '/' separators.
#include <string>

namespace ph
{
typedef std::string string;
}
