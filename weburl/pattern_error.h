// The URL Pattern Standard's "throw a TypeError": raised inside the pattern code and
// turned into a failed compile at the public boundary.
#pragma once

#include <stdexcept>

namespace weburl::detail {

class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace weburl::detail
