/*
 * Maps sign-in failures to the fixed texts that the page and the log get, and network errors to
 * those failures.
 */
#include "src/signin/signin_error.h"

namespace orvek::signin {

std::string_view error_text(SigninErrorCode code) {
    switch (code) {
        case SigninErrorCode::busy: return "busy";
        case SigninErrorCode::refused: return "refused";
        case SigninErrorCode::no_vault: return "no-vault";
        case SigninErrorCode::unavailable: return "unavailable";
        case SigninErrorCode::bad_reply: return "bad-reply";
        case SigninErrorCode::bad_token: return "bad-token";
        case SigninErrorCode::bad_ticket: return "bad-ticket";
    }
    // Reached just for a value outside the enumerators. Without a default case, compilers can warn
    // when a new code is missing above.
    return "unavailable";
}

SigninErrorCode error_code_for(shared_signin::NetError error) {
    switch (error) {
        case shared_signin::NetError::rejected: return SigninErrorCode::refused;
        case shared_signin::NetError::network: return SigninErrorCode::unavailable;
        case shared_signin::NetError::bad_response: return SigninErrorCode::bad_reply;
    }
    return SigninErrorCode::unavailable;
}

}  // namespace orvek::signin
