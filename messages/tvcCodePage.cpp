/*
 * Turns bytes in a code page the user picks into a QString. A fixed table pairs each offered name
 * with its iconv name, and names lists the offered ones in table order. decode looks the name up,
 * reads UTF-8 directly and sends every other page through an iconv descriptor into UTF-8.
 */
#include "tvcCodePage.h"

#include <cerrno>
#include <iconv.h>

namespace {

struct CodePage {
    const char* name;  // as offered to the user
    const char* iconv; // the C library's name of the same encoding
};

// UTF-8 is read by the toolkit itself; every other page through iconv.
const CodePage kCodePages[] = {
    {"Latin1", "ISO-8859-1"},
    {"Big5", "BIG5"},
    {"Big5-HKSCS", "BIG5-HKSCS"},
    {"eucJP", "EUC-JP"},
    {"eucKR", "EUC-KR"},
    {"GB2312", "GB2312"},
    {"GBK", "GBK"},
    {"GB18030", "GB18030"},
    {"JIS7", "ISO-2022-JP"},
    {"Shift-JIS", "SHIFT_JIS"},
    {"TSCII", "TSCII"},
    {"utf8", "UTF-8"},
    {"utf16", "UTF-16"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"ISO8859-1", "ISO-8859-1"},
    {"ISO8859-2", "ISO-8859-2"},
    {"ISO8859-3", "ISO-8859-3"},
    {"ISO8859-4", "ISO-8859-4"},
    {"ISO8859-5", "ISO-8859-5"},
    {"ISO8859-6", "ISO-8859-6"},
    {"ISO8859-7", "ISO-8859-7"},
    {"ISO8859-8", "ISO-8859-8"},
    {"ISO8859-8-i", "ISO-8859-8"},
    {"ISO8859-9", "ISO-8859-9"},
    {"ISO8859-10", "ISO-8859-10"},
    {"ISO8859-13", "ISO-8859-13"},
    {"ISO8859-14", "ISO-8859-14"},
    {"ISO8859-15", "ISO-8859-15"},
    {"IBM 850", "IBM850"},
    {"IBM 866", "IBM866"},
    {"CP874", "CP874"},
    {"CP1250", "CP1250"},
    {"CP1251", "CP1251"},
    {"CP1252", "CP1252"},
    {"CP1253", "CP1253"},
    {"CP1254", "CP1254"},
    {"CP1255", "CP1255"},
    {"CP1256", "CP1256"},
    {"CP1257", "CP1257"},
    {"CP1258", "CP1258"},
    {"Apple Roman", "MACINTOSH"},
    {"TIS-620", "TIS-620"},
};

// A case-insensitive search in table order, where the first match wins: "LATIN1" finds the Latin1
// row.
const char* iconvName(const QString& name) {
    for (const CodePage& page : kCodePages)
        if (name.compare(QLatin1String(page.name), Qt::CaseInsensitive) == 0)
            return page.iconv;
    return nullptr;
}

// An iconv descriptor for the span of one conversion.
class Converter {
public:
    explicit Converter(const char* from) : m_cd(iconv_open("UTF-8", from)) {}
    ~Converter() {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as (iconv_t)-1, so a page the C library lacks makes decode return
    // false.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

const QStringList& tvcCodePage::names() {
    static const QStringList list = [] {
        QStringList result;
        for (const CodePage& page : kCodePages)
            result << QLatin1String(page.name);
        return result;
    }();
    return list;
}

bool tvcCodePage::decode(const QString& name, const QByteArray& bytes, QString* text) {
    const char* const from = iconvName(name);
    // An unknown name returns false and leaves *text as it was.
    if (from == nullptr)
        return false;
    if (qstrcmp(from, "UTF-8") == 0) {
        *text = QString::fromUtf8(bytes);
        return true;
    }
    Converter converter(from);
    if (!converter.valid())
        return false;
    static const char kReplacement[] = "\xEF\xBF\xBD";
    QByteArray utf8;
    char buffer[1024];
    // iconv takes a non-const input pointer but only reads through it and moves it forward.
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // Each call converts as much as fits in the 1024-byte buffer. E2BIG only means the buffer
        // filled, so its output is kept and the loop goes on. errno is read only when iconv
        // failed.
        const size_t done = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
        utf8.append(buffer, static_cast<int>(out - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: mark it and go on after its first byte.
        utf8.append(kReplacement);
        // Skipping one byte lets the loop go on after a bad sequence: a lone lead byte at the end
        // of Shift-JIS text gives one marker and ends the input.
        ++in;
        --inLeft;
    }
    // Pages that combine characters hold the last one back until told the text has ended.
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
    // Empty input skips the loop and still returns true with an empty text.
    utf8.append(buffer, static_cast<int>(out - buffer));
    *text = QString::fromUtf8(utf8);
    return true;
}
