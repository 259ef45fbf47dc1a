#include "src/update/installer_start.h"

#include <sys/stat.h>

namespace orvek {

std::variant<Started, StartFailed> start_installer(const OpenedDownload& installer, const std::string& path,
                                                   InstallerKind kind) {
    switch (kind) {
        case InstallerKind::windows_setup:
            return start_program_at(installer.fd.get(), {path, "/S", "/UPDATE", "/R"}, ChildOutput::discard);
        case InstallerKind::appimage:
            static_cast<void>(::fchmod(installer.fd.get(), 0755));  // a failure is ignored
            return start_program_at(installer.fd.get(), {path}, ChildOutput::discard);
        case InstallerKind::package: break;
    }
    // xdg-open hands a name on to other programs. No other user can put another file
    // under it: every folder on the way down is root's or ours (see folder_walk.h).
    return start_program({"xdg-open", path}, ChildOutput::discard);
}

}  // namespace orvek
