#include "src/signin/signin_log.h"

#include <cstdio>
#include <string>

namespace orvek::signin {

void signin_log(std::string_view message) {
    std::string line = "[orvek-signin] ";
    line += message;
    line += '\n';
    // One write, so lines of several threads do not interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace orvek::signin
