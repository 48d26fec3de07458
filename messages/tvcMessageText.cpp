#include "tvcMessageText.h"

#include "tvcTr.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace tvcMessageText {

namespace {

// The conversion characters of a printf format in order ("%s[%d] %s" -> "sds"); "%%" is none.
std::string conversions(const std::string& format) {
    std::string result;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        while (i < format.size() && std::string("-+ #0123456789.hlLqjzt").find(format[i]) != std::string::npos)
            ++i;
        if (i < format.size() && format[i] != '%')
            result += format[i];
    }
    return result;
}

} // namespace

std::string translatedFormat(const char* key) {
    const std::string translated = tvcTrUtf8(key);
    return conversions(translated) == conversions(key) ? translated : std::string(key);
}

QByteArray cutUtf8(const QByteArray& bytes, std::size_t maxBytes) {
    if (static_cast<std::size_t>(bytes.size()) <= maxBytes)
        return bytes;
    // The byte at maxBytes is the first one left out; when it continues a character, that character goes too.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes[static_cast<int>(end)]) & 0xC0) == 0x80)
        --end;
    return bytes.left(static_cast<int>(end));
}

std::string format(std::size_t bufferSize, const char* key, ...) {
    const std::string fmt = translatedFormat(key);
    va_list args;
    va_start(args, key);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt.c_str(), args);
    va_end(args);
    if (needed < 0 || bufferSize == 0) {
        va_end(again);
        return std::string();
    }
    // Composed whole first, so a cut can see where the character it falls into ends.
    std::vector<char> whole(static_cast<std::size_t>(needed) + 1, '\0');
    std::vsnprintf(whole.data(), whole.size(), fmt.c_str(), again);
    va_end(again);
    return cutUtf8(QByteArray(whole.data(), needed), bufferSize - 1).toStdString();
}

} // namespace tvcMessageText
