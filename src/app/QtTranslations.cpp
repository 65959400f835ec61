/*
 * Loads Qt's qtbase translation for a locale from Qt's translations folder and installs it into
 * the application, replacing any installed before; the destructor uninstalls it.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>

namespace vernoa {

Q_LOGGING_CATEGORY(lcTranslations, "vernoa.app.translations", QtWarningMsg)

QtTranslations::~QtTranslations()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QString QtTranslations::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::install(const QLocale& locale)
{
    // Uninstalled first, so a failed load leaves no translator installed, and m_installed is true
    // only while one is.
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    if (!m_translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder())) {
        qCDebug(lcTranslations) << "no Qt translation for" << locale.name() << "in" << folder();
        return false;
    }
    m_installed = QCoreApplication::installTranslator(&m_translator);
    qCDebug(lcTranslations) << "Qt's texts from" << m_translator.filePath();
    return m_installed;
}

} // namespace vernoa
