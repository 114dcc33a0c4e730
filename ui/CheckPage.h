#pragma once

#include "BackgroundRun.h"
#include "ConfigFileRead.h"
#include "ConfigFindings.h"
#include "LazyPage.h"

#include <QTimer>

#include <chrono>
#include <functional>

class CheckTextEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

// The page that checks an existing configuration the way the pool will read it, and encrypts a
// new password with a key pair already in use. Its controls are made when it is first shown,
// as on the configuration page. Nothing typed or pasted here is written anywhere.
//
// The check and the encryption run off the window's thread, so that no text and no key can
// hold the window: the check starts when typing pauses, a newer text stops the check of an
// older one (whose result is never shown), and a check past the deadline is stopped with a word.
class CheckPage : public LazyPage
{
    Q_OBJECT

public:
    // How long typing pauses before the text is checked.
    static constexpr std::chrono::milliseconds TypingPause{150};
    // How long a check may run before it is stopped and given up.
    static constexpr std::chrono::milliseconds CheckDeadline{5000};
    // How long a check or an encryption runs before the page says it is at work.
    static constexpr std::chrono::milliseconds BusyWordDelay{100};

    // Reads the text as the pool would, in the format given, with the key typed into 另给的公钥
    // (CheckInputs); called off the window's thread, and ends soon once stop is requested.
    using CheckFunction = std::function<ConfigFindings(
        const QString& text, ConfigFormat format, const QString& keyApart, const CheckStop& stop)>;

    explicit CheckPage(QWidget* parent = nullptr);

    // The check the page runs: checkConfiguration unless a test gives another.
    void setCheckFunction(CheckFunction check);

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
    void textChanged();
    void keyApartChanged();
    void check();
    void showFindings();
    void showCheckState(BackgroundRun::State state);
    void showOnly(const QString& line);
    void encrypt();
    void clearEncryption();

    CheckTextEdit* m_config = nullptr;
    QPushButton* m_open = nullptr;
    QLineEdit* m_expected = nullptr;
    QLineEdit* m_decrypted = nullptr;
    QLineEdit* m_keyApart = nullptr;
    QListWidget* m_findings = nullptr;
    QLineEdit* m_privateKey = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QPushButton* m_encrypt = nullptr;
    QLineEdit* m_encrypted = nullptr;
    QPushButton* m_copyEncrypted = nullptr;
    QLineEdit* m_publicKey = nullptr;
    QPushButton* m_copyPublicKey = nullptr;
    QString m_fileName; // the opened file's name, while its text is unchanged
    ConfigFileEncoding m_fileEncoding = ConfigFileEncoding::Utf8; // the same file's encoding
    bool m_loading = false;

    CheckFunction m_checkFunction;
    QTimer m_typingPause;
    QTimer m_checkBusy;
    QTimer m_encryptionBusy;
    BackgroundRun m_check{CheckDeadline};
    BackgroundRun m_encryption{std::chrono::milliseconds::zero()};
    // The newest check's result, while it is the one shown, or a word on the check instead.
    bool m_haveFindings = false;
    QString m_checkWord;
    ConfigFindings m_findingsShown;
    ConfigFormat m_formatShown = ConfigFormat::Properties;
};
