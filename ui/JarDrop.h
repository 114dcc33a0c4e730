#pragma once

#include <QObject>

class QLineEdit;
class QMimeData;
class QWidget;

// Takes a .jar file dropped anywhere on a window, its fields included, into the path field.
// Other drops go on as before: fields still take dropped text.
class JarDrop : public QObject
{
    Q_OBJECT

public:
    // Watches the window and every widget in it that takes drops.
    JarDrop(QWidget* window, QLineEdit* pathField);

    // The local .jar file a drag carries, when it carries exactly one file and that is one.
    static QString droppedJar(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_pathField;
};
