// Starting a complete, genuine installer as its kind says.
#pragma once

#include <string>
#include <variant>

#include "src/main/child_process.h"
#include "src/update/installer_name.h"
#include "src/update/update_folder.h"

namespace orvek {

// `installer` is the download open as it was checked, `path` its resolved place in the
// update folder. A file that runs itself is started from `installer`, so what starts is
// what was checked even if the folder was moved since; a package goes to xdg-open by
// `path`. Standard output and error go nowhere; nothing waits for the child.
std::variant<Started, StartFailed> start_installer(const OpenedDownload& installer, const std::string& path,
                                                   InstallerKind kind);

}  // namespace orvek
