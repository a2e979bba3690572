#pragma once
// The interface is Chinese throughout: the texts Qt itself shows (the text boxes' and the scroll bars'
// context menus, standard buttons) come from Qt's own Chinese catalogue, whatever the system's locale.
#include <QString>

class QCoreApplication;

namespace vcl {

// The catalogue's base name and language: qtbase_zh_CN.qm.
inline constexpr const char* kQtCatalogue = "qtbase";
inline constexpr const char* kInterfaceLanguage = "zh_CN";

// Qt's translations folder (where Debian's qt6-translations-l10n puts the catalogues).
QString qtTranslationsFolder();

// Loads Qt's Chinese catalogue from the folder into the application; call before the first widget is
// made. A catalogue that is missing or unreadable leaves Qt's English texts and stops nothing. Returns
// whether it is loaded. Calling it again loads nothing twice.
bool installQtTranslations(QCoreApplication& application, const QString& folder = qtTranslationsFolder());

}  // namespace vcl
