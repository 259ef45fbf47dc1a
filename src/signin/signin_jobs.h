// The blocking jobs of the sign-in commands. Each runs on a blocking thread, builds its
// own context and writes exactly one log line.
#pragma once

#include <string>

#include "src/signin/last_seen_stamp.h"
#include "src/signin/signin_error.h"

namespace orvek::signin {

// Buys a ticket with the page's access token, exchanges it for a session and stores
// the shared record. True, or the failure code.
JobResult signin_mint_job(std::string folder, std::string access);

// Exchanges the page's hand-off ticket for a session and stores the shared record.
JobResult signin_adopt_job(std::string folder, std::string ticket);

// forget_everywhere: whether a record existed, or the failure code.
JobResult signin_forget_job(std::string folder, OwnStamp own);

}  // namespace orvek::signin
