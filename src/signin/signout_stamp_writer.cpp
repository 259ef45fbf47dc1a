#include "src/signin/signout_stamp_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

#include "shared-signin/src/base/unique_fd.h"
#include "shared-signin/src/folder/clock.h"
#include "shared-signin/src/folder/signin_folder.h"
#include "shared-signin/src/folder/signout_stamp.h"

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

void write_signout_stamp(const std::string& folder, OwnStamp own) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);  // 0777 before the umask
    const std::int64_t stamp =
        next_signout_stamp(shared_signin::now_millis(), shared_signin::read_signed_out_at(folder));
    // Before the write, so no check can read the stamp as news. Should the write fail, the
    // next sign-out of any program still stamps more than this.
    if (own == OwnStamp::seen) raise_last_seen(stamp);
    // Through the checked folder, and only into a regular file: never through a link, never
    // waiting on a FIFO. Truncated only once that is known.
    const auto folder_fd = shared_signin::open_signin_folder(folder);
    if (!folder_fd) return;
    const shared_signin::UniqueFd fd =
        shared_signin::open_regular_file_at(folder_fd->get(), "signed-out-at", O_WRONLY | O_CREAT, 0666);
    if (!fd.valid() || ::ftruncate(fd.get(), 0) != 0) return;
    write_all(fd.get(), std::to_string(stamp) + "\n");
}

}  // namespace orvek::signin
