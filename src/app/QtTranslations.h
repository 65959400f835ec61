#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace vernoa {

// Qt's own texts (the colour dialog, the standard buttons Yes, No, OK, Cancel) in the user's
// language, from the translations Qt ships (on Debian, qt6-translations-l10n), so they speak
// Japanese where the window does.
class QtTranslations
{
public:
    QtTranslations() = default;
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs the translation for `locale` into the application; false where Qt has none for
    // it, and the texts stay Qt's English.
    bool install(const QLocale& locale);
    // The file it came from; empty when none was installed.
    QString file() const { return m_installed ? m_translator.filePath() : QString(); }

    // Where Qt keeps its translations.
    static QString folder();

private:
    QTranslator m_translator;
    bool m_installed = false;
};

} // namespace vernoa
