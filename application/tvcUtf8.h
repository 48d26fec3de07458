#pragma once

#include <QString>

#include <string>

// Text crosses between the widgets (QString) and the engines and the platform
// (UTF-8 std::string) here and nowhere else. Bytes that are not UTF-8 become
// U+FFFD rather than being dropped.
namespace tvc {

inline std::string utf8(const QString& text) {
    return text.toStdString();
}

inline QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace tvc
