#include "src/update/installer_start.h"

#include <sys/stat.h>

#include <vector>

namespace orvek {
namespace {

std::vector<std::string> installer_command(const std::string& path, InstallerKind kind) {
    switch (kind) {
        case InstallerKind::windows_setup: return {path, "/S", "/UPDATE", "/R"};
        case InstallerKind::appimage: return {path};
        case InstallerKind::package: break;
    }
    return {"xdg-open", path};
}

}  // namespace

std::variant<Started, StartFailed> start_installer(OpenedDownload installer, const std::string& path,
                                                   InstallerKind kind) {
    if (kind == InstallerKind::appimage) static_cast<void>(::fchmod(installer.fd.get(), 0755));  // a failure is ignored
    installer.fd.reset();
    return start_program(installer_command(path, kind), ChildOutput::discard);
}

}  // namespace orvek
