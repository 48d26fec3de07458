#include "simnetPassword.h"

#include "bcpException.h"
#include "simnetStore.h"
#include "tvcSharedLibrary.h"

#include <crypt.h>

#include <cstring>
#include <memory>
#include <utility>

namespace simnet {

namespace {

// crypt_data is large (tens of KB); kept off the stack and wiped after use because it
// holds the clear text while hashing.
struct CryptWork {
    crypt_data data;
    CryptWork() { std::memset(&data, 0, sizeof data); }
    ~CryptWork() { explicit_bzero(&data, sizeof data); }
};

// The hashing library is opened at the first password hashed or checked rather
// than linked: most runs of the programs never do either. Throws when it is missing.
struct CryptCalls {
    decltype(&crypt_gensalt_rn) gensalt_rn = nullptr;
    decltype(&crypt_r) r = nullptr;
};

const CryptCalls& cryptCalls() {
    static const std::pair<CryptCalls, std::string> calls = [] {
        static tvcSharedLibrary library(TVC_CRYPT_SONAME);
        CryptCalls c;
        library.resolve(c.gensalt_rn, "crypt_gensalt_rn");
        library.resolve(c.r, "crypt_r");
        return std::make_pair(c, library.error());
    }();
    if (!calls.second.empty())
        throw bcpException("The password hashing library is not usable: " + calls.second, Store::StatementFailed,
                           __FILE__, __LINE__, "simnet");
    return calls.first;
}

} // namespace

std::string hashPassword(const std::string& clear, int cost) {
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    const CryptCalls& library = cryptCalls();
    if (!library.gensalt_rn("$y$", static_cast<unsigned long>(cost < 0 ? 0 : cost), nullptr, 0, salt, sizeof salt))
        throw bcpException("Cannot make a password salt (yescrypt cost " + std::to_string(cost) + ")",
                           Store::StatementFailed, __FILE__, __LINE__, "simnet");
    auto work = std::make_unique<CryptWork>();
    const char* hash = library.r(clear.c_str(), salt, &work->data);
    if (!hash || hash[0] == '*')
        throw bcpException("Cannot hash a password", Store::StatementFailed, __FILE__, __LINE__, "simnet");
    return hash;
}

bool verifyPassword(const std::string& clear, const std::string& hash) {
    if (hash.empty() || hash[0] != '$')
        return false;
    const CryptCalls& library = cryptCalls();
    auto work = std::make_unique<CryptWork>();
    const char* computed = library.r(clear.c_str(), hash.c_str(), &work->data);
    if (!computed || computed[0] == '*')
        return false;
    const std::size_t length = std::strlen(computed);
    return length == hash.size() && CRYPT_OUTPUT_SIZE >= length && std::memcmp(computed, hash.data(), length) == 0;
}

} // namespace simnet
