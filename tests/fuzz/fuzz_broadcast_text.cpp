// A received broadcast message's bytes read in one of the offered code pages
// (the first byte picks it), as the message list shows them.
#include "tvcCodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const QStringList& names = tvcCodePage::names();
    const QString name = names.at(data[0] % names.size());
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QString text;
    if (!tvcCodePage::decode(name, bytes, &text))
        return 0;
    // What is shown is valid text: no lone surrogate. (A round trip through UTF-8 is
    // no test of that: the toolkit drops a leading byte-order mark when it reads UTF-8.)
    if (!text.isValidUtf16())
        std::abort();
    return 0;
}
