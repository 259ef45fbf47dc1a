#include "src/signin/signout_stamp_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "shared-signin/src/net/clock.h"
#include "shared-signin/src/net/signin_dir.h"
#include "shared-signin/src/net/signout_stamp.h"
#include "shared-signin/src/net/unique_fd.h"

namespace orvek::signin {
namespace {

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;  // nothing more can be written; readers then see a short stamp
        done += static_cast<std::size_t>(wrote);
    }
}

}  // namespace

std::int64_t next_signout_stamp(std::int64_t now, std::int64_t previous) {
    if (previous == std::numeric_limits<std::int64_t>::max()) return previous;
    return now > previous + 1 ? now : previous + 1;
}

void write_signout_stamp(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);  // 0777 before the umask
    const std::int64_t stamp =
        next_signout_stamp(shared_signin::now_millis(), shared_signin::read_signed_out_at(folder));
    const shared_signin::UniqueFd fd(::open(shared_signin::join_path(folder, "signed-out-at").c_str(),
                                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return;
    write_all(fd.get(), std::to_string(stamp) + "\n");
}

}  // namespace orvek::signin
