#pragma once

class QCoreApplication;

namespace tevlo::ui {

// Qt's own texts (standard buttons, file dialogs) in German, and German as
// the default locale for numbers and dates shown by widgets. The translation
// lives as long as the application; a second call changes nothing. Without
// Qt's German translation file the texts stay English.
void install_german_translation(QCoreApplication& application);

}  // namespace tevlo::ui
