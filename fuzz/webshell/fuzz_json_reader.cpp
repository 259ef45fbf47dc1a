// Differential: our JSON reader against nlohmann's parser on arbitrary bytes. Both must
// accept the same texts and build identical values (kinds of number included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/unit/webshell/json_identical.h"
#include "webshell/json_reader.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto ours = webshell::read_json(text);
    const auto theirs = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    check(ours.has_value() == !theirs.is_discarded());
    if (ours) {
        check(webshell_test::json_identical(*ours, theirs));
        check(ours->dump() == theirs.dump());
    }
    return 0;
}
