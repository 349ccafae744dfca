#pragma once

class QTranslator;

namespace kv {

// Qt's own texts (the print, page set-up and file dialogs, their buttons and questions)
// in the program's language: loads the translations Qt ships for the locale the program
// runs in (Dutch under a C or Dutch locale). Call once after the program's locale is set;
// without installed translations Qt's dialogs stay in English. Gives the installed
// translator (owned by the application), or nullptr when none was found.
QTranslator *InstallQtTranslations();

} // namespace kv
