#pragma once

// Owners for the GLib, GObject and libsecret values that the record store uses, so that
// every early return releases what was taken.

#include <memory>

#include <glib-object.h>
#include <glib.h>
#include <libsecret/secret.h>

namespace shared_signin::glib {

struct ObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct HashTableUnref {
  void operator()(GHashTable* table) const noexcept { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct ValueUnref {
  void operator()(SecretValue* value) const noexcept { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// A GList that owns a reference to each of its objects.
struct ObjectListFree {
  void operator()(GList* list) const noexcept { g_list_free_full(list, g_object_unref); }
};
using ObjectListPtr = std::unique_ptr<GList, ObjectListFree>;

// Collects a GError out-parameter: `call(…, error.out())`, then test `error`.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() { ErrorPtr owned(raw_); }

  GError** out() noexcept { return &raw_; }
  explicit operator bool() const noexcept { return raw_ != nullptr; }
  const char* message() const noexcept { return raw_ != nullptr ? raw_->message : "unknown error"; }

 private:
  GError* raw_ = nullptr;
};

}  // namespace shared_signin::glib
