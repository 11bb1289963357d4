#pragma once

// How a name of any bytes is shown in a message.

#include <string>

namespace archive {

// The name for messages: valid UTF-8 as it is, any other byte and every
// control character as \xNN, so a message names exactly one file.
std::string ShownName(const std::string& bytes);

} // namespace archive
