/*
 * Drives spd-say as a child process to speak, to cancel and to report whether speech is available.
 * tts_speak checks its arguments, looks the program up, cuts the text, cancels what is being
 * spoken and then starts the new speech without waiting for it to end. tts_available remembers its
 * first lookup, whereas tts_stop and tts_speak look again on each call.
 */
#include "src/main/speech_commands.h"

#include <optional>

#include "src/main/child_process.h"
#include "src/main/speech_arguments.h"

namespace orvek {
namespace {

constexpr const char* kSpeechProgram = "spd-say";

// Only the lookup's outcome counts; the program is later started by name from PATH.
bool find_speech_program() { return run_and_wait({"which", kSpeechProgram}, ChildOutput::discard); }

void cancel_speech() {
    const auto started = start_program({kSpeechProgram, "-C"}, ChildOutput::inherit);
    // Waiting lets the cancel command finish before tts_speak starts the next speech, which a late
    // cancel could otherwise cut off. A cancel that cannot be started is ignored.
    if (const auto* child = std::get_if<Started>(&started)) wait_for_exit(child->pid);
}

// Looked up once per process; only the main thread touches it.
struct SpeechMemo {
    // available means something only once this is true.
    bool probed = false;
    bool available = false;
};
SpeechMemo speech_memo;

}  // namespace

void tts_available(webshell::Request& request) {
    if (!speech_memo.probed) {
        speech_memo.available = find_speech_program();
        speech_memo.probed = true;
    }
    request.reply().resolve(speech_memo.available);
}

void tts_stop(webshell::Request& request) {
    if (find_speech_program()) cancel_speech();
    request.reply().resolve(nullptr);
}

void tts_speak(webshell::Request& request) {
    const auto args = args_of(request);
    auto text = args.required_string("text");
    if (!text) return void(request.reply().reject(text.error()));
    const auto lang = args.optional_string("lang");
    if (!lang) return void(request.reply().reject(lang.error()));
    // The outer level of rate and lang tells whether reading the argument worked, the inner one
    // whether it was given; hence the double dereference further down.
    const auto rate = args.optional_number("rate");
    if (!rate) return void(request.reply().reject(rate.error()));

    if (!find_speech_program()) return void(request.reply().reject("no tts backend"));
    const std::string_view spoken = cut_speech_text(*text);
    // Tested after the cut: 400 spaces followed by a word count as blank. Such a call succeeds and
    // leaves running speech alone.
    if (is_blank_text(spoken)) return void(request.reply().resolve(nullptr));

    cancel_speech();
    std::optional<float> rate_value;
    if (*rate) rate_value = speech_rate_value(**rate);
    std::optional<std::string_view> lang_value;
    if (*lang) lang_value = **lang;

    const auto started = start_program(speak_command(rate_value, lang_value, spoken), ChildOutput::discard);
    if (const auto* failed = std::get_if<StartFailed>(&started)) return void(request.reply().reject(failed->text));
    // The speech goes on after the answer; a later -C cancels it.
    reap_when_done(std::get<Started>(started).pid);
    request.reply().resolve(nullptr);
}

}  // namespace orvek
