#pragma once

#include "SettingsStore.h"
#include "common/IniDocument.h"

#include <QString>
#include <QStringList>

namespace vernoa {

class AnsiCodec;

// The settings file on disk. The file is read once when the object is made; writes change the
// document in memory and `save` replaces the file atomically, so a crash or a kill at any moment
// leaves either the old file or the new one.
//
// The file is UTF-8. A file that is not valid UTF-8 was written in the ANSI code page (a
// Vernoa.ini from Japanese Windows) and is read and written in that code page, unless a value
// needs characters the code page lacks: then the whole file becomes UTF-8, nothing lost. A file
// with a UTF-16 byte order mark (a Unicode profile file) is read and written in UTF-16, and so
// is one in UTF-16 without the mark, which stays without it.
class IniSettingsFile : public SettingsStore
{
public:
    IniSettingsFile(const QString& path, const AnsiCodec* ansiCodec,
                    IniDocument::LineEnd newLineEnd = IniDocument::LineEnd::Lf);

    QString readSetting(const QString& section, const QString& key,
                        const QString& defaultText) override;
    bool writeSetting(const QString& section, const QString& key, const QString& text) override;

    // Writes the document if anything changed. Returns false and sets `errorText` (a sentence
    // for the user) when the file could not be replaced; the file on disk is then untouched.
    bool save() override;
    QString errorText() const override { return m_errorText; }
    // Keys whose text could not be stored since the file was read ("Section/Name").
    QStringList rejectedKeys() const override { return m_rejected; }

    QString path() const { return m_path; }
    bool existed() const { return m_existed; }

private:
    QString m_path;
    IniDocument m_document;
    bool m_existed = false;
    bool m_unreadable = false; // present but not readable: never overwrite it
    bool m_dirty = false;
    QString m_errorText;
    QStringList m_rejected;
};

} // namespace vernoa
