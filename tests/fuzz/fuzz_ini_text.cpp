// The ini reader on any bytes: it never fails, a rewrite reads back as itself,
// and a value set reads back as set.
#include "tvcIniText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tvcIniText ini = tvcIniText::parse(text);
    const std::string written = ini.serialize();
    if (tvcIniText::parse(written).serialize() != written)
        std::abort();
    for (const auto& section : ini.sections())
        for (const auto& line : section.lines)
            if (line.isEntry && ini.find(section.name, line.key) == nullptr)
                std::abort();

    ini.set("Main", "fuzzed", "value");
    const tvcIniText rewritten = tvcIniText::parse(ini.serialize());
    const std::string* readBack = rewritten.find("Main", "fuzzed");
    if (readBack == nullptr || *readBack != "value")
        std::abort();
    return 0;
}
