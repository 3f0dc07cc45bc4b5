#pragma once

#include <QString>

#include <string>
#include <string_view>

// Overlay texts are bytes: Windows-1252 for English, Shift-JIS (code page 932) for Japanese.
// They become Unicode only at the edge, here.
namespace platform {

enum class TextEncoding { Windows1252, ShiftJis };

void setTextEncoding(TextEncoding encoding);
[[nodiscard]] TextEncoding textEncoding();

[[nodiscard]] QString toQString(std::string_view bytes);
[[nodiscard]] std::string fromQString(const QString& text);
[[nodiscard]] std::string toUtf8(std::string_view bytes);

// File names are in the file system's encoding (UTF-8 on Linux); captions and questions that
// show them are overlay text.
[[nodiscard]] std::string fileNameToText(const std::string& fileName);
[[nodiscard]] std::string textToFileName(const std::string& text);

// The multibyte lead-byte test of the code page in use: Shift-JIS lead bytes while the
// Japanese overlay is in use, none otherwise.
[[nodiscard]] bool isLeadByte(unsigned char byte);

} // namespace platform
