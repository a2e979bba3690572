// Qt's own texts in Chinese: the text boxes' and the scroll bars' context menus speak Chinese whatever
// the locale, once the application is initialised, and a missing catalogue changes nothing and stops
// nothing.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "vcl/widgets/application.h"
#include "vcl/widgets/qt_translations.h"

namespace {

// The texts of the line edit's standard context menu, without the separators.
QStringList lineEditMenuTexts()
{
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// The texts of the scroll bar's context menu, read while it is up.
QStringList scrollBarMenuTexts()
{
    QScrollBar bar(Qt::Vertical);
    bar.resize(16, 200);
    bar.show();
    QStringList texts;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(8, 100), bar.mapToGlobal(QPoint(8, 100)));
    QApplication::sendEvent(&bar, &event);
    return texts;
}

class QtTranslations : public testing::Test {
protected:
    void SetUp() override
    {
        // An English locale: the catalogue is chosen by the program, not by the system.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        removeTranslators();
    }
    void TearDown() override { removeTranslators(); }

    static bool catalogueInstalled()
    {
        return QFileInfo::exists(QDir(vcl::qtTranslationsFolder()).filePath(QStringLiteral("qtbase_zh_CN.qm")));
    }

private:
    static void removeTranslators()
    {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

TEST_F(QtTranslations, AMissingCatalogueLeavesQtsOwnTextsAndStopsNothing)
{
    const QStringList english = lineEditMenuTexts();
    testing_support::TempDir empty;
    EXPECT_FALSE(vcl::installQtTranslations(*qApp, QString::fromStdString(empty.path().string())));
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
    EXPECT_EQ(lineEditMenuTexts(), english);
    EXPECT_EQ(english.filter(QStringLiteral("Select All")).size(), 1) << english.join(u'|').toStdString();
}

TEST_F(QtTranslations, InitialisingTheApplicationMakesTheContextMenusChinese)
{
    if (!catalogueInstalled())
        GTEST_SKIP() << "qtbase_zh_CN.qm is not in " << vcl::qtTranslationsFolder().toStdString()
                     << " (Debian's qt6-translations-l10n)";
    vcl::TApplication application("/opt/tessarin");
    application.Initialize();
    const QStringList edit = lineEditMenuTexts();
    for (const char* word : {"撤消", "重做", "剪切", "复制", "粘贴", "删除", "全选"})
        EXPECT_TRUE(edit.filter(QString::fromUtf8(word)).size() == 1) << word << ": " << edit.join(u'|').toStdString();
    const QStringList bar = scrollBarMenuTexts();
    ASSERT_FALSE(bar.isEmpty());
    EXPECT_FALSE(bar.contains(QStringLiteral("Scroll here")));
    EXPECT_FALSE(bar.filter(QString::fromUtf8("滚动")).isEmpty()) << bar.join(u'|').toStdString();
    // Initialising again loads nothing twice.
    EXPECT_TRUE(vcl::installQtTranslations(*qApp));
    EXPECT_EQ(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

}  // namespace
