/*
 * Makes an Error whose text comes from ListErrorText for code.
 */
#include "os/status.h"

#include "os/dir_listing.h"

namespace os {

Error SystemError(int code, std::string path) { return Error{code, std::move(path), ListErrorText(code)}; }

} // namespace os
