// The record store against a real Secret Service: gnome-keyring on a private session bus
// (see with-secret-service). Items are also made and inspected with secret-tool, as the
// maker's other programs would see them.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "shared-signin/src/record/record_store.h"
#include "support/child_process.h"

namespace shared_signin {
namespace {

using signin_test::run;

// Checks loading, storing and deleting of the shared record against a running Secret Service, with
// secret-tool as the second program that makes, lists and clears items. Those items outlive a
// test, so the fixture clears the service name before and after each case. load_record answers
// with a SharedRecord, NoRecord or VaultFailure, and many cases turn on which of them comes back.
// The last two tests do without the fixture, as they do not need a working service.
const std::vector<std::string> kLookup = {"secret-tool", "lookup", "service", "ir.orvek.desktop.signin",
                                          "username", "shared", "target", "default"};

// Made-up tokens; compared with EXPECT_TRUE so they are never printed.
const std::string kToken = "refresh-token-0123456789";
// Differs from kToken after the common prefix, so finding it tells which of two store calls wrote
// the secret.
const std::string kOtherToken = "refresh-token-abcdefghij";

// The cases share one service name on the bus, and clearing it also removes items of a case
// running at the same time, so they must run one after another.
class RecordStore : public ::testing::Test {
 protected:
  void SetUp() override { clear_items(); }
  void TearDown() override { clear_items(); }

  // The exit status is ignored because finding nothing to clear is a normal outcome, and the fixed
  // count keeps a service that fails from looping for ever.
  static void clear_items() {
    // secret-tool clear removes every match; run it until nothing is left.
    for (int i = 0; i < 5; ++i) run({"secret-tool", "clear", "service", "ir.orvek.desktop.signin"});
  }
  // Stores an item the way another program might, with the given attributes.
  static void store_foreign(const std::vector<std::string>& attributes, const std::string& secret,
                            const std::string& label = "foreign") {
    // Attributes follow as alternating names and values. The secret is not among the arguments:
    // secret-tool reads it from standard input.
    std::vector<std::string> argv = {"secret-tool", "store", "--label=" + label};
    argv.insert(argv.end(), attributes.begin(), attributes.end());
    ASSERT_EQ(run(argv, secret).status, 0);
  }
  static std::string search_all() {
    // Searches by service name alone, so that items with a different or absent target are listed
    // too.
    return run({"secret-tool", "search", "--all", "service", "ir.orvek.desktop.signin"}).output;
  }
  static SharedRecord record_for(const std::string& token) {
    auto record = shared_record_new("user-7", token);
    EXPECT_TRUE(record);
    return *record;
  }

  const SecretItemIds ids = secret_item_ids();
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(RecordStore, StoreThenLoadGivesTheSameRecordUnderTheSharedIdentity) {
  // An empty vault is a normal answer, distinct from a failure to reach it.
  EXPECT_TRUE(std::holds_alternative<NoRecord>(load_record(ids)));

  const SharedRecord record = record_for(kToken);
  const std::string text = shared_record_to_json(record);
  ASSERT_TRUE(store_record(ids, text));

  const auto loaded = load_record(ids);
  ASSERT_TRUE(std::holds_alternative<SharedRecord>(loaded));
  const auto& back = std::get<SharedRecord>(loaded);
  EXPECT_EQ(back.v(), 1);
  EXPECT_EQ(back.user_id(), "user-7");
  EXPECT_TRUE(back.refresh_token() == kToken);
  EXPECT_EQ(back.updated_at(), record.updated_at());

  // What the maker's other programs look up: the three attributes, the JSON text as secret.
  const auto lookup = run(kLookup);
  EXPECT_EQ(lookup.status, 0);
  // Compared as a whole: the secret must be the JSON text byte for byte, with nothing wrapped
  // around it or added at its end.
  EXPECT_TRUE(lookup.output == text);
  const std::string listing = search_all();
  EXPECT_TRUE(contains(listing, "label = shared@ir.orvek.desktop.signin:default ("));
  EXPECT_TRUE(contains(listing, "attribute.username = shared"));
  EXPECT_TRUE(contains(listing, "attribute.target = default"));
  // Only the presence of this attribute is checked; its value is left open.
  EXPECT_TRUE(contains(listing, "attribute.application = "));
  // No schema name of ours that others would have to match (gnome-keyring itself may
  // report its generic type for an item made without one).
  EXPECT_FALSE(contains(listing, "schema = ir.orvek"));
}

TEST_F(RecordStore, StoringOverAnExistingItemReplacesOnlyItsSecret) {
  // The extra attribute and the unusual label mark this item. They would be lost if storing
  // deleted it and made a new one.
  store_foreign({"service", "ir.orvek.desktop.signin", "username", "shared", "target", "default", "note", "kept"},
                shared_record_to_json(record_for(kToken)), "made elsewhere");
  ASSERT_TRUE(store_record(ids, shared_record_to_json(record_for(kOtherToken))));

  const std::string listing = search_all();
  // Each listed item starts with its object path in brackets, so equal first and last positions
  // mean at most one item. An empty listing would pass too; the label check that follows rules
  // that out.
  EXPECT_EQ(listing.find("[/"), listing.rfind("[/")) << "one item only";
  EXPECT_TRUE(contains(listing, "label = made elsewhere"));
  EXPECT_TRUE(contains(listing, "attribute.note = kept"));
  const auto loaded = load_record(ids);
  ASSERT_TRUE(std::holds_alternative<SharedRecord>(loaded));
  EXPECT_TRUE(std::get<SharedRecord>(loaded).refresh_token() == kOtherToken);
}

TEST_F(RecordStore, FindsAnItemThatAnotherProgramMadeWithoutATarget) {
  store_foreign({"service", "ir.orvek.desktop.signin", "username", "shared"}, shared_record_to_json(record_for(kToken)));
  const auto loaded = load_record(ids);
  ASSERT_TRUE(std::holds_alternative<SharedRecord>(loaded));
  EXPECT_TRUE(std::get<SharedRecord>(loaded).refresh_token() == kToken);

  // The same item is the one that is replaced and deleted.
  ASSERT_TRUE(store_record(ids, shared_record_to_json(record_for(kOtherToken))));
  // Storing must not add the missing target, nor make a second item that has one beside the first.
  EXPECT_FALSE(contains(search_all(), "attribute.target"));
  ASSERT_TRUE(delete_record(ids));
  EXPECT_TRUE(search_all().empty());  // never printed: the listing holds secrets
}

TEST_F(RecordStore, DeletingSucceedsWhetherOrNotAnItemExists) {
  ASSERT_TRUE(store_record(ids, shared_record_to_json(record_for(kToken))));
  EXPECT_TRUE(delete_record(ids));
  EXPECT_TRUE(std::holds_alternative<NoRecord>(load_record(ids)));
  // Nothing is left by now, so these calls show that deleting an absent item counts as success.
  EXPECT_TRUE(delete_record(ids));
  EXPECT_TRUE(delete_record(ids));
}

TEST_F(RecordStore, TwoMatchingItemsMakeEveryOperationFail) {
  const std::vector<std::string> base = {"service", "ir.orvek.desktop.signin", "username", "shared", "target", "default"};
  // The copy attribute keeps the two sets apart. With identical attributes the second store would
  // replace the first item and leave no ambiguity to test.
  auto first = base, second = base;
  first.insert(first.end(), {"copy", "1"});
  second.insert(second.end(), {"copy", "2"});
  store_foreign(first, shared_record_to_json(record_for(kToken)));
  store_foreign(second, shared_record_to_json(record_for(kToken)));

  const auto loaded = load_record(ids);
  // Both items hold a record for the same user and token, yet loading must not simply pick one of
  // them.
  ASSERT_TRUE(std::holds_alternative<VaultFailure>(loaded));
  EXPECT_FALSE(std::get<VaultFailure>(loaded).text.empty());
  EXPECT_FALSE(store_record(ids, shared_record_to_json(record_for(kOtherToken))));
  EXPECT_FALSE(delete_record(ids));
  // Neither item was changed.
  const std::string listing = search_all();
  EXPECT_TRUE(contains(listing, "attribute.copy = 1") && contains(listing, "attribute.copy = 2"));
  // The refused store used this token, so its absence shows that nothing was written before the
  // ambiguity was noticed.
  EXPECT_FALSE(contains(listing, kOtherToken));
}

TEST_F(RecordStore, ASecretThatIsNotUtf8IsAVaultFailure) {
  // The byte 0xff cannot occur in UTF-8. Such a secret is a failure, unlike readable text that is
  // no valid record, which loads as NoRecord.
  store_foreign({"service", "ir.orvek.desktop.signin", "username", "shared", "target", "default"}, "\xff\xfe{}");
  EXPECT_TRUE(std::holds_alternative<VaultFailure>(load_record(ids)));
}

TEST_F(RecordStore, ReadsStoredTextsByTheRecordRules) {
  const std::string user = R"("user_id":"user-7")";
  const std::string token = R"("refresh_token":")" + kToken + "\"";
  // The version must be the integer 1, given once, while a missing updated_at and unknown members
  // are accepted. The NUL case passes the length 9 (one NUL and eight letters) because a plain C
  // string would end at the NUL and drop the tail.
  const struct {
    const char* name;
    std::string text;
    bool is_record;
  } cases[] = {
      {"empty secret", "", false},
      {"v 2", "{\"v\":2," + user + "," + token + "}", false},
      {"v 1.0", "{\"v\":1.0," + user + "," + token + "}", false},
      {"v twice", "{\"v\":1,\"v\":1," + user + "," + token + "}", false},
      {"a NUL byte after the record", "{\"v\":1," + user + "," + token + "}" + std::string("\0anything", 9), false},
      {"pretty, no updated_at, extra member", "{\n  \"v\": 1,\n  " + user + ",\n  " + token + ",\n  \"x\": [1]\n}\n",
       true},
  };
  for (const auto& c : cases) {
    // store_record does not check that the text is a record, which is what lets this table put
    // malformed ones in the vault. Each round overwrites the text of the round before.
    ASSERT_TRUE(store_record(ids, c.text)) << c.name;
    const auto loaded = load_record(ids);
    EXPECT_EQ(std::holds_alternative<SharedRecord>(loaded), c.is_record) << c.name;
    if (!c.is_record) {
      // The vault itself worked, so an unusable text has to read as no record and not as a vault
      // failure.
      EXPECT_TRUE(std::holds_alternative<NoRecord>(loaded)) << c.name;
    }
  }
}

// Run on a bus without a Secret Service, and with no reachable bus at all.
TEST(VaultUnavailable, EveryOperationIsAVaultFailure) {
  const SecretItemIds ids = secret_item_ids();
  const auto loaded = load_record(ids);
  // Must not be NoRecord: a caller has to be able to tell an unreachable vault from an empty one.
  ASSERT_TRUE(std::holds_alternative<VaultFailure>(loaded));
  EXPECT_FALSE(std::get<VaultFailure>(loaded).text.empty());
  const auto stored = store_record(ids, shared_record_to_json(*shared_record_new("user-7", kToken)));
  ASSERT_FALSE(stored);
  EXPECT_FALSE(stored.error().text.empty());
  EXPECT_FALSE(delete_record(ids));
}

TEST(OpenEntry, RefusesEmptyNamesWithoutTalkingToAnyone) {
  // Each name is left empty in turn while the other is valid, so neither check can hide the lack
  // of the other.
  EXPECT_FALSE(open_entry({"", "shared"}));
  EXPECT_FALSE(open_entry({"ir.orvek.desktop.signin", ""}));
  EXPECT_TRUE(open_entry(secret_item_ids()));
}

}  // namespace
}  // namespace shared_signin
