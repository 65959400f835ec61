// Qt's own texts follow the user's language: Japanese buttons where the locale is Japanese,
// Qt's English where no translation exists.
#include "app/QtTranslations.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vernoa;

namespace {
// Builds a new non-native colour dialog and returns the texts of its button box, so each call
// shows the translations installed at that moment; with no box found the list stays empty.
QStringList buttonTexts()
{
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QStringList texts;
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* button : box->buttons())
            texts << button->text();
    }
    return texts;
}
} // namespace

TEST(QtTranslations, TheColourDialogSpeaksJapaneseInAJapaneseLocale)
{
    ASSERT_TRUE(QFile::exists(QtTranslations::folder() + QStringLiteral("/qtbase_ja.qm")))
        << "qt6-translations-l10n is not installed";
    {
        // The translator stays installed only while this object lives; the braces end it before
        // the final English check.
        QtTranslations translations;
        ASSERT_TRUE(translations.install(QLocale(QLocale::Japanese, QLocale::Japan)));
        EXPECT_TRUE(translations.file().endsWith(QStringLiteral("qtbase_ja.qm")))
            << translations.file().toStdString();
        const QStringList texts = buttonTexts();
        // The pair checks both that Japanese is shown and that Qt's English Cancel no longer is.
        EXPECT_TRUE(texts.contains(QStringLiteral("キャンセル"))) << texts.join(u',').toStdString();
        EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join(u',').toStdString();
    }
    // Gone with the object: the English texts are back.
    EXPECT_TRUE(buttonTexts().contains(QStringLiteral("Cancel")));
}

TEST(QtTranslations, ALanguageQtHasNoTranslationForKeepsQtsEnglish)
{
    QtTranslations translations;
    // No Qt catalogue matches Esperanto: install reports false, names no file, and Qt's English
    // buttons stay.
    EXPECT_FALSE(translations.install(QLocale(QLocale::Esperanto)));
    EXPECT_TRUE(translations.file().isEmpty());
    EXPECT_TRUE(buttonTexts().contains(QStringLiteral("Cancel")));
}
