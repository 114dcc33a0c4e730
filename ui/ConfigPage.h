#pragma once

#include "LazyPage.h"

class ConfigWriteCommand;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The page with the pool's configuration for the current set of values, ready to paste: pick
// the target file format and where the public key goes, read or copy the text, and, with the
// key kept apart, the text that goes there. Until a set is shown it holds a hint.
// Its controls are made when it is first shown: most starts never open it, and they would
// cost every start memory and time.
class ConfigPage : public LazyPage
{
    Q_OBJECT

public:
    explicit ConfigPage(QWidget* parent = nullptr);

    // The public key and encrypted password of a verified set; the page follows each new set.
    void showValues(const QString& publicKey, const QString& encryptedPassword);
    // Back to the hint, as before any set.
    void clearValues();

    // The page's controls in the order the keyboard visits them; they are made now if the page
    // has not been shown yet.
    QList<QWidget*> tabStops();

signals:
    // A copy button was pressed: the whole text, now selected.
    void copyRequested(const QString& text);
    // The controls have just been made: the window links them into its tab order.
    void controlsCreated();
    // A message for the status bar, and one that needs the user's attention.
    void statusChanged(const QString& text);
    void failed(const QString& text);

private:
    void createControls() override;
    void createChoices();
    void createTexts();
    void createWriteButton();
    void offerKeyPlaces();
    void showConfiguration();
    void placeControls();
    void writeFile();

    QGroupBox* m_group = nullptr;
    QComboBox* m_target = nullptr;
    QComboBox* m_keyPlace = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_copy = nullptr;
    QLineEdit* m_separateFile = nullptr;
    QLabel* m_apartWhere = nullptr;
    QPlainTextEdit* m_apart = nullptr;
    QPushButton* m_copyApart = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_writeFile = nullptr;
    ConfigWriteCommand* m_writeCommand = nullptr;
    bool m_hasValues = false;
    QString m_publicKey;
    QString m_encryptedPassword;
};
