#pragma once

#include <QObject>

class QLineEdit;
class QMimeData;
class QWidget;

// Takes a .jar file dropped anywhere on a window into the path field: on every page, its
// fields included, and on widgets made after this object (pages that make their controls when
// first shown). The path field's page comes to the front. Other drops go on as before: fields
// still take dropped text, and the 检查 page still reads a dropped configuration file.
class JarDrop : public QObject
{
    Q_OBJECT

public:
    // Watches the window and every widget in it, now and later.
    JarDrop(QWidget* window, QLineEdit* pathField);

    // The local .jar file a drag carries, when it carries exactly one file and that is one.
    static QString droppedJar(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widget and everything in it; what is added to them later is watched as it comes.
    void watch(QWidget* widget);
    void takeJar(const QString& jar);

    QLineEdit* m_pathField;
};
