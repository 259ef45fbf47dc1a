#pragma once

#include <string>

namespace shared_signin {

// The names under which the shared record lives in the Secret Service.
struct SecretItemIds {
  std::string service;
  std::string user;
};

// "ir.orvek.desktop.signin" and "shared", as the maker's other programs look them up.
inline SecretItemIds secret_item_ids() { return {"ir.orvek.desktop.signin", "shared"}; }

}  // namespace shared_signin
