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
    // What is shown is valid text: it survives a round trip through UTF-8.
    if (QString::fromUtf8(text.toUtf8()) != text)
        std::abort();
    return 0;
}
