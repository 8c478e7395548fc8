/*
 * Sets the default locale on each call, but installs the translator only once, using its object
 * name under the application as the marker.
 */
#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tevlo::ui {

namespace {
// Lets a second call find the translation already installed.
constexpr auto translator_name = "tevlo-qtbase-de";
}  // namespace

void install_german_translation(QCoreApplication& application) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    if (application.findChild<QTranslator*>(translator_name, Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* translator = new QTranslator(&application);
    translator->setObjectName(translator_name);
    if (translator->load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        // Without this the named but unloaded translator would stay behind and make the next call
        // return early.
        delete translator;
    }
}

}  // namespace tevlo::ui
