#pragma once

#include <QByteArray>

#include <cstddef>
#include <string>

// Composing the messaging texts from translated printf formats in buffers of
// a fixed size.
namespace tvcMessageText {

// The translation of a printf format, as UTF-8 bytes; the key itself when the
// translation's conversions differ from the key's, so a wrong catalogue entry
// can never make a format read arguments it was not given.
std::string translatedFormat(const char* key);

// The longest start of the bytes that is at most maxBytes long and does not end
// inside a UTF-8 character.
QByteArray cutUtf8(const QByteArray& bytes, std::size_t maxBytes);

// The translated format filled in, as it fits a buffer of bufferSize bytes
// with its terminating zero; a longer result is cut at a character boundary.
std::string format(std::size_t bufferSize, const char* key, ...);

} // namespace tvcMessageText
