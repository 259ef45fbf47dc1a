#include "src/update/update_commands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <variant>

#include "src/main/child_process.h"
#include "src/update/installer_name.h"
#include "src/update/installer_signature.h"
#include "src/update/installer_start.h"
#include "src/update/update_base64.h"
#include "src/update/update_folder.h"
#include "src/update/update_keys.h"
#include "src/update/update_slot.h"

namespace orvek {
namespace {

constexpr auto kExitDelay = std::chrono::milliseconds(900);

// The setup step registers the slot before any page exists; without it the state is as
// unusable as a poisoned one.
std::shared_ptr<UpdateSlot> slot_of(webshell::Request& request) {
    auto slot = request.state<UpdateSlot>();
    if (!slot) request.reply().reject("state poisoned");
    return slot;
}

// The download when it is complete, else the answer that refuses it.
webshell::Result<OpenedDownload> complete_download(const PendingDownload& download) {
    const auto folder = open_update_folder(download.folder);
    auto file = folder ? open_download(folder->get(), download.name) : webshell::Result<OpenedDownload>(folder.error());
    if (!file && file.error().text() == kFolderNotPrivate) return file.error();
    if (!file || file->size == 0 || file->size != download.received) return webshell::Error("incomplete download");
    if (download.total != 0 && download.total != download.received) return webshell::Error("size mismatch");
    return file;
}

}  // namespace

void orvek_update_begin(webshell::Request& request) {
    const auto args = args_of(request);
    const auto filename = args.required_string("filename");
    if (!filename) return void(request.reply().reject(filename.error()));
    const auto total = args.optional_unsigned("total");
    if (!total) return void(request.reply().reject(total.error()));
    auto signature = args.optional_string("signature");
    if (!signature) return void(request.reply().reject(signature.error()));
    const auto slot = slot_of(request);
    if (!slot) return;

    auto cleaned = clean_installer_name(*filename);
    if (auto* bad = std::get_if<BadInstallerName>(&cleaned)) return void(request.reply().reject(bad->text));
    const auto folder = make_update_folder(update_folder_path());
    if (!folder) return void(request.reply().reject(folder.error().text()));
    PendingDownload download{folder->path, std::get<std::string>(std::move(cleaned)), (*total).value_or(0), 0,
                             std::move(*signature)};
    if (auto failed = create_download(folder->fd.get(), download.name))
        return void(request.reply().reject(failed->text()));

    std::string path = download.path();
    {
        std::lock_guard lock(slot->mutex);
        slot->pending = std::move(download);
    }
    request.reply().resolve(std::move(path));
}

void orvek_update_chunk(webshell::Request& request) {
    const auto data = args_of(request).required_string_view("data");  // a chunk is large: no copy
    if (!data) return void(request.reply().reject(data.error()));
    const auto bytes = decode_chunk_base64(*data);
    if (!bytes) return void(request.reply().reject("bad base64"));
    const auto slot = slot_of(request);
    if (!slot) return;

    UpdateProgress progress;
    {
        // Held across the file work, so chunks append in the order they are counted.
        std::lock_guard lock(slot->mutex);
        if (!slot->pending) return void(request.reply().reject("no download in progress"));
        PendingDownload& download = *slot->pending;
        const auto folder = open_update_folder(download.folder);
        if (!folder) return void(request.reply().reject(folder.error().text()));
        if (auto failed = append_download(folder->get(), download.name, *bytes))
            return void(request.reply().reject(failed->text()));
        download.received += bytes->size();
        progress.received = download.received;
        progress.total = download.total;
    }
    progress.percent = update_percent(progress.received, progress.total);
    static_cast<void>(emit_update_progress(request.app(), progress));  // a lost event changes nothing
    request.reply().resolve(progress.received);
}

void orvek_update_install(webshell::Request& request) {
    const auto slot = slot_of(request);
    if (!slot) return;
    std::optional<PendingDownload> download;
    {
        std::lock_guard lock(slot->mutex);
        download = slot->pending;
    }
    if (!download) return void(request.reply().reject("no download in progress"));

    auto file = complete_download(*download);
    if (!file) return void(request.reply().reject(file.error().text()));

    const SignatureCheck check =
        check_installer_signature(file->fd.get(), file->size, download->signature, trusted_update_keys());
    if (check != SignatureCheck::genuine)
        return void(request.reply().reject(std::string(signature_failure_text(check))));

    const std::string path = download->path();
    const auto started = start_installer(*file, path, installer_kind(download->name));
    if (const auto* failed = std::get_if<StartFailed>(&started))
        return void(request.reply().reject("Failed to start installer: " + failed->text));
    reap_when_done(std::get<Started>(started).pid);
    std::thread(exit_after_install, request.app()).detach();
    request.reply().resolve(path);
}

webshell::Failure emit_update_progress(const webshell::App& app, const UpdateProgress& progress) {
    return app.emit(kUpdateProgressEvent, to_json(progress));
}

void exit_after_install(webshell::App app) {
    std::this_thread::sleep_for(kExitDelay);
    if (!app.exit(0)) return;
    // The loop is gone: the shell has cleaned up on its way out; end here with 0.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace orvek
