#pragma once

// Shared set-up of the sign-in integration tests: a fresh sign-in folder, an empty
// Secret Service item, and helpers over the stored record. Tokens here are made up and
// still compared with EXPECT_TRUE, so no token is ever printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "shared-signin/src/record/record_store.h"
#include "shared-signin/src/record/shared_record.h"
#include "support/child_process.h"
#include "support/signin_service.h"

namespace orvek::signin {

inline const std::string kUser = "user-7";
inline const std::string kStoredRefresh = "stored-refresh-0001";
inline const std::string kNewRefresh = "rotated-refresh-0002";
inline const std::string kAccess = "access-token-abc";
inline const std::string kTicket = "ticket-0123456789";  // 17 bytes

inline nlohmann::json answer(int status, const std::string& body = "") { return {{"status", status}, {"body", body}}; }
inline nlohmann::json ok(const nlohmann::json& body) { return answer(200, body.dump()); }
inline nlohmann::json ticket_answer() { return ok({{"ticket", kTicket}}); }
inline nlohmann::json session_answer(const std::string& user = kUser) {
    return ok({{"user", {{"id", user}}}, {"token", kAccess}, {"refreshToken", kNewRefresh}});
}
inline nlohmann::json refresh_answer(const std::string& refresh = kNewRefresh) {
    return ok({{"token", kAccess}, {"refreshToken", refresh}});
}

class SigninFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORVEK_SIGNIN_DIR", folder().c_str(), 1);
        ::unsetenv("ORVEK_SHARED_SIGNIN");
        for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) ::unsetenv(name);
        [[maybe_unused]] const auto cleared = shared_signin::delete_record(shared_signin::secret_item_ids());
    }

    std::string folder() const { return (temp_.path() / "signin").string(); }
    std::filesystem::path stamp_path() const { return temp_.path() / "signin" / "signed-out-at"; }
    bool lock_file_exists() const { return std::filesystem::exists(temp_.path() / "signin" / "device.lock"); }

    void write_stamp(const std::string& text) const {
        std::filesystem::create_directories(folder());
        std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
        std::ofstream(stamp_path()) << text;
    }
    std::optional<std::string> stamp_text() const {
        if (!std::filesystem::exists(stamp_path())) return std::nullopt;
        return signin_test::read_file(stamp_path());
    }

    static void store(const std::string& refresh = kStoredRefresh) {
        const auto record = shared_signin::shared_record_new(kUser, refresh);
        ASSERT_TRUE(record);
        ASSERT_TRUE(shared_signin::store_record(shared_signin::secret_item_ids(), shared_signin::shared_record_to_json(*record)));
    }
    // The stored refresh token, or nullopt when no valid record is stored.
    static std::optional<std::string> stored_refresh() {
        const auto loaded = shared_signin::load_record(shared_signin::secret_item_ids());
        const auto* record = std::get_if<shared_signin::SharedRecord>(&loaded);
        if (record == nullptr) return std::nullopt;
        EXPECT_EQ(record->user_id(), kUser);
        return record->refresh_token();
    }

private:
    signin_test::TempDir temp_;
};

}  // namespace orvek::signin
