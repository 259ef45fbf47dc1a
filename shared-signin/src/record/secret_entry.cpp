/*
 * Finds, reads, writes and deletes one item of the Secret Service through libsecret's blocking
 * calls. Every operation starts in find_item, which connects, searches, insists on a single match
 * and unlocks it; the operation then works on the item in the returned Lookup. A null item there
 * means no match, and each operation gives that its own meaning: no secret, an item to create, or
 * nothing to delete. GLib's references are held by the owners in glib_handles.h, so early returns
 * release them.
 */
#include "shared-signin/src/record/secret_entry.h"

#include "shared-signin/src/record/glib_handles.h"
#include "shared-signin/src/text/utf8.h"

namespace shared_signin {
namespace {

constexpr char kTarget[] = "default";
// Names this client in the item's attributes and label; nothing reads either back.
constexpr char kClientName[] = "orvek-shared-signin";
constexpr char kClientVersion[] = "0.1.0";

// Items that other programs made carry another schema name (or none), so searches never
// match on the schema's name.
SecretSchema record_schema() {
  // Zeroing the schema leaves the name after the last attribute null, which is how libsecret finds
  // the end of the list. An attribute used in a search with this schema has to be listed here.
  SecretSchema schema{};
  schema.name = "ir.orvek.desktop.signin";
  schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
  schema.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[2] = {"target", SECRET_SCHEMA_ATTRIBUTE_STRING};
  schema.attributes[3] = {"application", SECRET_SCHEMA_ATTRIBUTE_STRING};
  return schema;
}

// A table of borrowed strings; the entry's own strings outlive it.
glib::HashTablePtr attribute_table() { return glib::HashTablePtr(g_hash_table_new(g_str_hash, g_str_equal)); }

// The table stores bare pointers and frees nothing, so `value` must outlive it; a temporary string
// would leave it dangling. The casts only satisfy GLib's untyped parameters.
void put(GHashTable* table, const char* name, const std::string& value) {
  g_hash_table_insert(table, const_cast<char*>(name), const_cast<char*>(value.c_str()));
}

Unexpected<VaultFailure> failure(std::string text) { return unexpected(VaultFailure{std::move(text)}); }
// The message is copied into the failure before the slot frees its GError.
Unexpected<VaultFailure> failure(const glib::ErrorSlot& error) { return failure(error.message()); }

// The service connection and the one matching item, if any.
struct Lookup {
  // Declared first and so destroyed last: the item is released before its service.
  glib::ObjectPtr<SecretService> service;
  glib::ObjectPtr<SecretItem> item;
};

Expected<glib::ObjectPtr<SecretService>, VaultFailure> open_service() {
  glib::ErrorSlot error;
  glib::ObjectPtr<SecretService> service(
      secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, error.out()));
  if (!service) return failure(error);
  return service;
}

Expected<glib::ObjectPtr<SecretCollection>, VaultFailure> default_collection(SecretService* service) {
  glib::ErrorSlot error;
  glib::ObjectPtr<SecretCollection> collection(
      secret_collection_for_alias_sync(service, "default", SECRET_COLLECTION_NONE, nullptr, error.out()));
  // The error is tested and not the pointer, because null without an error is a valid answer here.
  if (error) return failure(error);
  return collection;  // null when the desktop has no default collection
}

// Unlocks a locked item or collection; the service may show its unlock prompt and wait.
Expected<Success, VaultFailure> ensure_unlocked(SecretService* service, gpointer object, bool locked) {
  if (!locked) return Success{};
  // A one-node list on the stack spares an allocation; it only borrows the object and must not be
  // freed.
  GList one{object, nullptr, nullptr};
  GList* unlocked_raw = nullptr;
  glib::ErrorSlot error;
  secret_service_unlock_sync(service, &one, nullptr, &unlocked_raw, error.out());
  const glib::ObjectListPtr unlocked(unlocked_raw);
  if (error) return failure(error);
  // The call can end without an error and still have unlocked nothing, so an empty list counts as
  // failure too.
  if (unlocked == nullptr) return failure("the Secret Service did not unlock the item");
  return Success{};
}

Expected<Lookup, VaultFailure> find_item(const std::string& service_name, const std::string& user) {
  auto service = open_service();
  if (!service) return unexpected(service.error());
  const SecretSchema schema = record_schema();
  // A named string, because the attribute table keeps a pointer into it.
  const std::string target = kTarget;

  // Either search below may fill this list. A null GList is an empty one, so null means nothing
  // found.
  glib::ObjectListPtr matches;
  {
    // An item matches when it has at least these attributes; further ones, such as "application",
    // do not stand in the way.
    const auto attributes = attribute_table();
    put(attributes.get(), "service", service_name);
    put(attributes.get(), "username", user);
    put(attributes.get(), "target", target);
    glib::ErrorSlot error;
    matches.reset(secret_service_search_sync(service->get(), &schema, attributes.get(), SECRET_SEARCH_ALL,
                                             nullptr, error.out()));
    if (error) return failure(error);
  }
  if (matches == nullptr) {
    // Another program may have stored the item without a target, in the default collection.
    auto collection = default_collection(service->get());
    if (!collection) return unexpected(collection.error());
    // Without a default collection there is nowhere else to look, which means no match and not a
    // failure.
    if (*collection) {
      const auto attributes = attribute_table();
      put(attributes.get(), "service", service_name);
      put(attributes.get(), "username", user);
      glib::ErrorSlot error;
      matches.reset(secret_collection_search_sync(collection->get(), &schema, attributes.get(),
                                                  SECRET_SEARCH_ALL, nullptr, error.out()));
      if (error) return failure(error);
    }
  }

  // The connection moves into the result here, so the code below uses lookup.service and no longer
  // `service`.
  Lookup lookup{std::move(*service), nullptr};
  if (matches == nullptr) return lookup;
  // SECRET_SEARCH_ALL makes a second match visible. With two items there is no telling which is
  // the record, so reading, writing and deleting all stop here.
  if (matches->next != nullptr) return failure("more than one Secret Service item matches the shared record");
  auto* item = static_cast<SecretItem*>(matches->data);
  if (const auto unlocked = ensure_unlocked(lookup.service.get(), item, secret_item_get_locked(item)); !unlocked) {
    return unexpected(unlocked.error());
  }
  // The list drops its own reference when this function returns, so the result takes one more.
  lookup.item.reset(static_cast<SecretItem*>(g_object_ref(item)));
  return lookup;
}

// The length is passed explicitly because a string_view need not end in a zero byte.
glib::SecretValuePtr text_value(std::string_view secret) {
  return glib::SecretValuePtr(
      secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
}

}  // namespace

// The constructor is private, so this check ensures that every entry has both names; the bus is
// not contacted yet.
Expected<SecretEntry, VaultFailure> open_entry(const SecretItemIds& ids) {
  if (ids.service.empty() || ids.user.empty()) return failure("empty service or user name");
  return SecretEntry(ids);
}

Expected<std::optional<std::string>, VaultFailure> SecretEntry::read_secret() const {
  auto lookup = find_item(service_, user_);
  if (!lookup) return unexpected(lookup.error());
  if (!lookup->item) return std::optional<std::string>{};

  glib::ErrorSlot error;
  // The search did not ask for secrets, so the secret must be loaded before secret_item_get_secret
  // can return it.
  if (!secret_item_load_secret_sync(lookup->item.get(), nullptr, error.out())) return failure(error);
  const glib::SecretValuePtr value(secret_item_get_secret(lookup->item.get()));
  if (!value) return failure("the Secret Service returned no secret");
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The bytes belong to `value`, so they are copied out, by length, before it is released.
  std::string secret(bytes, length);
  if (!is_valid_utf8(secret)) return failure("the stored secret is not UTF-8 text");
  return std::optional<std::string>(std::move(secret));
}

Expected<Success, VaultFailure> SecretEntry::write_secret(std::string_view secret) const {
  auto lookup = find_item(service_, user_);
  if (!lookup) return unexpected(lookup.error());
  const auto value = text_value(secret);

  if (lookup->item) {
    // An existing item keeps its label and attributes; only its secret changes.
    glib::ErrorSlot error;
    if (!secret_item_set_secret_sync(lookup->item.get(), value.get(), nullptr, error.out())) return failure(error);
    return Success{};
  }

  auto collection = default_collection(lookup->service.get());
  if (!collection) return unexpected(collection.error());
  if (!*collection) return failure("the Secret Service has no default collection");
  // The new item goes into this collection, which may still be locked: find_item unlocks only an
  // item it has found.
  if (const auto unlocked = ensure_unlocked(lookup->service.get(), collection->get(),
                                            secret_collection_get_locked(collection->get()));
      !unlocked) {
    return unexpected(unlocked.error());
  }

  // These strings are named so that they outlive the attribute table, which only points at them.
  const std::string target = kTarget;
  const std::string application = kClientName;
  const std::string label =
      user_ + "@" + service_ + ":" + target + " (" + kClientName + " " + kClientVersion + ")";
  const auto attributes = attribute_table();
  put(attributes.get(), "service", service_);
  put(attributes.get(), "username", user_);
  put(attributes.get(), "target", target);
  put(attributes.get(), "application", application);
  // SECRET_ITEM_CREATE_REPLACE covers an item with the same attributes that appeared after the
  // search: it is replaced, where a duplicate would make every later find_item fail.
  glib::ErrorSlot error;
  // No schema here: libsecret would add an "xdg:schema" attribute, and the item carries
  // exactly its four attributes.
  const glib::ObjectPtr<SecretItem> created(secret_item_create_sync(collection->get(), nullptr, attributes.get(),
                                                                    label.c_str(), value.get(),
                                                                    SECRET_ITEM_CREATE_REPLACE, nullptr, error.out()));
  if (!created) return failure(error);
  return Success{};
}

Expected<Success, VaultFailure> SecretEntry::delete_item() const {
  auto lookup = find_item(service_, user_);
  if (!lookup) return unexpected(lookup.error());
  // An item that is already gone leaves nothing to do, so deleting twice succeeds both times.
  if (!lookup->item) return Success{};
  glib::ErrorSlot error;
  if (!secret_item_delete_sync(lookup->item.get(), nullptr, error.out())) return failure(error);
  return Success{};
}

}  // namespace shared_signin
