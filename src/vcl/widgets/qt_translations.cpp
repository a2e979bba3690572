#include "vcl/widgets/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vcl {

namespace {
constexpr const char* kTranslatorName = "vcl-qt-translations";
}  // namespace

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations(QCoreApplication& application, const QString& folder)
{
    if (application.findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly))
        return true;
    // Owned by the application, so that it lives as long as the texts it gives.
    auto* translator = new QTranslator(&application);
    translator->setObjectName(QLatin1String(kTranslatorName));
    const QString file = QLatin1String(kQtCatalogue) + u'_' + QLatin1String(kInterfaceLanguage);
    if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

}  // namespace vcl
