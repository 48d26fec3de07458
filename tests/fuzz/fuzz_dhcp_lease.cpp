// The DHCP client's lease file on any bytes: the last complete lease and the
// directory options in it, as the options engine reads them.
#include "tvcStringUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string lease = ParseDhcpLease(text);
    if (text.find(lease) == std::string::npos)
        std::abort();
    for (const char* option : {"option qds-servers", "option qds-context", "option qds-tree-name"}) {
        bool found = true;
        const std::string value = ParseDhcpOption(lease, option, found);
        if (!found && !value.empty())
            std::abort();
    }
    return 0;
}
