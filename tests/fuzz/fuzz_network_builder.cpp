// The network builder on every description the loader accepts: simnet create's way from a
// parsed description to the database and the volumes' folders, which the loader's own
// target never reaches. A network is either made whole or refused with a failure of the
// simulated network, never anything else: a name the loader let through that the builder
// could not place (a dotted volume name) was such a defect.
#include "bcpException.h"
#include "simnetCreateNetwork.h"
#include "simnetDescription.h"
#include "simnetStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// What one input may write into volumes and the salvage area: the loader accepts files of
// 64 MiB each, which would fill the disk instead of finding faults.
constexpr std::size_t MostBytes = 1 << 20;

std::string g_network;

std::size_t bytesToWrite(const simnet::Description& description) {
    std::size_t bytes = 0;
    for (const auto& server : description.servers)
        for (const auto& volume : server.volumes) {
            for (const auto& file : volume.files)
                bytes += file.content.size();
            for (const auto& file : volume.deleted)
                bytes += file.content.size();
        }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The cheapest password hashes: a description may ask for the dearest.
    ::setenv("TVC_SIMNET_CRYPT_COST", "1", 1);
    std::string root = (std::filesystem::temp_directory_path() / "tvc-fuzz-builder-XXXXXX").string();
    if (!::mkdtemp(root.data()))
        std::abort();
    ::setenv("TVC_SYSROOT", root.c_str(), 1);
    g_network = root + "/simnet";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    simnet::Description description;
    try {
        description = simnet::loadDescription(text);
    } catch (const bcpException&) {
        return 0;
    }
    if (bytesToWrite(description) > MostBytes)
        return 0;
    std::size_t volumes = 0;
    for (const auto& server : description.servers)
        volumes += server.volumes.size();
    try {
        simnet::createNetwork(description, g_network, true);
        // What was made is a network with what the description says.
        simnet::Store store(g_network);
        if (store.scalar("SELECT count(*) FROM servers").integer() !=
                static_cast<std::int64_t>(description.servers.size()) ||
            store.scalar("SELECT count(*) FROM volumes").integer() != static_cast<std::int64_t>(volumes))
            std::abort();
    } catch (const bcpException& e) {
        if (e.getDescription().empty())
            std::abort();
    }
    std::error_code ignored;
    std::filesystem::remove_all(g_network, ignored);
    return 0;
}
