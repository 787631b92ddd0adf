// Names and other strings on Linux are bytes, Qt's text is UTF-16: only UTF-8 goes there and back
// unchanged. Every other byte becomes U+FFFD, which is readable but no longer names the file.
#pragma once

#include <QString>

#include <string>

// Whether `bytes` come back unchanged from Qt's text: they are UTF-8.
inline bool SurvivesText(const std::string& bytes) {
    return QString::fromStdString(bytes).toStdString() == bytes;
}

// `bytes` as text to show: U+FFFD for each sequence that is not UTF-8.
inline QString ShownText(const std::string& bytes) {
    return QString::fromStdString(bytes);
}
