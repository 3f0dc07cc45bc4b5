/*
 * Converts overlay text bytes to and from Unicode in the encoding chosen by setTextEncoding, which
 * is Windows-1252 by default. Windows-1252 is handled by hand, with a table for the block where it
 * differs. Shift-JIS goes through Qt's codec and falls back to Windows-1252 when Qt has no such
 * codec. File names pass through Qt's file-system encoding on their way in or out.
 */
#include "TextCodec.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {
TextEncoding g_encoding = TextEncoding::Windows1252;

// Windows-1252 differs from Latin-1 only in 0x80..0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString fromCp1252(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (unsigned char c : bytes)
        out.append(c >= 0x80 && c < 0xA0 ? QChar(kCp1252High[c - 0x80]) : QChar(c));
    return out;
}

std::string toCp1252(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.push_back(char(u));
            continue;
        }
        // Characters with no Windows-1252 byte become '?', so a round trip through QString can
        // lose text.
        char replacement = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u)
                replacement = char(0x80 + i);
        out.push_back(replacement);
    }
    return out;
}
} // namespace

void setTextEncoding(TextEncoding encoding) { g_encoding = encoding; }
TextEncoding textEncoding() { return g_encoding; }

QString toQString(std::string_view bytes)
{
    if (g_encoding == TextEncoding::Windows1252)
        return fromCp1252(bytes);
    QStringDecoder decoder("Shift_JIS");
    if (!decoder.isValid())
        return fromCp1252(bytes);
    QString out = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return out;
}

std::string fromQString(const QString& text)
{
    if (g_encoding == TextEncoding::Windows1252)
        return toCp1252(text);
    QStringEncoder encoder("Shift_JIS");
    if (!encoder.isValid())
        return toCp1252(text);
    QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string toUtf8(std::string_view bytes) { return toQString(bytes).toStdString(); }

std::string fileNameToText(const std::string& fileName)
{
    // The name is decoded from the file-system encoding, then re-encoded as overlay bytes.
    return fromQString(QFile::decodeName(QByteArray::fromStdString(fileName)));
}

std::string textToFileName(const std::string& text) { return QFile::encodeName(toQString(text)).toStdString(); }

bool isLeadByte(unsigned char byte)
{
    if (g_encoding != TextEncoding::ShiftJis)
        return false;
    // These are the Shift-JIS lead-byte ranges: 0x82 starts a two-byte character, while 0x41 does
    // not.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

} // namespace platform
