/*
 * Reads the settings file once into an in-memory IniDocument, answers reads and writes from that
 * document, and writes it back only in save(). The constructor records whether the file existed
 * and whether it was present but unreadable. writeSetting marks the document dirty or records the
 * rejected key. save uses those flags to refuse writing over an unreadable file or to skip an
 * unchanged one, and otherwise replaces the file through QSaveFile.
 */
#include "IniSettingsFile.h"

#include "common/AnsiCodec.h"
#include "platform/NativeFiles.h"
#include "texts/AppTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vernoa {

IniSettingsFile::IniSettingsFile(const QString& path, const AnsiCodec* ansiCodec,
                                 IniDocument::LineEnd newLineEnd)
    : m_path(path), m_document(newLineEnd)
{
    QFile file(path);
    // A failed open still tells a missing file, which starts an empty document, from one present
    // but unreadable, which save() then refuses to overwrite.
    if (!file.open(QIODevice::ReadOnly)) {
        m_existed = file.exists();
        m_unreadable = m_existed;
        if (m_existed)
            m_errorText = texts::settingsUnreadable(path, file.errorString());
        return;
    }
    m_existed = true;
    const QByteArray bytes = file.readAll();
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The encoding is judged from the bytes themselves, with the ANSI codec offered for bytes that
    // are not UTF-8.
    m_document = IniDocument::parse(view, newLineEnd, IniDocument::codecFor(view, ansiCodec));
}

QString IniSettingsFile::readSetting(const QString& section, const QString& key,
                                     const QString& defaultText)
{
    const auto value = m_document.value(section.toStdString(), key.toStdString());
    if (!value)
        return defaultText;
    return QString::fromStdString(*value);
}

bool IniSettingsFile::writeSetting(const QString& section, const QString& key, const QString& text)
{
    const std::string s = section.toStdString(), k = key.toStdString(), v = text.toStdString();
    auto result = m_document.setValue(s, k, v);
    // The document's current encoding cannot hold this text, so the whole document becomes UTF-8
    // and the write is tried once more.
    if (result == IniDocument::WriteResult::NotRepresentable) {
        m_document.convertToUtf8();
        result = m_document.setValue(s, k, v);
    }
    switch (result) {
    case IniDocument::WriteResult::Ok:
        m_dirty = true;
        return true;
    case IniDocument::WriteResult::Unchanged:
        return true;
    // Any other result keeps the key as "Section/Name" for rejectedKeys().
    default:
        m_rejected << section + QLatin1Char('/') + key;
        return false;
    }
}

bool IniSettingsFile::save()
{
    if (m_unreadable) {
        // Writing now would replace settings we never saw.
        m_errorText = texts::settingsNotOverwritten(m_path);
        return false;
    }
    m_errorText.clear();
    // A missing file is written even when nothing changed, so the first save creates it.
    if (!m_dirty && m_existed)
        return true;
    QSaveFile file(m_path);
    const std::string bytes = m_document.bytes();
    // If any step fails, nothing is committed and the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        m_errorText = texts::settingsNotSaved(m_path, file.errorString());
        return false;
    }
    // Runs only after the commit succeeded.
    NativeFiles::syncFolderOf(m_path);
    m_dirty = false;
    m_existed = true;
    return true;
}

} // namespace vernoa
