#include "src/main/app_copy_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <variant>

#include "src/main/child_process.h"
#include "src/main/panel_address.h"
#include "weburl/url.h"

namespace orvek {
namespace {

std::variant<std::string, StartFailed> own_executable() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return StartFailed{std::strerror(errno)};
    if (static_cast<std::size_t>(length) >= path.size()) return StartFailed{std::strerror(ENAMETOOLONG)};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace

void orvek_open_app_window(webshell::Request& request) {
    const auto url = args_of(request).required_string("url");
    if (!url) return void(request.reply().reject(url.error()));
    const auto panel = weburl::parse(panel_start_address());
    if (!panel) return void(request.reply().reject("orvek_open_app_window: no panel address"));
    const auto address = weburl::parse(*url);
    if (!address) return void(request.reply().reject("bad address"));
    if (address->scheme() != "https" || !address->has_host() || address->hostname() != panel->hostname())
        return void(request.reply().reject("foreign host refused"));

    const auto executable = own_executable();
    if (const auto* failed = std::get_if<StartFailed>(&executable)) return void(request.reply().reject(failed->text));
    const auto started = start_program({std::get<std::string>(executable), address->href()}, ChildOutput::inherit);
    if (const auto* failed = std::get_if<StartFailed>(&started)) return void(request.reply().reject(failed->text));
    // The copy is independent: never waited for, only reaped should it end first.
    reap_when_done(std::get<Started>(started).pid);
    request.reply().resolve(nullptr);
}

}  // namespace orvek
