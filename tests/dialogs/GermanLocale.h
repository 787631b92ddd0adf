// A German user for the lifetime of the object: Qt's default locale and, where it can be had,
// the C library's locale use the decimal comma. Builds the C locale with localedef when none is
// installed.
#pragma once

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

class GermanLocale {
public:
    GermanLocale() : m_previousQt(QLocale()), m_previousC(std::setlocale(LC_ALL, nullptr)) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_cLocaleSet = SetCLocale();
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, m_previousC.c_str());
        if (m_builtLocales) unsetenv("LOCPATH");
        QLocale::setDefault(m_previousQt);
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    bool CLocaleSet() const { return m_cLocaleSet; }

private:
    static bool UsesDecimalComma() {
        return std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }

    bool SetCLocale() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (std::setlocale(LC_ALL, name) && UsesDecimalComma()) return true;
        if (!m_dir.isValid()) return false;
        const QString target = QDir(m_dir.path()).filePath("de_DE.UTF-8");
        QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target});
        setenv("LOCPATH", m_dir.path().toLocal8Bit().constData(), 1);
        m_builtLocales = true;
        return std::setlocale(LC_ALL, "de_DE.UTF-8") && UsesDecimalComma();
    }

    QLocale m_previousQt;
    std::string m_previousC;
    QTemporaryDir m_dir;
    bool m_builtLocales = false;
    bool m_cLocaleSet = false;
};
