// Starting a complete, genuine installer as its kind says.
#pragma once

#include <string>
#include <variant>

#include "src/main/child_process.h"
#include "src/update/installer_name.h"
#include "src/update/update_folder.h"

namespace orvek {

// `installer` is the download as it was checked, `path` its place in the update folder.
// Standard output and error go nowhere; nothing waits for the child.
std::variant<Started, StartFailed> start_installer(OpenedDownload installer, const std::string& path,
                                                   InstallerKind kind);

}  // namespace orvek
