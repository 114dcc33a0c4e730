#include "ApplicationSetup.h"

#include "PlainMessage.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

void setUpApplication(QApplication& app)
{
    app.setApplicationName(QString::fromLatin1(ApplicationTitle));
}

bool trySetStyle(QApplication& app, const QString& styleName)
{
    QFile sheet(QStringLiteral(":/styles/") + styleName + QStringLiteral(".qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        PlainMessage::show(nullptr, QStringLiteral("Style '%1' not found").arg(styleName));
        return false;
    }
    const QString css = QString::fromUtf8(sheet.readAll());
    // The sheet is drawn over Fusion, which looks the same on every platform.
    if (QStyle* base = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(base);
    app.setStyleSheet(css);
    return true;
}
