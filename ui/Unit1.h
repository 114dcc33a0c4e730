#pragma once

#include "GenerateReport.h"
#include "PlainMessage.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class CheckPage;
class ConfigPage;
class GenerateCommand;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;

// The main window: the jar and password go in, the key tool's output and the three values
// come out, each value with its copy button.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Program identity, set by FormCreate.
    QString SoftTitle;
    QString SoftCode;

    // Controls, named as in the window's design.
    QStatusBar* StatusBar1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* LabeledEdit_FielDir = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QLineEdit* LabeledEdit_pass = nullptr;
    QLineEdit* LabeledEdit1 = nullptr;
    QPushButton* Button7 = nullptr;
    QLineEdit* LabeledEdit2 = nullptr;
    QPushButton* Button5 = nullptr;
    QLineEdit* LabeledEdit3 = nullptr;
    QPushButton* Button6 = nullptr;
    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    ConfigPage* TabSheet3 = nullptr; // the pool's configuration, between the two
    CheckPage* TabSheet4 = nullptr;  // checking a configuration, before About
    QWidget* TabSheet2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit_SoftVer = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr; // made by the first Browse

    // Shows the window in the middle of the screen it is on.
    void showCentred();

    // Every message to the user goes through here.
    void ShowMessage(const QString& text, PlainMessage::Kind kind = PlainMessage::Kind::Failure);

    // True while the key tool runs.
    bool isGenerating() const;

    // The update page for the current product code and version.
    QUrl updatePageUrl() const;

signals:
    // A Generate press has been dealt with in full.
    void generateDone(const GenerateReport& report);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    void createControls();
    void applyTabOrder();
    void addKeyboardAndAccessibility();
    void createGeneratePage();
    void createAboutPage();
    enum class Copy
    {
        Plain,
        Secret
    };
    void copyToClipboard(QLineEdit* field, Copy how);
    void showStatus(const QString& text);
    void copyText(const QString& text, Copy how = Copy::Plain);

    GenerateCommand* m_generate = nullptr;
};
