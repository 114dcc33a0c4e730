#pragma once

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

// The page with the pool's configuration for the current set of values, ready to paste: pick
// the target file format, read or copy the text. Until a set is shown it holds a hint.
class ConfigPage : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigPage(QWidget* parent = nullptr);

    // The public key and encrypted password of a verified set; the page follows each new set.
    void showValues(const QString& publicKey, const QString& encryptedPassword);
    // Back to the hint, as before any set.
    void clearValues();

    // The page's controls in the order the keyboard visits them.
    QList<QWidget*> tabStops() const;

signals:
    // The copy button was pressed: the whole text, now selected.
    void copyRequested(const QString& text);

private:
    void showConfiguration();
    void copy();

    QComboBox* m_target;
    QPlainTextEdit* m_text;
    QPushButton* m_copy;
    bool m_hasValues = false;
    QString m_publicKey;
    QString m_encryptedPassword;
};
