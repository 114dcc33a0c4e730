#pragma once

#include "LazyPage.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The page that checks an existing configuration the way the pool will read it, and encrypts a
// new password with a key pair already in use. Its controls are made when it is first shown,
// as on the configuration page. Nothing typed or pasted here is written anywhere.
class CheckPage : public LazyPage
{
    Q_OBJECT

public:
    explicit CheckPage(QWidget* parent = nullptr);

    // The page's controls in the order the keyboard visits them, top to bottom; they are made
    // now if the page has not been shown yet.
    QList<QWidget*> tabStops();

    // Reads a configuration file into the paste area, as opening or dropping it does.
    void openFile(const QString& path);

signals:
    // A copy button was pressed: the value to copy.
    void copyRequested(const QString& text);
    // A message for the status bar.
    void statusChanged(const QString& text);
    // A message that needs the user's attention (a file that could not be read).
    void failed(const QString& text);
    // The controls have just been made: the window links them into its tab order.
    void controlsCreated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls() override;
    void createCheckControls(QWidget* group);
    void createEncryptControls(QWidget* group);
    void browse();
    void check();
    void encrypt();

    QPlainTextEdit* m_config = nullptr;
    QPushButton* m_open = nullptr;
    QLineEdit* m_expected = nullptr;
    QLineEdit* m_decrypted = nullptr;
    QListWidget* m_findings = nullptr;
    QLineEdit* m_privateKey = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QPushButton* m_encrypt = nullptr;
    QLineEdit* m_encrypted = nullptr;
    QPushButton* m_copyEncrypted = nullptr;
    QLineEdit* m_publicKey = nullptr;
    QPushButton* m_copyPublicKey = nullptr;
    QString m_fileName; // the opened file's name, while its text is unchanged
    bool m_loading = false;
};
