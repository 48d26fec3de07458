// The network description loader on any bytes: a description is either
// accepted or refused with a field error, never anything else.
#include "bcpException.h"
#include "simnetDescription.h"
#include "simnetStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        simnet::loadDescription(text);
    } catch (const bcpException& e) {
        if (e.getCode() != simnet::Store::InvalidDescription || e.getDescription().empty())
            std::abort();
    }
    return 0;
}
