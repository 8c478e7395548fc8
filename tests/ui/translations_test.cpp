/*
 * Installs the German translation on the running application and reads the texts Qt then shows on
 * standard buttons and in its file dialog. The fixture notes the default locale and the
 * translators present before each test and compares with them afterwards, so that whatever a test
 * adds can be taken out again.
 */
#include "ui/translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <string>

namespace tevlo::ui {
namespace {

// The application is shared by every test of the process: each test here
// leaves it as English as it found it.
class GermanTranslationTest : public ::testing::Test {
protected:
    ~GermanTranslationTest() override {
        for (QTranslator* translator : translators()) {
            // Translators found at construction stay. Removal alone does not free the object, so
            // it is deleted as well, which also takes it off the application's children.
            if (!old_translators.contains(translator)) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
        }
        QLocale::setDefault(old_locale);
    }

    static QList<QTranslator*> translators() {
        return qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
    }

    static std::string shown(QDialogButtonBox& box, QDialogButtonBox::StandardButton button) {
        // button() returns null for a button the box was not built with, so ask only for ones
        // passed to its constructor.
        return box.button(button)->text().toStdString();
    }

    const QLocale old_locale;
    const QList<QTranslator*> old_translators = translators();
};

TEST_F(GermanTranslationTest, StandardButtonsAndFileDialogsSpeakGermanOnceInstalledEvenTwice) {
    const auto buttons = QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel |
                         QDialogButtonBox::Save | QDialogButtonBox::Ok;
    {
        QDialogButtonBox before(buttons);
        ASSERT_EQ(shown(before, QDialogButtonBox::Cancel), "Cancel") << "no translation before the call";
    }

    install_german_translation(*qApp);
    install_german_translation(*qApp);
    EXPECT_EQ(translators().size(), old_translators.size() + 1);
    EXPECT_EQ(QLocale().name().toStdString(), "de_DE");

    QDialogButtonBox box(buttons);
    EXPECT_EQ(shown(box, QDialogButtonBox::Yes), "&Ja");
    EXPECT_EQ(shown(box, QDialogButtonBox::No), "&Nein");
    EXPECT_EQ(shown(box, QDialogButtonBox::Cancel), "Abbrechen");
    EXPECT_EQ(shown(box, QDialogButtonBox::Save), "Speichern");
    EXPECT_EQ(shown(box, QDialogButtonBox::Ok), "OK");

    QFileDialog files;
    // Qt's own dialog takes its labels from the installed translators; a native one would get them
    // from the platform.
    files.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(files.labelText(QFileDialog::LookIn).toStdString(), "Suchen in:");
    EXPECT_EQ(files.labelText(QFileDialog::FileType).toStdString(), "Dateien des Typs:");
}

}  // namespace
}  // namespace tevlo::ui
