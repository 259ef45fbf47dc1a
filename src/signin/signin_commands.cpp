#include "src/signin/signin_commands.h"

#include <variant>

#include "shared-signin/src/folder/signin_dir.h"
#include "shared-signin/src/folder/signout_stamp.h"
#include "shared-signin/src/record/record_store.h"
#include "src/main/command.h"
#include "src/main/main_panel_webview.h"
#include "src/main/panel_address.h"
#include "src/signin/last_seen_stamp.h"
#include "src/signin/signin_jobs.h"
#include "src/signin/signin_log.h"
#include "src/signin/signin_switch.h"
#include "src/signin/web_data.h"
#include "weburl/url.h"

namespace orvek::signin {
namespace {

using webshell::Request;

constexpr const char* kNotMainPanel = "no";
constexpr const char* kWorker = "worker";

// The task owns the request; its reply is delivered on the main thread.
void start_task(Request& request, void (*body)(Request&)) {
    webshell::Runtime& runtime = request.app().runtime();
    runtime.spawn([request = std::move(request), body]() mutable { body(request); });
}

// The job's outcome as the page's answer: "worker" when the job did not complete.
void answer(Request& request, const webshell::Result<JobResult>& done) {
    if (!done) return void(request.reply().reject(kWorker));
    if (!*done) return void(request.reply().reject(std::string(error_text(done->error()))));
    request.reply().resolve(done->value());
}

// Hands `job` to a blocking thread and the request to its continuation, so the task
// ends here and no worker waits for the job.
template <class Job, class Then>
void run_job_then(Request& request, Job job, Then then) {
    webshell::Runtime& runtime = request.app().runtime();
    runtime.spawn_blocking_then(std::move(job),
                                [request = std::move(request), then = std::move(then)](
                                    webshell::Result<JobResult> done) mutable { then(request, done); });
}

// The record-writing commands: `key` is the page's secret, handed to `job` untouched.
void run_record_job(Request& request, const char* key, JobResult (*job)(std::string, std::string)) {
    auto secret = args_of(request).required_string(key);
    if (!secret) return void(request.reply().reject(secret.error()));
    if (!is_main_panel_webview(request.window())) return void(request.reply().reject(kNotMainPanel));
    if (!shared_signin_enabled()) return void(request.reply().resolve(false));
    run_job_then(
        request,
        [job, folder = shared_signin::signin_dir(), secret = std::move(*secret)]() mutable {
            return job(std::move(folder), std::move(secret));
        },
        answer);
}

// Both forget commands: `forgotten` runs once the record is gone, with whether one existed.
void run_forget_job(Request& request, OwnStamp own, void (*forgotten)(Request&, bool)) {
    if (!shared_signin_enabled()) return forgotten(request, false);
    run_job_then(
        request,
        [folder = shared_signin::signin_dir(), own]() mutable { return signin_forget_job(std::move(folder), own); },
        [forgotten](Request& finished, const webshell::Result<JobResult>& done) {
            if (!done || !*done) return answer(finished, done);
            forgotten(finished, done->value());
        });
}

void mint_task(Request& request) { run_record_job(request, "access", signin_mint_job); }
void share_task(Request& request) { run_record_job(request, "ticket", signin_adopt_job); }

void forget_task(Request& request) {
    // This program's own watcher acts on the sign-out, as every other program's does.
    run_forget_job(request, OwnStamp::news,
                   [](Request& finished, bool existed) { finished.reply().resolve(existed); });
}

void forget_here_task(Request& request) {
    if (!is_main_panel_webview(request.window())) return void(request.reply().reject(kNotMainPanel));
    // The job raised the last-seen stamp to its own before writing it: the wipe below is
    // the only one for this sign-out.
    run_forget_job(request, OwnStamp::seen, [](Request& finished, bool existed) {
        // The file's stamp too: with shared sign-in off no job ran, and a sign-out stamped
        // since the job is answered by this wipe as well.
        raise_last_seen(shared_signin::read_signed_out_at(shared_signin::signin_dir()));
        signin_log("forget: this app clears its cookies now");
        // Failures to clear or navigate are ignored: the answer is the forget job's flag.
        if (const auto panel = weburl::parse(panel_start_address()))
            wipe_and_load(finished.window(), *panel);
        else
            finished.window().clear_website_data();
        finished.reply().resolve(existed);
    });
}

}  // namespace

void orvek_signin_state(Request& request) {
    if (!is_main_panel_webview(request.window())) return void(request.reply().reject(kNotMainPanel));
    bool signed_in = false;
    if (shared_signin_enabled())
        signed_in = std::holds_alternative<shared_signin::SharedRecord>(
            shared_signin::load_record(shared_signin::secret_item_ids()));
    request.reply().resolve(nlohmann::json{{"signed_in", signed_in}});
}

void orvek_signin_mint(Request& request) { start_task(request, mint_task); }
void orvek_signin_share(Request& request) { start_task(request, share_task); }
void orvek_signin_forget(Request& request) { start_task(request, forget_task); }
void orvek_signin_forget_here(Request& request) { start_task(request, forget_here_task); }

}  // namespace orvek::signin
