// Every composed prefix, read back by a real JavaScript engine (node), must give the
// original text, in sloppy and in strict code.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "src/main/page_scripts.h"
#include "tests/unit/main/js_literal_cases.h"

namespace orvek {
namespace {

constexpr const char* kChecker = R"JS(
const vm = require("vm");
const cases = JSON.parse(require("fs").readFileSync(process.argv[2], "utf8"));
let bad = 0;
for (const c of cases) {
  for (const prelude of ["", "'use strict';"]) {
    const window = {};
    try {
      vm.runInNewContext(prelude + c.script, { window });
    } catch (e) {
      console.log("throws: " + JSON.stringify(c.script) + " " + e.message); bad++; continue;
    }
    if (window.__OV_PANEL_URL !== c.text || window.__OV_BOOT_LANG !== c.lang) {
      console.log("differs: " + JSON.stringify(c.script) + " -> " + JSON.stringify(window.__OV_PANEL_URL)); bad++;
    }
  }
}
process.exit(bad ? 1 : 0);
)JS";

std::string run(const std::string& command, int& status) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    status = pipe ? pclose(pipe.release()) : -1;
    return out;
}

TEST(PageScriptPrefix, NodeReadsBackEveryText) {
    nlohmann::json cases = nlohmann::json::array();
    for (const auto& c : testing::literal_cases()) {
        for (const std::string lang : {"fa", "", "\"\\"}) {
            const std::string text = c.text + " tail";
            cases.push_back({{"script", main_window_script(text, lang, "")}, {"text", text}, {"lang", lang}});
        }
    }
    char dir_template[] = "/tmp/js-literal-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    std::ofstream(dir + "/cases.json") << cases.dump(-1, ' ', true);
    std::ofstream(dir + "/check.js") << kChecker;
    int status = 0;
    const std::string out = run("node " + dir + "/check.js " + dir + "/cases.json 2>&1", status);
    std::remove((dir + "/cases.json").c_str());
    std::remove((dir + "/check.js").c_str());
    std::remove(dir.c_str());
    EXPECT_EQ(status, 0) << out;
}

}  // namespace
}  // namespace orvek
